#pragma once

#include "platform/Picture.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik::platform {

// The host names that both host lists show, row by row in the lists' order. The logic keeps them
// once for both lists; a list box draws its rows from here and keeps no copy.
class IHostNameRows {
public:
    virtual ~IHostNameRows() = default;
    virtual int Count() const = 0;
    // Valid until the rows next change.
    virtual std::string_view At(int row) const = 0;
};

// A list box that shows the host names' rows and tells of the user's selections. The logic decides
// the order and where the selection stands after a change; the box only draws, tracks the
// selected row and reports the user's choice. Every change of the rows comes as a Begin/End pair
// around the change itself: between them the rows are being changed and must not be read.
class IHostListBox {
public:
    virtual ~IHostListBox() = default;
    // The rows shown from now on; they outlive the box's use of them.
    virtual void Show(const IHostNameRows& rows) = 0;
    virtual void BeginInsertRow(int row) = 0;
    virtual void EndInsertRow() = 0;
    virtual void BeginRemoveRow(int row) = 0;
    virtual void EndRemoveRow() = 0;
    // Every row may change.
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
    // -1 when nothing is selected.
    virtual int SelectedRow() const = 0;
    // Selects a row, or none for -1, without calling the selection handler.
    virtual void SelectRow(int row) = 0;
    // Called when the user selects an entry with the mouse or the keyboard, never for the
    // program's own changes.
    virtual void SetOnUserSelect(std::function<void()> handler) = 0;

    // What the user asks of a row beyond selecting it.
    // The context menu: a right click selects the row under the pointer first (as a user's
    // selection), the Menu key and Shift+F10 ask for the selected row; the handler gets the
    // screen point where the menu is to open. Not called when no row is selected.
    virtual void SetOnContextMenu(std::function<void(int x, int y)> handler) = 0;
    // A double-click on a row, which is selected by then.
    virtual void SetOnDoubleClick(std::function<void()> handler) = 0;

    // Tooltips
    // Gives a row's tooltip text, asked each time the box is about to show it, so that it is never
    // stale and nothing is made for a row that nobody points at; an empty text shows none.
    using RowText = std::function<std::string(int row)>;
    virtual void SetToolTips(RowText textOf) = 0;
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

// A field or an image is written only when it is to show something else: the timers set the
// current address, and the selected host's texts and light, every second, and each write would
// reset the user's selection in a field, send the window its change notices and repaint.
class ITextField {
public:
    virtual ~ITextField() = default;
    void SetText(const std::string& text) {
        if (text != Text()) {
            WriteText(text);
        }
    }
    virtual std::string Text() const = 0;

private:
    virtual void WriteText(const std::string& text) = 0;
};

class IImage {
public:
    virtual ~IImage() = default;
    void SetPicture(Picture picture) {
        if (picture != CurrentPicture()) {
            ShowPicture(picture);
        }
    }
    virtual Picture CurrentPicture() const = 0;

private:
    virtual void ShowPicture(Picture picture) = 0;
};

class IButton {
public:
    virtual ~IButton() = default;
    virtual void SetOnClick(std::function<void()> handler) = 0;
};

} // namespace quorvik::platform
