#include "platform/qt/QtDebugList.h"

#include "platform/qt/QtUtf8.h"

#include <QScrollBar>

namespace quorvik::qt {

void QtDebugList::AddLine(const std::string& line) {
    // The newest line comes into view unless the user has scrolled back to read an older one.
    const QScrollBar* bar = box_.verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    const QString text = FromUtf8(line);
    auto* item = new QListWidgetItem(text);
    // The whole line, where the page is too narrow for it.
    item->setToolTip(text);
    box_.addItem(item);
    if (following) {
        box_.scrollToBottom();
    }
}

void QtDebugList::RemoveFirstLine() {
    delete box_.takeItem(0);
}

} // namespace quorvik::qt
