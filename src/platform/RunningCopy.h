#pragma once

#include <string>

namespace quorvik::platform {

// What makes a process the one running copy of Quorvik for a settings file: a hold on the file's
// name that the system lets go of when the process ends, however it ends, and a channel beside it
// on which a later start asks the copy to show its window. Nothing but that request travels on
// the channel.
class IRunningCopy {
public:
    enum class Hold {
        // This process holds it, and its channel is open.
        Taken,
        // Another process holds it.
        HeldElsewhere,
        // Neither hold nor channel can be had here: the process runs unguarded.
        Unavailable,
    };
    enum class Knock {
        // The holder took the request.
        Answered,
        // No channel is open: the holder took the hold a moment ago and opens it next, or it is
        // ending and the hold is about to be free.
        NoOneListens,
        // Something answered that is not the holder, the holder did not take the request within
        // a moment (it hangs), or the request could not be made.
        Refused,
    };

    virtual ~IRunningCopy() = default;
    virtual Hold Take(const std::string& settingsPath) = 0;
    // After Take found the hold elsewhere: asks the holder to show its window. Never blocks long.
    virtual Knock AskHolderToShow() = 0;
    // Why Take last gave Unavailable, in the system's words, for the Debug page.
    virtual const std::string& UnavailableReason() const = 0;
};

} // namespace quorvik::platform
