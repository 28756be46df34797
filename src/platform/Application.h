#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quorvik::platform {

// The application object and its event hook.
class IApplication {
public:
    virtual ~IApplication() = default;
    virtual void SetTitle(const std::string& title) = 0;
    // The main window goes out of sight; nothing happens when it is already minimised.
    virtual void Minimize() = 0;
    // The main window comes back when minimised or hidden.
    virtual void Restore() = 0;
    virtual void BringToFront() = 0;
    virtual void HideTaskbarEntry() = 0;
    virtual void ProcessMessages() = 0;
    virtual void SetOnActivate(std::function<void()> handler) = 0;
    virtual void SetOnIdle(std::function<void()> handler) = 0;
    // Where an error that escaped a handler ends: it is neither shown nor recorded.
    virtual void HandleException(std::exception_ptr error) = 0;
};

} // namespace quorvik::platform
