#pragma once

#include "platform/MainWindowControls.h"
#include "platform/Widgets.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvik::test {

// A host list box as plain as a box can be: it copies each row as it is told of it, so that a test
// sees what the box would show, and its selection stays at its row number whatever comes and goes,
// so that only the logic's bookkeeping can keep it on its entry.
class FakeHostList : public platform::IHostListBox {
public:
    void Show(const platform::IHostNameRows& rows) override { rows_ = &rows; }
    void BeginInsertRow(int row) override { changedRow_ = row; }
    void EndInsertRow() override;
    void BeginRemoveRow(int row) override { changedRow_ = row; }
    void EndRemoveRow() override;
    void BeginReset() override {}
    void EndReset() override;
    int SelectedRow() const override { return selected_; }
    void SelectRow(int row) override { selected_ = row; }
    void SetOnUserSelect(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void SetOnContextMenu(std::function<void(int x, int y)> handler) override { onContextMenu_ = std::move(handler); }
    void SetOnDoubleClick(std::function<void()> handler) override { onDoubleClick_ = std::move(handler); }
    void SetToolTips(RowText textOf) override { toolTips_ = std::move(textOf); }

    // The tooltip that the box would show for the row now; empty without one.
    std::string ToolTip(int row) const { return toolTips_ ? toolTips_(row) : std::string(); }
    std::string ToolTip(const std::string& name) const;

    const std::string& At(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    int SelectedIndex() const { return selected_; }

    // What the user does: select an entry (or -1 for none) and get the click event.
    void UserSelect(int index);
    void UserSelect(const std::string& name);
    const std::vector<std::string>& Items() const { return items_; }
    // A right click on the entry (selecting it, as the user does) that opens its context menu at
    // (x, y); a double-click on it.
    void UserRightClick(const std::string& name, int x, int y);
    void UserDoubleClick(const std::string& name);

    // Runs when a name is about to be shown, so that a test can see what was done before it.
    std::function<void(const std::string& name)> beforeAdd;

private:
    const platform::IHostNameRows* rows_ = nullptr;
    int changedRow_ = 0;
    std::vector<std::string> items_;
    int selected_ = -1;
    std::function<void()> onClick_;
    std::function<void(int x, int y)> onContextMenu_;
    std::function<void()> onDoubleClick_;
    RowText toolTips_;
};

class FakeDebugList : public platform::IDebugList {
public:
    std::vector<std::string> lines;

private:
    void AddLine(const std::string& line) override { lines.push_back(line); }
    int LineCount() const override { return static_cast<int>(lines.size()); }
    void RemoveFirstLine() override { lines.erase(lines.begin()); }
};

class FakeTextField : public platform::ITextField {
public:
    std::string Text() const override { return value; }
    std::string value;
    int writes = 0;

private:
    void WriteText(const std::string& text) override {
        value = text;
        ++writes;
    }
};

class FakeImage : public platform::IImage {
public:
    explicit FakeImage(platform::Picture initial = platform::Picture::None) : picture(initial) {}
    platform::Picture CurrentPicture() const override { return picture; }
    platform::Picture picture;
    int shows = 0;

private:
    void ShowPicture(platform::Picture p) override {
        picture = p;
        ++shows;
    }
};

class FakeButton : public platform::IButton {
public:
    void SetOnClick(std::function<void()> handler) override { onClick_ = std::move(handler); }
    void Click() {
        if (onClick_) {
            onClick_();
        }
    }

private:
    std::function<void()> onClick_;
};

// Every control of the main window, as designed.
struct FakeControls {
    FakeHostList lstStatusHosts;
    FakeTextField txtLastUpdate;
    FakeTextField txtPointsTo;
    FakeImage imgStatus{platform::Picture::TrafficLightUnlit};
    FakeImage imgGreen{platform::Picture::TrafficLightGreen};
    FakeImage imgYellow{platform::Picture::TrafficLightYellow};
    FakeImage imgRed{platform::Picture::TrafficLightRed};
    FakeTextField txtCurrentIP;
    FakeButton cmdUpdate;
    FakeHostList lstHosts;
    FakeButton cmdAdd;
    FakeButton cmdEdit;
    FakeButton cmdDelete;
    FakeDebugList lstDebug;

    platform::MainWindowControls Controls() {
        return {lstStatusHosts, txtLastUpdate, txtPointsTo, imgStatus, imgGreen, imgYellow, imgRed,
                txtCurrentIP,   cmdUpdate,     lstHosts,    cmdAdd,    cmdEdit,  cmdDelete, lstDebug};
    }
};

} // namespace quorvik::test
