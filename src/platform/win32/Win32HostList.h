#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"
#include "platform/win32/Win32CommandTarget.h"

namespace quorvik::win32 {

// A host list on a plain list box that does not sort (its own order is the locale's): each row goes
// in where the logic places it.
class Win32HostList : public platform::IHostListBox, public CommandTarget {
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

    void OnCommand(WORD notification) noexcept override;

private:
    void Insert(int row, std::string_view name);

    HWND box_;
    const platform::ExceptionGuard& guard_;
    const platform::IHostNameRows* rows_ = nullptr;
    int insertedRow_ = 0;
    std::function<void()> onClick_;
};

} // namespace quorvik::win32
