#pragma once

#include "platform/Application.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvik::test {

// Records what the logic asks of the application object and lets a test raise its events.
class FakeApplication : public platform::IApplication {
public:
    void SetTitle(const std::string& t) override { title = t; }
    void Minimize() override { calls.push_back("Minimize"); }
    void Restore() override { calls.push_back("Restore"); }
    void BringToFront() override { calls.push_back("BringToFront"); }
    void HideTaskbarEntry() override { calls.push_back("HideTaskbarEntry"); }
    void ProcessMessages() override { calls.push_back("ProcessMessages"); }
    void SetOnActivate(std::function<void()> handler) override { onActivate_ = std::move(handler); }
    void SetOnIdle(std::function<void()> handler) override { onIdle_ = std::move(handler); }
    void HandleException(std::exception_ptr) override { ++exceptionsHandled; }

    void Activate() { Run(onActivate_); }
    void Idle() { Run(onIdle_); }

    std::string title;
    std::vector<std::string> calls;
    int exceptionsHandled = 0;

private:
    // Like the real event loop: an error that escapes a handler ends there.
    void Run(const std::function<void()>& handler) {
        if (!handler) {
            return;
        }
        try {
            handler();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
    std::function<void()> onActivate_;
    std::function<void()> onIdle_;
};

} // namespace quorvik::test
