#pragma once

#include "platform/DialupLink.h"

#include <deque>
#include <optional>
#include <string>

namespace quorvik::test {

// Answers each poll with the next scripted report; once the script is used up, with nothing.
class ScriptedDialupLink : public platform::IDialupLink {
public:
    std::optional<std::string> LocalAddress() override {
        ++calls;
        if (reports.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> next = reports.front();
        reports.pop_front();
        return next;
    }

    std::deque<std::optional<std::string>> reports;
    int calls = 0;
};

} // namespace quorvik::test
