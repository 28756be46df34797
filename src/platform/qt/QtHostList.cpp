#include "platform/qt/QtHostList.h"

#include "platform/qt/QtHostListBox.h"

namespace quorvik::qt {

QtHostList::QtHostList(QtHostListBox& box, const platform::ExceptionGuard& guard) : box_(box), guard_(guard) {}

void QtHostList::Show(const platform::IHostNameRows& rows) {
    box_.Hosts().Show(rows);
}

void QtHostList::BeginInsertRow(int row) {
    box_.Hosts().BeginInsertRow(row);
}

void QtHostList::EndInsertRow() {
    box_.Hosts().EndInsertRow();
}

void QtHostList::BeginRemoveRow(int row) {
    box_.Hosts().BeginRemoveRow(row);
}

void QtHostList::EndRemoveRow() {
    box_.Hosts().EndRemoveRow();
}

void QtHostList::BeginReset() {
    box_.Hosts().BeginReset();
}

void QtHostList::EndReset() {
    box_.Hosts().EndReset();
}

int QtHostList::SelectedRow() const {
    return box_.SelectedRow();
}

void QtHostList::SelectRow(int row) {
    box_.SelectRow(row);
}

void QtHostList::SetOnUserSelect(std::function<void()> handler) {
    box_.SetOnUserSelect(guard_.Wrap(std::move(handler)));
}

void QtHostList::SetOnContextMenu(std::function<void(int x, int y)> handler) {
    box_.SetOnContextMenu([this, handler = std::move(handler)](int x, int y) {
        guard_.Run([&] {
            if (handler) {
                handler(x, y);
            }
        });
    });
}

void QtHostList::SetOnDoubleClick(std::function<void()> handler) {
    box_.SetOnDoubleClick(guard_.Wrap(std::move(handler)));
}

void QtHostList::SetToolTips(RowText textOf) {
    // Asked from the view's tooltip event: what the logic throws ends at the guard, with no tip.
    box_.Hosts().SetToolTips([this, textOf = std::move(textOf)](int row) {
        std::string text;
        guard_.Run([&] { text = textOf(row); });
        return text;
    });
}

} // namespace quorvik::qt
