#include "platform/posix/PosixNameServerCalls.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>

namespace quorvik::posix {

using platform::ServerAnswer;

namespace {

constexpr int kNameServerPort = 53;

// A resolver state of the caller's own, read from the system's configuration; closed with it.
class ResolverState {
public:
    ResolverState() { ok_ = res_ninit(&state_) == 0; }
    ~ResolverState() { res_nclose(&state_); }
    ResolverState(const ResolverState&) = delete;
    ResolverState& operator=(const ResolverState&) = delete;

    bool Ok() const { return ok_; }
    res_state Get() { return &state_; }

private:
    struct __res_state state_ {};
    bool ok_ = false;
};

bool SameName(std::string_view a, std::string_view b) {
    const auto trimmed = [](std::string_view name) {
        return !name.empty() && name.back() == '.' ? name.substr(0, name.size() - 1) : name;
    };
    a = trimmed(a);
    b = trimmed(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The records of `type` for `owner` in a reply's answer section, each handed to `take`.
template <typename Take>
bool EachAnswer(const unsigned char* reply, int length, const std::string& owner, int type, Take take) {
    ns_msg message;
    if (ns_initparse(reply, length, &message) != 0) {
        return false;
    }
    const int count = ns_msg_count(message, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) != 0) {
            return false;
        }
        if (ns_rr_type(record) == type && ns_rr_class(record) == ns_c_in && SameName(ns_rr_name(record), owner)) {
            take(message, record);
        }
    }
    return true;
}

} // namespace

platform::INameServerCalls::NsRecords PosixNameServerCalls::NsRecordsOf(const std::string& name) {
    ResolverState resolver;
    if (!resolver.Ok()) {
        return {};
    }
    // One try of each configured server, each within the name servers' own time-out at most.
    resolver.Get()->retry = 1;
    resolver.Get()->retrans = std::min(resolver.Get()->retrans, 5);
    std::array<unsigned char, NS_MAXMSG> reply{};
    const int length = res_nquery(resolver.Get(), name.c_str(), ns_c_in, ns_t_ns, reply.data(), reply.size());
    if (length < 0) {
        const int error = resolver.Get()->res_h_errno;
        return {error == HOST_NOT_FOUND || error == NO_DATA ? Found::NoRecords : Found::Failed, {}};
    }
    NsRecords records{Found::NoRecords, {}};
    const bool read = EachAnswer(reply.data(), length, name, ns_t_ns, [&](const ns_msg& message, const ns_rr& record) {
        std::array<char, NS_MAXDNAME> server{};
        if (ns_name_uncompress(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(record), server.data(),
                               server.size()) >= 0) {
            records.names.emplace_back(server.data());
        }
    });
    if (!read) {
        return {};
    }
    if (!records.names.empty()) {
        records.found = Found::Records;
    }
    return records;
}

std::optional<std::string> PosixNameServerCalls::Ipv4AddressOf(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
        return std::nullopt;
    }
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr;
    freeaddrinfo(found);
    return ok ? std::optional<std::string>(text.data()) : std::nullopt;
}

ServerAnswer PosixNameServerCalls::AskDirectly(const platform::NameServer& server, const std::string& host,
                                               platform::RecordType type) {
    ResolverState resolver;
    in_addr address{};
    if (!resolver.Ok() || inet_pton(AF_INET, server.address.c_str(), &address) != 1) {
        return {};
    }
    res_state state = resolver.Get();
    // That server alone, once, within the time-out; no recursion asked for, no search list.
    state->nscount = 1;
    state->nsaddr_list[0] = sockaddr_in{};
    state->nsaddr_list[0].sin_family = AF_INET;
    state->nsaddr_list[0].sin_port = htons(kNameServerPort);
    state->nsaddr_list[0].sin_addr = address;
    state->retry = 1;
    state->retrans =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(platform::kNameServerTimeout).count());
    state->options &= ~(RES_RECURSE | RES_DNSRCH | RES_DEFNAMES);

    const int recordType = type == platform::RecordType::A ? ns_t_a : ns_t_aaaa;
    std::array<unsigned char, NS_PACKETSZ> query{};
    const int queryLength = res_nmkquery(state, ns_o_query, host.c_str(), ns_c_in, recordType, nullptr, 0, nullptr,
                                         query.data(), query.size());
    if (queryLength < 0) {
        return {};
    }
    std::array<unsigned char, NS_MAXMSG> reply{};
    const int length = res_nsend(state, query.data(), queryLength, reply.data(), reply.size());
    if (length < static_cast<int>(NS_HFIXEDSZ)) {
        return {}; // no reply in time
    }
    ns_msg message;
    if (ns_initparse(reply.data(), length, &message) != 0) {
        return {};
    }
    const int rcode = ns_msg_getflag(message, ns_f_rcode);
    if (rcode == ns_r_nxdomain) {
        return ServerAnswer{true, {}};
    }
    if (rcode != ns_r_noerror) {
        return {}; // refused, failed: the server answers nothing
    }
    ServerAnswer answer{true, {}};
    const int family = type == platform::RecordType::A ? AF_INET : AF_INET6;
    const std::size_t size = type == platform::RecordType::A ? 4 : 16;
    const bool read = EachAnswer(reply.data(), length, host, recordType, [&](const ns_msg&, const ns_rr& record) {
        std::array<char, INET6_ADDRSTRLEN> text{};
        if (ns_rr_rdlen(record) == size && inet_ntop(family, ns_rr_rdata(record), text.data(), text.size())) {
            answer.addresses.emplace_back(text.data());
        }
    });
    return read ? answer : ServerAnswer{};
}

} // namespace quorvik::posix
