#pragma once

#include <string>
#include <vector>

namespace quorvik::test {

// The standard output of a shell command, whatever its status: for the probe programs that tests
// run in namespaces of their own and that print what they found.
std::string CommandOutput(const std::string& command);

// The first of the prefixes (unshare commands, from the most private down) under which `command`,
// bounded by `timeout` (a "timeout ..." command prefix), prints "namespace-ok"; empty when none
// does, so that the test can skip.
std::string FirstWorkingPrefix(const std::string& timeout, const std::vector<std::string>& prefixes,
                               const std::string& command);

} // namespace quorvik::test
