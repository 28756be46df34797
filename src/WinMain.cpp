// The program of main.cpp, on Win32 (Win32Start.cpp).

#include "Win32Start.h"

#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Quorvik takes no command line.
    return quorvik::RunQuorvik(quorvik::Win32Start{
        .tellUser =
            [](const std::string& text) {
                // Also on the standard error, which a terminal shows under Wine: where Wine has no
                // window system for the program (its desktop process or the X server could not be
                // reached), no window can be made, the box neither.
                std::fprintf(stderr, "quorvik: %s\n", text.c_str());
                // The system's error text in it is in the ANSI code page, as the box's narrow text is.
                MessageBoxA(nullptr, text.c_str(), "Quorvik", MB_OK | MB_ICONERROR);
            },
    });
}
