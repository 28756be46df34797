#include "platform/qt/QtDebugList.h"

#include "platform/qt/Utf8.h"
namespace quorvik::qt {

void QtDebugList::Append(const std::string& line) {
    box_.addItem(FromUtf8(line));
}

} // namespace quorvik::qt
