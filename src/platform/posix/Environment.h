/*
 * Declares the POSIX form of platform::IEnvironment, through which callers ask about paths,
 * variables and folders; it adds no fields to the interface.
 */
#pragma once

#include "platform/Environment.h"

namespace quorvik::posix {

class Environment : public platform::IEnvironment {
public:
    std::string ExecutablePath() override;
    std::optional<std::string> Variable(const std::string& name) override;
    std::string HomeFolder() override;
    bool Exists(const std::string& path) override;
    bool CanWriteIn(const std::string& folder) override;
    bool MakePrivateFolder(const std::string& folder) override;
};

} // namespace quorvik::posix
