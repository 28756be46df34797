/*
 * Gives the whole test program one private desktop and puts a QApplication on it. A global gtest
 * environment runs a bash child over two pipes, copies the NAME=VALUE pairs it prints into this
 * process's environment and only then makes the application, since Qt reads them while it is
 * constructed. Whatever goes wrong ends up in the shared string failure, from which both public
 * functions answer. Ask them from inside a test: before SetUp() has run the string is empty too,
 * which reads as available. Teardown goes the other way round, application first.
 */
#include "support/desktop/X11Session.h"
#include "support/qt/TestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quorvik::test {

namespace {

constexpr int kStartPatienceMs = 30000;
constexpr int kStopPatienceMs = 10000;

std::string failure;

// The desktop's bring-up, run with --serve: it prints NAME=VALUE lines and READY once the
// desktop is up ("SKIP: ..." or "FAIL: ..." when it cannot come up) and keeps it until its input
// closes.
class DesktopServer {
public:
    // The variables for the desktop's clients, or an empty list with `why` filled in.
    std::vector<std::pair<std::string, std::string>> Start(const std::string& size, std::string& why) {
        int toServer[2];
        int fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) {
            why = "no pipe for the test desktop";
            return {};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        // The child must not keep the parent's ends: while it held the write end of its own input,
        // closing input_ here would never reach it as end of file.
        posix_spawn_file_actions_addclose(&actions, toServer[1]);
        posix_spawn_file_actions_addclose(&actions, fromServer[0]);
        std::vector<std::string> arguments{"bash", QUORVIK_TEST_DESKTOP, "--serve", "--size", size};
        std::vector<char*> argv;
        // argv only points into the strings of arguments, so that vector must stay alive and
        // unchanged until the spawn call has returned.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&pid_, "bash", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With the child's ends closed here, a child that dies early shows up as end of file
        // instead of using up the whole start timeout.
        close(toServer[0]);
        close(fromServer[1]);
        input_ = toServer[1];
        if (spawned != 0) {
            // With a pid of zero Stop() has no process to wait for; it still closes input_, which
            // is already set.
            pid_ = 0;
            close(fromServer[0]);
            why = "could not run " QUORVIK_TEST_DESKTOP;
            return {};
        }
        auto variables = ReadUntilReady(fromServer[0], why);
        // Nothing is read after this point, so the bring-up has to finish its printing with READY.
        close(fromServer[0]);
        return variables;
    }

    // Closing its input tells the bring-up to stop what it started; SIGTERM if it does not.
    void Stop() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
        if (pid_ <= 0) {
            return;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopPatienceMs);
        // waitpid gives 0 while the child still runs; its pid or an error ends the loop. It is
        // asked about every 20 ms, for up to 10 seconds, before SIGTERM.
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(pid_, SIGTERM);
                waitpid(pid_, nullptr, 0);
                break;
            }
            usleep(20000);
        }
        pid_ = 0;
    }

private:
    std::vector<std::pair<std::string, std::string>> ReadUntilReady(int from, std::string& why) {
        std::vector<std::pair<std::string, std::string>> variables;
        std::string line;
        // One deadline covers the whole bring-up, not each line, so a desktop that keeps printing
        // without READY runs out of time as well.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartPatienceMs);
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            pollfd ready{from, POLLIN, 0};
            char c = 0;
            // The count is checked first because a negative timeout would make poll wait for ever.
            // Timeout, poll error and end of file leave the same way, with the unfinished line in
            // the message. Reading single bytes keeps each read behind a poll.
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1 || read(from, &c, 1) != 1) {
                why = "the test desktop did not come up (" + line + ")";
                return {};
            }
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == "READY") {
                return variables;
            }
            if (line.rfind("SKIP: ", 0) == 0 || line.rfind("FAIL: ", 0) == 0) {
                // Both prefixes are six characters long, so "SKIP: no display" leaves "no
                // display".
                why = line.substr(6);
                return {};
            }
            // Only the first equals sign splits: "A=b=c" gives the name A and the value "b=c". A
            // line without one is dropped.
            if (const auto equals = line.find('='); equals != std::string::npos) {
                variables.emplace_back(line.substr(0, equals), line.substr(equals + 1));
            }
            line.clear();
        }
    }

    // Zero means no child to wait for, and -1 below means no pipe to close; Stop() restores both,
    // so calling it twice does no harm.
    pid_t pid_ = 0;
    int input_ = -1;
};

class X11Environment : public ::testing::Environment {
public:
    void SetUp() override {
        const auto variables = desktop_.Start("1024x768", failure);
        if (variables.empty()) {
            return;
        }
        for (const auto& [name, value] : variables) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        // This has to come before Start(), because QApplication chooses its platform plugin when
        // it is constructed.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_.Start();
        // The tray host may show up a little after the application, so this waits with the event
        // loop running. On failure the application and the desktop stay up until TearDown().
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kStartPatienceMs)) {
            failure = "the test desktop came up, but Qt sees no notification area on it";
        }
    }
    void TearDown() override {
        // The application goes first so that it closes its display connection while the X server
        // is still there.
        application_.Stop();
        desktop_.Stop();
    }

private:
    DesktopServer desktop_;
    TestApplication application_{"quorvik-x11-test"};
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
