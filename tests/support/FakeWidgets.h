#pragma once

#include "platform/MainWindowControls.h"
#include "platform/Widgets.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvik::test {

// A host list that keeps the shared order and the selection rules of the real list box.
class FakeHostList : public platform::IHostList {
public:
    void Add(const std::string& name) override;
    void RemoveAt(int index) override;
    const std::string& At(int index) const override { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const override { return static_cast<int>(items_.size()); }
    int SelectedIndex() const override { return selected_; }
    void SetOnClick(std::function<void()> handler) override { onClick_ = std::move(handler); }

    // What the user does: select an entry (or -1 for none) and get the click event.
    void UserSelect(int index);
    void UserSelect(const std::string& name);
    const std::vector<std::string>& Items() const { return items_; }

    // Runs when a name is about to be added, so that a test can see what was done before it.
    std::function<void(const std::string& name)> beforeAdd;

private:
    std::vector<std::string> items_;
    int selected_ = -1;
    std::function<void()> onClick_;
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
    void SetText(const std::string& text) override {
        value = text;
        ++writes;
    }
    std::string Text() const override { return value; }
    std::string value;
    int writes = 0;
};

class FakeImage : public platform::IImage {
public:
    explicit FakeImage(platform::Picture initial = platform::Picture::None) : picture(initial) {}
    void SetPicture(platform::Picture p) override { picture = p; }
    platform::Picture CurrentPicture() const override { return picture; }
    platform::Picture picture;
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
