#pragma once

#include "platform/StartAtLogin.h"
#include "platform/TrayMenu.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {

// A menu made from its entries, as a backend makes one: each opening reads the check and enabled
// states, and the item that the test picks is clicked after the menu has closed.
class FakeMenu : public platform::TPopupMenu {
public:
    class Item : public platform::TMenuItem {
    public:
        explicit Item(const platform::MenuEntry& entry) : entry_(entry) {}
        bool Default() const override { return entry_.isDefault; }
        bool Enabled() const override { return !entry_.enabled || entry_.enabled(); }
        void Click() override {
            if (entry_.onClick) {
                entry_.onClick();
            }
        }

    private:
        const platform::MenuEntry& entry_;
    };

    FakeMenu(platform::TComponent* owner, std::vector<platform::MenuEntry> entries)
        : TPopupMenu(owner), entries_(std::move(entries)) {
        for (const platform::MenuEntry& entry : entries_) {
            if (!entry.IsSeparator()) {
                owned_.push_back(std::make_unique<Item>(entry));
                items_.push_back(owned_.back().get());
            }
        }
    }

    bool AutoPopup() const override { return true; }
    void SetPopupComponent(platform::TComponent*) override {}
    void Popup(int x, int y) override {
        openedAt.emplace_back(x, y);
        shown = Describe();
        if (pick) {
            const std::string caption = *std::exchange(pick, std::nullopt);
            Choose(caption);
        }
    }
    const std::vector<platform::TMenuItem*>* Items() const override { return &items_; }

    // Each entry as the menu would show it now: its caption, "(default)", "[x]" when ticked,
    // "(disabled)"; "-" for a separator.
    std::vector<std::string> Describe() const {
        std::vector<std::string> lines;
        for (const platform::MenuEntry& entry : entries_) {
            if (entry.IsSeparator()) {
                lines.emplace_back("-");
                continue;
            }
            std::string line = entry.caption;
            line += entry.isDefault ? " (default)" : "";
            line += entry.checked && entry.checked() ? " [x]" : "";
            line += entry.enabled && !entry.enabled() ? " (disabled)" : "";
            lines.push_back(line);
        }
        return lines;
    }
    // The user picks the entry with that caption (a disabled one does nothing).
    void Choose(const std::string& caption) {
        for (const platform::MenuEntry& entry : entries_) {
            if (entry.caption == caption) {
                if ((!entry.enabled || entry.enabled()) && entry.onClick) {
                    entry.onClick();
                }
                return;
            }
        }
        throw std::invalid_argument("no such menu entry: " + caption);
    }

    // What the next Popup picks once it has closed; nothing: it is dismissed.
    std::optional<std::string> pick;
    std::vector<std::pair<int, int>> openedAt;
    std::vector<std::string> shown; // as the last Popup showed it

private:
    std::vector<platform::MenuEntry> entries_;
    std::vector<std::unique_ptr<Item>> owned_;
    std::vector<platform::TMenuItem*> items_;
};

// Makes FakeMenus and keeps a pointer to each, valid while its owner keeps it.
class FakeMenus : public platform::IMenus {
public:
    std::unique_ptr<platform::TPopupMenu> CreateTrayMenu(platform::TComponent* owner,
                                                         std::vector<platform::MenuEntry> entries) override {
        auto menu = std::make_unique<FakeMenu>(owner, std::move(entries));
        tray = menu.get();
        return menu;
    }
    std::unique_ptr<platform::TPopupMenu> CreatePopupMenu(platform::TComponent* owner,
                                                          std::vector<platform::MenuEntry> entries) override {
        auto menu = std::make_unique<FakeMenu>(owner, std::move(entries));
        popups.push_back(menu.get());
        return menu;
    }

    FakeMenu* tray = nullptr;
    std::vector<FakeMenu*> popups; // in the order they were made
};

// Start at Login as a flag; a test may make the next turns fail.
class FakeStartAtLogin : public platform::IStartAtLogin {
public:
    bool IsOn() override { return on; }
    Outcome Turn(bool wanted) override {
        turns.push_back(wanted);
        if (failWith) {
            return {false, *failWith};
        }
        on = wanted;
        return {};
    }

    bool on = false;
    std::optional<std::string> failWith;
    std::vector<bool> turns;
};

} // namespace quorvik::test
