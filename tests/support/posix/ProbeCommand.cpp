/*
 * Runs shell commands and collects their output, to find out which command prefix works on this
 * machine.
 */
#include "support/posix/ProbeCommand.h"

#include <array>
#include <cstdio>

namespace quorvik::test {

std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return output;
    }
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) {
        output += chunk.data();
    }
    pclose(pipe);
    return output;
}

std::string FirstWorkingPrefix(const std::string& timeout, const std::vector<std::string>& prefixes,
                               const std::string& command) {
    for (const std::string& prefix : prefixes) {
        // The parts are joined as they stand, so the blanks between them must come with timeout
        // and prefix.
        if (CommandOutput(timeout + prefix + command).find("namespace-ok") != std::string::npos) {
            return prefix;
        }
    }
    return {};
}

} // namespace quorvik::test
