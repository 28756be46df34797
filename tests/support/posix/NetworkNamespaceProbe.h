#pragma once

#include "support/posix/ProbeCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {

// A test whose probe program changes interfaces inside a private network namespace of the test's
// own: a user namespace where the kernel allows one, else (as root) a network namespace alone; the
// test skips where neither can be made. Every run is bounded, so that a probe that hangs cannot
// hang the test run.
class NetworkNamespaceProbeTest : public ::testing::Test {
protected:
    NetworkNamespaceProbeTest(std::string probe, int seconds)
        : probe_(std::move(probe)), timeout_("timeout --kill-after=5 " + std::to_string(seconds) + " ") {}

    void SetUp() override {
        const std::vector<std::string> unshare = {"unshare --user --map-root-user --net -- ", "unshare --net -- "};
        unshare_ = FirstWorkingPrefix(timeout_, unshare, "ip link set lo up && echo namespace-ok");
        if (unshare_.empty()) {
            GTEST_SKIP() << "cannot make a private network namespace here (unshare refused)";
        }
    }

    // What the probe printed, run with `arguments` inside the namespace.
    std::string Probe(const std::string& arguments = {}) const {
        return CommandOutput(timeout_ + unshare_ + probe_ + " " + arguments);
    }

private:
    std::string probe_;
    std::string timeout_;
    std::string unshare_;
};

} // namespace quorvik::test
