#pragma once

#include "platform/Application.h"
#include "platform/RunningCopy.h"

#include <functional>
#include <string>

namespace quorvik {

// How a start stands towards the one running copy for its settings file.
enum class RunningCopyClaim {
    // This process is the copy: it runs, and later starts reach it.
    ThisIsTheCopy,
    // Another copy runs for this settings file and has been asked to show its window: end with 0.
    OtherCopyAsked,
    // Another copy holds the settings file but took no request within a few seconds: end with 1.
    OtherCopySilent,
    // No guard can be had here: run, as a program without one would.
    Unguarded,
};

// Takes the hold, or asks its holder to show its window. A holder without a channel has taken its
// hold a moment ago and opens it next, or is ending: the hold is tried again, and then the holder
// asked again, every `pause` (by default 50 ms) for about five seconds before it counts as silent.
RunningCopyClaim ClaimRunningCopy(platform::IRunningCopy& copy, const std::string& settingsPath,
                                  const std::function<void()>& pause = {});

// What the running copy does when a later start asks for it: its window comes back and to the front.
void ShowForLaterStart(platform::IApplication& application);

// What a start that found a silent copy tells the user.
std::string SilentCopyText(const std::string& settingsPath);

// The Debug page's line for a copy that runs unguarded.
std::string UnguardedLine(const platform::IRunningCopy& copy);

} // namespace quorvik
