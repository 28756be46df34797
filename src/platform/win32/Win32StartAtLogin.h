#pragma once

#include "platform/StartAtLogin.h"

#include <string>

namespace quorvik::win32 {

// Start at Login as Windows reads it: the user's own value "Quorvik" under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, in the form the installer writes it (the
// executable's path in double quotes), so that the installer's uninstaller and this item see the
// same value. Off deletes that value, nothing else.
class Win32StartAtLogin : public platform::IStartAtLogin {
public:
    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kValueName = L"Quorvik";

    // `executable`: the program the value starts; this one's own path when empty.
    explicit Win32StartAtLogin(std::wstring executable = {});

    bool IsOn() override;
    Outcome Turn(bool on) override;

    // The value as Turn(true) writes it.
    std::wstring Command() const { return L"\"" + executable_ + L"\""; }

private:
    std::wstring executable_;
};

} // namespace quorvik::win32
