#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Widgets.h"

#include <string>

namespace quorvik::qt {

class HostListBox;

// A host list on a list box. Entries keep the exact bytes they were added with (shown as UTF-8),
// and the order is the shared host-list rule, never Qt's own sorting, so that both lists of the
// window stay index for index alike.
class QtHostList : public platform::IHostList {
public:
    QtHostList(HostListBox& box, const platform::ExceptionGuard& guard);

    void Add(const std::string& name) override;
    // Into an empty list, all at once: one name at a time moves every later name along each time,
    // which at 100,000 unsorted hosts took seconds.
    void AddAll(const std::vector<std::string>& names) override;
    void RemoveAt(int index) override;
    const std::string& At(int index) const override;
    int Count() const override;
    int SelectedIndex() const override;
    void SetOnClick(std::function<void()> handler) override;

private:
    HostListBox& box_;
    const platform::ExceptionGuard& guard_;
};

} // namespace quorvik::qt
