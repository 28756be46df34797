#include "update/HostSetup.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <cstdint>

namespace quorvik {

namespace {

// FNV-1a over the keys that set the host up, each ended by a zero byte; only compared with itself.
std::string SetupDigest(SettingsFile& settings, const std::string& host) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](std::string_view text) {
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        hash = hash * 1099511628211ull;
    };
    for (const std::string_view key : {keys::kProtocol, keys::kServer, keys::kLogin, keys::kPassword}) {
        add(settings.ReadString(host, key, ""));
    }
    // Only where it is set, so that the hold of a host without one outlasts the upgrade that
    // brought the key.
    for (const std::string_view key : {keys::kZone, keys::kPassword6}) {
        if (const std::string value = settings.ReadString(host, key, ""); !value.empty()) {
            add(key);
            add(value);
        }
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        text[static_cast<std::size_t>(i)] = kHexDigits[hash & 0xF];
    }
    return text;
}

} // namespace

HostSetup HostSetup::Read(SettingsFile& settings, const std::string& host) {
    return HostSetup{
        settings.ReadString(host, keys::kProtocol, ""), settings.ReadString(host, keys::kServer, ""),
        settings.ReadString(host, keys::kLogin, ""),    settings.ReadString(host, keys::kZone, ""),
        settings.ReadString(host, keys::kSuccess, ""),  settings.ReadString(host, keys::kVerify, "") == keys::kVerifyOn,
        settings.ReadString(host, keys::kIpv6, ""),     !settings.ReadString(host, keys::kPassword6, "").empty()};
}

bool IsHeld(SettingsFile& settings, const std::string& host) {
    const std::string refused = settings.ReadString(host, keys::kRefused, "");
    return !refused.empty() && refused.ends_with(" " + SetupDigest(settings, host));
}

void Hold(SettingsFile& settings, const std::string& host, std::string_view word) {
    settings.WriteString(host, keys::kRefused, std::string(word) + " " + SetupDigest(settings, host));
}

void Release(SettingsFile& settings, const std::string& host) {
    // The key goes with the hold, so that a host that was held once looks as if it never had been;
    // an empty one stays, as whoever wrote it left it.
    if (!settings.ReadString(host, keys::kRefused, "").empty()) {
        settings.EraseKey(host, keys::kRefused);
    }
}

} // namespace quorvik
