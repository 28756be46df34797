#pragma once

#include "platform/AsciiText.h"
#include "platform/Picture.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvik::platform {

// The order of both host lists: letters compare without regard to ASCII case, ties break on the
// bytes, so the order is total and the same in every list.
inline bool HostListLess(const std::string& a, const std::string& b) {
    if (ascii::LessIgnoringCase(a, b)) {
        return true;
    }
    return !ascii::LessIgnoringCase(b, a) && a < b;
}

// A sorted host list box. Both host lists of the window use the same ordering, so that a name
// stands at the same index in each.
class IHostList {
public:
    virtual ~IHostList() = default;
    // Places the name at its sorted position; a name already present is added again.
    virtual void Add(const std::string& name) = 0;
    // Adds each name as Add does; a list may place them all at once, as start-up's many hosts need.
    virtual void AddAll(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            Add(name);
        }
    }
    // Removing the selected entry leaves no selection; removing one before it keeps the same entry selected.
    virtual void RemoveAt(int index) = 0;
    // Valid until the list next changes: keep a copy across anything that can dispatch events.
    virtual const std::string& At(int index) const = 0;
    virtual int Count() const = 0;
    // -1 when nothing is selected.
    virtual int SelectedIndex() const = 0;
    // Fires when the user selects an entry with the mouse or the keyboard.
    virtual void SetOnClick(std::function<void()> handler) = 0;
};

// The debug list: lines are appended at its end. It keeps the newest kMaxLines; past them the
// oldest go first, so that a run of failures that never ends (an address that keeps changing, a
// service that keeps refusing) holds no more memory after a week than after an hour.
class IDebugList {
public:
    static constexpr int kMaxLines = 10000;

    virtual ~IDebugList() = default;
    void Append(const std::string& line) {
        AddLine(line);
        while (LineCount() > kMaxLines) {
            RemoveFirstLine();
        }
    }

private:
    virtual void AddLine(const std::string& line) = 0;
    virtual int LineCount() const = 0;
    virtual void RemoveFirstLine() = 0;
};

class ITextField {
public:
    virtual ~ITextField() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
};

class IImage {
public:
    virtual ~IImage() = default;
    virtual void SetPicture(Picture picture) = 0;
    virtual Picture CurrentPicture() const = 0;
};

class IButton {
public:
    virtual ~IButton() = default;
    virtual void SetOnClick(std::function<void()> handler) = 0;
};

} // namespace quorvik::platform
