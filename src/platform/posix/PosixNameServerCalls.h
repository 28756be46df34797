#pragma once

#include "platform/NameServerCalls.h"

namespace quorvik::posix {

// glibc's libresolv: res_nquery through the system's resolver for the NS records, getaddrinfo for
// a server's address, and res_nsend to one server alone, its recursion bit clear, for the host's
// records. Each call has a resolver state of its own, so that calls may run side by side and
// leave the process's resolver as it was.
class PosixNameServerCalls : public platform::INameServerCalls {
public:
    NsRecords NsRecordsOf(const std::string& name) override;
    std::optional<std::string> Ipv4AddressOf(const std::string& name) override;
    platform::ServerAnswer AskDirectly(const platform::NameServer& server, const std::string& host,
                                       platform::RecordType type) override;
};

} // namespace quorvik::posix
