#include "support/desktop/X11Session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvik::test {

namespace {

constexpr int kStartPatienceMs = 10000;

std::string failure;

pid_t Spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return 0;
    }
    return pid;
}

void Stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
}

// Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
std::string StartXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (pid > 0 && poll(&ready, 1, kStartPatienceMs) == 1) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    return number;
}

class X11Environment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string display = StartXvfb(xvfb_);
        if (display.empty()) {
            failure = "Xvfb could not start (is the xvfb package installed?)";
            return;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        trayer_ = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                         "--height", "32", "--SetDockType", "true"});
        if (trayer_ == 0) {
            failure = "trayer could not start (is the trayer package installed?)";
            return;
        }
        application_ = std::make_unique<QApplication>(argc_, argv_);
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kStartPatienceMs)) {
            failure = "trayer started, but no notification area came up";
        }
    }
    void TearDown() override {
        application_.reset();
        Stop(trayer_);
        Stop(xvfb_);
    }

private:
    pid_t xvfb_ = 0;
    pid_t trayer_ = 0;
    int argc_ = 1;
    char name_[24] = "quorvik-x11-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

} // namespace

bool X11Available() {
    return failure.empty();
}

const std::string& X11Why() {
    return failure;
}

} // namespace quorvik::test
