#pragma once

#include <QString>

#include <string>
#include <string_view>

// The logic's texts are UTF-8 in std::string, Qt's are QString: every text crosses here.
namespace quorvik::qt {

inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

} // namespace quorvik::qt
