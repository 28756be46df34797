#include "platform/qt/QtHostList.h"

#include "platform/qt/HostListBox.h"
#include "platform/qt/Utf8.h"

#include <QByteArray>
#include <QListWidgetItem>

#include <stdexcept>

namespace quorvik::qt {

namespace {

// The name as it was added, byte for byte, whatever its encoding.
constexpr int kNameRole = Qt::UserRole;

std::string NameOf(const QListWidgetItem& item) {
    return item.data(kNameRole).toByteArray().toStdString();
}

} // namespace

QtHostList::QtHostList(HostListBox& box, const platform::ExceptionGuard& guard) : box_(box), guard_(guard) {}

void QtHostList::Add(const std::string& name) {
    // After any equal names, so a name added twice keeps the order in which it came.
    int low = 0;
    int high = box_.count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (platform::HostListLess(name, NameOf(*box_.item(middle)))) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    auto* item = new QListWidgetItem(FromUtf8(name));
    item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    box_.insertItem(low, item);
}

void QtHostList::RemoveAt(int index) {
    if (index < 0 || index >= box_.count()) {
        throw std::out_of_range("list index out of bounds");
    }
    const bool removesSelected = index == box_.SelectedRow();
    delete box_.takeItem(index);
    if (removesSelected) {
        // Qt would move the current entry to a neighbour; the list must be left with no selection.
        box_.selectionModel()->clear();
    }
}

std::string QtHostList::At(int index) const {
    const QListWidgetItem* item = box_.item(index);
    if (!item) {
        throw std::out_of_range("list index out of bounds");
    }
    return NameOf(*item);
}

int QtHostList::Count() const {
    return box_.count();
}

int QtHostList::SelectedIndex() const {
    return box_.SelectedRow();
}

void QtHostList::SetOnClick(std::function<void()> handler) {
    box_.SetOnUserSelect(guard_.Wrap(std::move(handler)));
}

} // namespace quorvik::qt
