#include "platform/qt/QtDebugList.h"

#include "platform/qt/QtUtf8.h"
namespace quorvik::qt {

void QtDebugList::AddLine(const std::string& line) {
    box_.addItem(FromUtf8(line));
}

void QtDebugList::RemoveFirstLine() {
    delete box_.takeItem(0);
}

} // namespace quorvik::qt
