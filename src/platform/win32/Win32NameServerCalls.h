#pragma once

#include "platform/NameServerCalls.h"

namespace quorvik::win32 {

// dnsapi.dll's DnsQuery_A: the NS records and a server's address through the system's resolver,
// and a server asked alone (given as an IP4_ARRAY in pExtra), without recursion, past the cache
// and the hosts file. The system's own time-outs for one server run longer than the name
// servers' time-out, so a direct question is waited for that long only; its call then ends on its
// own thread, its answer dropped.
class Win32NameServerCalls : public platform::INameServerCalls {
public:
    NsRecords NsRecordsOf(const std::string& name) override;
    std::optional<std::string> Ipv4AddressOf(const std::string& name) override;
    platform::ServerAnswer AskDirectly(const platform::NameServer& server, const std::string& host,
                                       platform::RecordType type) override;
};

} // namespace quorvik::win32
