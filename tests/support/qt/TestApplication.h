#pragma once

#include <QApplication>

#include <cstring>
#include <memory>

namespace quorvik::test {

// The one QApplication of a test program, under the program name given: made by Start() before
// the first test and gone with Stop() after the last, so that no widget outlives it. Qt keeps the
// arguments for the application's life, so they live here beside it.
class TestApplication {
public:
    explicit TestApplication(const char* name) { std::strncpy(name_, name, sizeof name_ - 1); }
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    void Start() { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void Stop() { application_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = {};
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

} // namespace quorvik::test
