#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"
#include "platform/win32/Win32CommandTarget.h"
#include "platform/win32/Win32ListTooltip.h"

namespace quorvik::win32 {

// A host list on a list box without data of its own (LBS_NODATA, owner-drawn): the box keeps only
// the count and the selection, and each visible entry is drawn from the logic's names, in the
// logic's order, never the locale's.
class Win32HostList : public platform::IHostListBox, public Win32CommandTarget {
public:
    Win32HostList(HWND box, const platform::ExceptionGuard& guard);

    void Show(const platform::IHostNameRows& rows) override { rows_ = &rows; }
    void BeginInsertRow(int row) override { insertedRow_ = row; }
    void EndInsertRow() override;
    void BeginRemoveRow(int row) override;
    void EndRemoveRow() override {}
    void BeginReset() override;
    void EndReset() override;
    int SelectedRow() const override;
    void SelectRow(int row) override;
    void SetOnUserSelect(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void SetOnContextMenu(std::function<void(int x, int y)> handler) override { onContextMenu_ = std::move(handler); }
    void SetOnDoubleClick(std::function<void()> handler) override { onDoubleClick_ = std::move(handler); }
    void SetToolTips(RowText textOf) override;
    // Its rows' tooltip control, which the tests read.
    HWND Tooltip() const { return tip_.Tooltip(); }

    void OnCommand(WORD notification) noexcept override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) noexcept override;
    bool OnContextMenu(POINT screen) noexcept override;
    // The text that the entry at that row is drawn with; empty for a row that is not there.
    std::string_view DrawnText(int row) const;

private:
    HWND box_;
    const platform::ExceptionGuard& guard_;
    const platform::IHostNameRows* rows_ = nullptr;
    int insertedRow_ = 0;
    std::function<void()> onClick_;
    std::function<void(int x, int y)> onContextMenu_;
    std::function<void()> onDoubleClick_;
    Win32ListTooltip tip_;
};

} // namespace quorvik::win32
