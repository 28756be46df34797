// The program of main.cpp, on Win32 (Win32Start.cpp).

#include "Win32Start.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Quorvik takes no command line.
    return quorvik::RunQuorvik(quorvik::Win32Start{
        .tellUser =
            [](const std::string& text) {
                // The system's error text in it is in the ANSI code page, as the box's narrow text is.
                MessageBoxA(nullptr, text.c_str(), "Quorvik", MB_OK | MB_ICONERROR);
            },
    });
}
