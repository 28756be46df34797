#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"

namespace quorvik::qt {

class QtHostListBox;

// A host list on a list view whose rows are the logic's names, never copied into Qt's items and
// never sorted by Qt.
class QtHostList : public platform::IHostListBox {
public:
    QtHostList(QtHostListBox& box, const platform::ExceptionGuard& guard);

    void Show(const platform::IHostNameRows& rows) override;
    void BeginInsertRow(int row) override;
    void EndInsertRow() override;
    void BeginRemoveRow(int row) override;
    void EndRemoveRow() override;
    void BeginReset() override;
    void EndReset() override;
    int SelectedRow() const override;
    void SelectRow(int row) override;
    void SetOnUserSelect(std::function<void()> handler) override;
    void SetOnContextMenu(std::function<void(int x, int y)> handler) override;
    void SetOnDoubleClick(std::function<void()> handler) override;
    void SetToolTips(RowText textOf) override;

private:
    QtHostListBox& box_;
    const platform::ExceptionGuard& guard_;
};

} // namespace quorvik::qt
