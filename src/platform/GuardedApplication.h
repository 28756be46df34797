#pragma once

#include "platform/Application.h"
#include "platform/ExceptionGuard.h"

#include <exception>

namespace quorvik::platform {

// The application's exception handler, the same on every system: every error that escapes a
// handler reaches it through the guard and ends there, neither shown nor recorded, so no error box
// ever comes up and the program goes on. A backend's application derives from this and adds only
// its system's calls.
class GuardedApplication : public IApplication {
public:
    explicit GuardedApplication(ExceptionGuard& guard) : guard_(guard) {
        guard_.SetSink([this](std::exception_ptr error) { HandleException(error); });
    }
    ~GuardedApplication() override { guard_.SetSink({}); }
    GuardedApplication(const GuardedApplication&) = delete;
    GuardedApplication& operator=(const GuardedApplication&) = delete;

    void HandleException(std::exception_ptr error) final { (void)error; }

private:
    ExceptionGuard& guard_;
};

} // namespace quorvik::platform
