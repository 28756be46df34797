#pragma once

namespace quorvik::posix {

// SIGTERM, SIGHUP and SIGINT (a logout, a service manager, Ctrl-C) as something the event loop reads,
// rather than an end at whatever instruction they land on: the program then ends as closing its
// window ends it, after the handler that runs (a settings write among them) has finished. Build it
// before any thread starts, so that every thread inherits the blocked signals and none of them is
// left to the default action; the descriptor becomes readable when one has come.
class PosixStopSignals {
public:
    PosixStopSignals();
    ~PosixStopSignals();
    PosixStopSignals(const PosixStopSignals&) = delete;
    PosixStopSignals& operator=(const PosixStopSignals&) = delete;

    // -1 when the signals could not be taken over; they then end the program as before.
    int Fd() const { return fd_; }
    // The signal that came (SIGTERM, SIGHUP or SIGINT), or 0 when none is waiting. Never blocks.
    int Take();

private:
    int fd_ = -1;
};

// The exit status of a program that a stop signal ended: 0 for TERM and HUP, which ask for an
// ordinary end; 128 plus the signal's number for INT, as a shell reports an interrupted command.
int ExitStatusAfter(int signal);

} // namespace quorvik::posix
