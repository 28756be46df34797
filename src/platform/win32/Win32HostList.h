#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"
#include "platform/win32/Win32CommandTarget.h"

#include <string>
#include <vector>

namespace quorvik::win32 {

// A host list on a plain list box. The box does not sort (its own order is the locale's): each
// name goes in at the place the shared host-list order gives, so that both lists agree. The names
// are kept beside the box as they were added, byte for byte.
class Win32HostList : public platform::IHostList, public CommandTarget {
public:
    Win32HostList(HWND box, const platform::ExceptionGuard& guard);

    void Add(const std::string& name) override;
    void RemoveAt(int index) override;
    const std::string& At(int index) const override;
    int Count() const override;
    int SelectedIndex() const override;
    void SetOnClick(std::function<void()> handler) override { onClick_ = std::move(handler); }

    void OnCommand(WORD notification) noexcept override;

private:
    void Select(int index) const;

    HWND box_;
    const platform::ExceptionGuard& guard_;
    std::vector<std::string> names_;
    std::function<void()> onClick_;
};

} // namespace quorvik::win32
