#include "platform/win32/Win32NameServerCalls.h"

#include <windows.h>

#include <windns.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvik::win32 {

using platform::ServerAnswer;

namespace {

// The records that one DnsQuery_A call brought, freed with it.
class QueryResults {
public:
    QueryResults() = default;
    ~QueryResults() {
        if (records_) {
            DnsRecordListFree(reinterpret_cast<PDNS_RECORD>(records_), DnsFreeRecordList);
        }
    }
    QueryResults(const QueryResults&) = delete;
    QueryResults& operator=(const QueryResults&) = delete;

    DNS_STATUS Query(const std::string& name, WORD type, DWORD options, IP4_ARRAY* extra) {
        return DnsQuery_A(name.c_str(), type, options, extra, reinterpret_cast<PDNS_RECORD*>(&records_), nullptr);
    }
    // The answer section's records of `type` for `owner`, each handed to `take`.
    template <typename Take> void EachAnswer(const std::string& owner, WORD type, Take take) const {
        for (const DNS_RECORDA* record = records_; record; record = record->pNext) {
            if (record->wType == type && record->Flags.S.Section == DnsSectionAnswer && record->pName &&
                SameName(record->pName, owner)) {
                take(*record);
            }
        }
    }

private:
    static bool SameName(std::string a, std::string b) {
        for (std::string* name : {&a, &b}) {
            if (!name->empty() && name->back() == '.') {
                name->pop_back();
            }
        }
        return a.size() == b.size() &&
               CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size())) == CSTR_EQUAL;
    }

    DNS_RECORDA* records_ = nullptr;
};

std::string Ipv4Text(IP4_ADDRESS address) {
    // In network order: the first byte in memory is the first number.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text.data();
}

// Lower case, the longest run of two or more zero groups as "::".
std::string Ipv6Text(const IP6_ADDRESS& address) {
    std::array<unsigned, 8> groups{};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i] = static_cast<unsigned>(address.IP6Byte[2 * i]) << 8 | address.IP6Byte[2 * i + 1];
    }
    std::size_t bestStart = groups.size();
    std::size_t bestLength = 1;
    for (std::size_t i = 0; i < groups.size();) {
        std::size_t end = i;
        while (end < groups.size() && groups[end] == 0) {
            ++end;
        }
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end == i ? i + 1 : end;
    }
    std::string text;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i == bestStart) {
            text += "::";
            i += bestLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':') {
            text += ':';
        }
        std::array<char, 8> group{};
        std::snprintf(group.data(), group.size(), "%x", groups[i]);
        text += group.data();
    }
    return text;
}

std::optional<IP4_ADDRESS> ParseIpv4(const std::string& text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255) {
        return std::nullopt;
    }
    IP4_ADDRESS address = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&address);
    bytes[0] = static_cast<unsigned char>(a);
    bytes[1] = static_cast<unsigned char>(b);
    bytes[2] = static_cast<unsigned char>(c);
    bytes[3] = static_cast<unsigned char>(d);
    return address;
}

ServerAnswer AskNow(IP4_ADDRESS server, const std::string& host, platform::RecordType type) {
    IP4_ARRAY servers{};
    servers.AddrCount = 1;
    servers.AddrArray[0] = server;
    const WORD recordType = type == platform::RecordType::A ? DNS_TYPE_A : DNS_TYPE_AAAA;
    QueryResults results;
    const DNS_STATUS status = results.Query(
        host, recordType, DNS_QUERY_BYPASS_CACHE | DNS_QUERY_NO_HOSTS_FILE | DNS_QUERY_NO_RECURSION, &servers);
    if (status == DNS_ERROR_RCODE_NAME_ERROR || status == DNS_INFO_NO_RECORDS) {
        return ServerAnswer{true, {}};
    }
    if (status != ERROR_SUCCESS) {
        return {}; // no reply, or one that answers nothing (refused, failed)
    }
    ServerAnswer answer{true, {}};
    results.EachAnswer(host, recordType, [&answer, type](const DNS_RECORDA& record) {
        answer.addresses.push_back(type == platform::RecordType::A ? Ipv4Text(record.Data.A.IpAddress)
                                                                   : Ipv6Text(record.Data.AAAA.Ip6Address));
    });
    return answer;
}

// What a question left to finish on its own thread hands back, if it is still awaited.
struct AskedAlone {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<ServerAnswer> answer;
};

} // namespace

platform::INameServerCalls::NsRecords Win32NameServerCalls::NsRecordsOf(const std::string& name) {
    QueryResults results;
    const DNS_STATUS status = results.Query(name, DNS_TYPE_NS, DNS_QUERY_STANDARD, nullptr);
    if (status == DNS_ERROR_RCODE_NAME_ERROR || status == DNS_INFO_NO_RECORDS) {
        return {Found::NoRecords, {}};
    }
    if (status != ERROR_SUCCESS) {
        return {};
    }
    NsRecords records{Found::NoRecords, {}};
    results.EachAnswer(name, DNS_TYPE_NS, [&records](const DNS_RECORDA& record) {
        if (record.Data.NS.pNameHost) {
            records.names.emplace_back(record.Data.NS.pNameHost);
        }
    });
    if (!records.names.empty()) {
        records.found = Found::Records;
    }
    return records;
}

std::optional<std::string> Win32NameServerCalls::Ipv4AddressOf(const std::string& name) {
    QueryResults results;
    if (results.Query(name, DNS_TYPE_A, DNS_QUERY_STANDARD, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::optional<std::string> address;
    results.EachAnswer(name, DNS_TYPE_A, [&address](const DNS_RECORDA& record) {
        if (!address) {
            address = Ipv4Text(record.Data.A.IpAddress);
        }
    });
    return address;
}

ServerAnswer Win32NameServerCalls::AskDirectly(const platform::NameServer& server, const std::string& host,
                                               platform::RecordType type) {
    const std::optional<IP4_ADDRESS> address = ParseIpv4(server.address);
    if (!address) {
        return {};
    }
    auto asked = std::make_shared<AskedAlone>();
    std::thread([asked, address = *address, host, type] {
        ServerAnswer answer = AskNow(address, host, type);
        const std::lock_guard lock(asked->mutex);
        asked->answer = std::move(answer);
        asked->done.notify_all();
    }).detach();
    std::unique_lock lock(asked->mutex);
    if (!asked->done.wait_for(lock, platform::kNameServerTimeout, [&asked] { return asked->answer.has_value(); })) {
        return {}; // no answer in time
    }
    return *asked->answer;
}

} // namespace quorvik::win32
