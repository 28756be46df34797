#pragma once

#include "platform/StartAtLogin.h"

#include <string>
#include <vector>

namespace quorvik::posix {

// Start at Login as the desktops of Linux read it: a desktop entry "quorvik.desktop" in the user's
// autostart folder, made from the installed entry with Exec= this executable's path, so that the
// copy the user turned it on in is the one that starts. Off removes that one file, nothing else.
class PosixStartAtLogin : public platform::IStartAtLogin {
public:
    // `autostartFolder` holds the entry; `executable` is what it starts; the installed entry is
    // looked for as applications/quorvik.desktop in each of `dataFolders`, in order.
    PosixStartAtLogin(std::string autostartFolder, std::string executable, std::vector<std::string> dataFolders);

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when the variable is unset or not absolute),
    // and the installed entry in $XDG_DATA_DIRS (/usr/local/share:/usr/share by default) or in
    // share/applications beside the executable's bin folder.
    static PosixStartAtLogin ForThisUser(const std::string& executable);

    bool IsOn() override;
    Outcome Turn(bool on) override;

    const std::string& EntryPath() const { return entryPath_; }
    // The entry's text as Turn(true) writes it.
    std::string EntryText() const;

private:
    std::string autostartFolder_;
    std::string entryPath_;
    std::string executable_;
    std::vector<std::string> dataFolders_;
};

// The executable's path as one argument of a desktop entry's Exec= value: quoted where it holds
// a character that the format reserves, with "%" doubled and the value's own escapes applied.
std::string DesktopEntryExecValue(const std::string& path);

} // namespace quorvik::posix
