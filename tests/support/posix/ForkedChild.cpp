/*
 * Runs a function in a forked child and brings its text back through a pipe, which the parent
 * reads to the end before it reaps the child.
 */
#include "support/posix/ForkedChild.h"

#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvik::test {

namespace {
constexpr uid_t Nobody = 65534;
} // namespace

std::string InChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return "pipe failed";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& error) {
            result = std::string("unexpected: ") + error.what();
        }
        // The child then leaves through _exit, which skips the exit handlers and static
        // destructors copied from the test program.
        [[maybe_unused]] auto written = ::write(pipeEnds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    // Reading comes before waitpid: a result larger than the pipe holds would otherwise block both
    // sides.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

std::string InChildWithoutRoot(const std::function<std::string()>& body) {
    return InChild([&]() -> std::string {
        // The group goes first, since without root the process could no longer change it.
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
            return "could not drop root";
        }
        return body();
    });
}

} // namespace quorvik::test
