#pragma once

#include "platform/TrayPlatform.h"
#include "tray/MouseEvents.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvik::test {

// One journal for every fake, so that a test sees the order across shell, windows and menu.
using Journal = std::vector<std::string>;

struct ShellCall {
    enum class Command { Add, Modify, Delete };
    Command command;
    platform::NOTIFYICONDATAA data;
};

// Records every notification-area call with a copy of the record. Adds succeed unless told
// otherwise; a test may hook each call (to send a callback from inside it, say).
class FakeTrayShell : public platform::ITrayShell {
public:
    using Command = ShellCall::Command;

    explicit FakeTrayShell(Journal& journal) : journal_(journal) {}

    bool AddIcon(const platform::NOTIFYICONDATAA& data) override {
        Record(Command::Add, data);
        return acceptAdds;
    }
    void ModifyIcon(const platform::NOTIFYICONDATAA& data) override { Record(Command::Modify, data); }
    void DeleteIcon(const platform::NOTIFYICONDATAA& data) override { Record(Command::Delete, data); }

    std::vector<ShellCall> calls;
    bool acceptAdds = true;
    std::function<void(Command command)> onCall;

private:
    void Record(Command command, const platform::NOTIFYICONDATAA& data) {
        static const char* names[] = {"add", "modify", "delete"};
        journal_.push_back(std::string("shell ") + names[static_cast<int>(command)]);
        calls.push_back({command, data});
        if (onCall) {
            onCall(command);
        }
    }

    Journal& journal_;
};

// Hidden windows whose messages a test sends by hand; default processing is recorded and
// answers with a recognisable result.
class FakeTrayWindows : public platform::ITrayWindows {
public:
    static constexpr std::int32_t DefaultResult = 77;

    explicit FakeTrayWindows(Journal& journal) : journal_(journal) {}

    platform::WindowHandle OpenMessageWindow(platform::MessageHandler handler) override {
        const platform::WindowHandle handle = 0x2A + static_cast<platform::WindowHandle>(handlers_.size());
        handlers_[handle] = std::move(handler);
        journal_.push_back("window allocate");
        return handle;
    }
    void CloseMessageWindow(platform::WindowHandle window) override {
        handlers_.erase(window);
        journal_.push_back("window deallocate");
    }
    std::int32_t DefaultAnswer(platform::WindowHandle window, const platform::WindowMessage& message) override {
        journal_.push_back("default " + std::to_string(window) + " " + std::to_string(message.number) + " " +
                           std::to_string(message.lParam));
        return DefaultResult;
    }
    bool IsEnabled(platform::WindowHandle) override { return enabled; }
    bool BringToForeground(platform::WindowHandle window) override {
        journal_.push_back("foreground " + std::to_string(window));
        return true;
    }

    // The message's result, or nothing when the window is gone.
    std::optional<std::int32_t> Send(platform::WindowHandle window, std::uint32_t msg, std::int32_t lParam) {
        const auto found = handlers_.find(window);
        if (found == handlers_.end()) {
            return std::nullopt;
        }
        platform::WindowMessage message{msg, 0, lParam, 0};
        found->second(message);
        return message.result;
    }
    bool Exists(platform::WindowHandle window) const { return handlers_.contains(window); }

    bool enabled = true;

private:
    Journal& journal_;
    std::map<platform::WindowHandle, platform::MessageHandler> handlers_;
};

class FakeTrayInput : public platform::ITrayInput {
public:
    platform::TPoint CursorPosition() override { return cursor; }
    bool IsKeyDown(platform::ModifierKey key) override { return keysDown.contains(key); }

    platform::TPoint cursor{100, 200};
    std::set<platform::ModifierKey> keysDown;
};

// One file's version, or none.
class FakeFileVersion : public platform::ITrayFileVersion {
public:
    std::optional<platform::FixedFileVersion> FileVersion(const std::string& fileName) override {
        asked.push_back(fileName);
        return version;
    }

    // major.minor.release.build as the file's version; nothing for a file without one.
    void SetVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t release, std::uint16_t build) {
        version =
            platform::FixedFileVersion{(std::uint32_t{major} << 16) | minor, (std::uint32_t{release} << 16) | build};
    }

    std::optional<platform::FixedFileVersion> version;
    std::vector<std::string> asked;
};

class FakeForm : public platform::ITrayForm {
public:
    FakeForm(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void CancelMode() override { journal_.push_back("cancel mode " + name_); }

private:
    Journal& journal_;
    std::string name_;
};

// The application object: both the common interface and the tray's part of it.
class FakeTrayApplication : public platform::IApplication, public platform::ITrayApplication {
public:
    explicit FakeTrayApplication(Journal& journal) : journal_(journal) {}

    void SetTitle(const std::string&) override {}
    void Minimize() override {}
    void Restore() override {}
    void BringToFront() override {}
    void HideTaskbarEntry() override {}
    void ProcessMessages() override {
        journal_.push_back("process messages");
        if (onProcessMessages) {
            onProcessMessages();
        }
    }
    void SetOnActivate(std::function<void()>) override {}
    void SetOnIdle(std::function<void()>) override {}
    void HandleException(std::exception_ptr) override { journal_.push_back("unexpected sender-less handler"); }

    platform::ITrayForm* ActiveForm() override { return activeForm; }
    platform::ITrayForm* MainForm() override { return mainForm; }
    void HandleException(platform::TObject* sender, std::exception_ptr error) override {
        journal_.push_back("exception handler");
        exceptionSender = sender;
        exception = error;
    }

    platform::ITrayForm* activeForm = nullptr;
    platform::ITrayForm* mainForm = nullptr;
    platform::TObject* exceptionSender = nullptr;
    std::exception_ptr exception;
    std::function<void()> onProcessMessages;

private:
    Journal& journal_;
};

class FakeMenuItem : public platform::TMenuItem {
public:
    FakeMenuItem(Journal& journal, std::string name, bool isDefault, bool enabled)
        : journal_(journal), name_(std::move(name)), default_(isDefault), enabled_(enabled) {}
    bool Default() const override { return default_; }
    bool Enabled() const override { return enabled_; }
    void Click() override { journal_.push_back("item click " + name_); }

private:
    Journal& journal_;
    std::string name_;
    bool default_;
    bool enabled_;
};

class FakePopupMenu : public platform::TPopupMenu {
public:
    explicit FakePopupMenu(Journal& journal) : TPopupMenu(nullptr), journal_(journal) {}

    bool AutoPopup() const override { return autoPopup; }
    void SetPopupComponent(platform::TComponent* component) override { popupComponent = component; }
    void Popup(int x, int y) override {
        journal_.push_back("popup " + std::to_string(x) + "," + std::to_string(y));
        if (onPopup) {
            onPopup();
        }
        journal_.push_back("popup dismissed");
    }
    const std::vector<platform::TMenuItem*>* Items() const override { return hasItems ? &items : nullptr; }

    bool autoPopup = true;
    bool hasItems = true;
    std::vector<platform::TMenuItem*> items;
    platform::TComponent* popupComponent = nullptr;
    std::function<void()> onPopup;

private:
    Journal& journal_;
};

// "Left Double" and the like, in the set's declared order; "-" for the empty set.
inline std::string Describe(TShiftState shift) {
    static const char* names[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
    std::string text;
    for (int i = 0; i < 7; ++i) {
        if (shift.Contains(static_cast<TShiftStateMember>(i))) {
            text += (text.empty() ? "" : " ") + std::string(names[i]);
        }
    }
    return text.empty() ? "-" : text;
}

inline std::string Describe(TMouseButton button) {
    static const char* names[] = {"left", "right", "middle"};
    return names[static_cast<int>(button)];
}

} // namespace quorvik::test
