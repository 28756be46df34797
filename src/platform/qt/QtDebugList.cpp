#include "platform/qt/QtDebugList.h"

namespace quorvik::qt {

void QtDebugList::Append(const std::string& line) {
    box_.addItem(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

} // namespace quorvik::qt
