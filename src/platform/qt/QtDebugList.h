#pragma once

#include "platform/Widgets.h"

#include <QListWidget>

namespace quorvik::qt {

// The debug list: each line goes at the end, in the order it came.
class QtDebugList : public platform::IDebugList {
public:
    explicit QtDebugList(QListWidget& box) : box_(box) {}

private:
    void AddLine(const std::string& line) override;
    int LineCount() const override { return box_.count(); }
    void RemoveFirstLine() override;

    QListWidget& box_;
};

} // namespace quorvik::qt
