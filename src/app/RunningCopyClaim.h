#pragma once

#include "platform/Application.h"
#include "platform/MainThread.h"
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
    // Another copy holds the settings file but took no request within a few seconds: tell the
    // user in a box (SilentCopyText), and end with 1.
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

// The running copy's side of a channel that it answers as requests come, from its first event loop
// on (the connection question's), so that a later start hears at once that it was heard. The
// window comes only once it exists as a whole, from the event loop: once for every request that
// came before, as a request that waits does on Windows.
class LaterStartRequests {
public:
    LaterStartRequests(platform::IApplication& application, platform::IMainThread& loop)
        : application_(application), loop_(loop) {}

    // A later start's request was answered.
    void Taken();
    // From here on requests are carried out as they come.
    void WindowIsWhole();

private:
    platform::IApplication& application_;
    platform::IMainThread& loop_;
    bool whole_ = false;
    bool waiting_ = false;
};

// What a start that found a silent copy tells the user.
std::string SilentCopyText(const std::string& settingsPath);

// The Debug page's line for a copy that runs unguarded.
std::string UnguardedLine(const platform::IRunningCopy& copy);

} // namespace quorvik
