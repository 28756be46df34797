#pragma once

#include <functional>
#include <string>

namespace quorvik::test {

// Runs body in a forked child and returns what it returned; the child's own failures (an escaped
// exception, for instance) come back as text too. For what must not touch the test process.
std::string InChild(const std::function<std::string()>& body);

// The same in a child that has given up root first: root passes every permission check, so a
// read-only folder refuses writes only to an ordinary user.
std::string InChildWithoutRoot(const std::function<std::string()>& body);

} // namespace quorvik::test
