#pragma once

#include <string>

namespace quorvik::platform {

// Whether the program starts by itself when the user logs in.
class IStartAtLogin {
public:
    struct Outcome {
        bool done = true;
        std::string problem; // in words, when not done
    };

    virtual ~IStartAtLogin() = default;
    virtual bool IsOn() = 0;
    virtual Outcome Turn(bool on) = 0;
};

} // namespace quorvik::platform
