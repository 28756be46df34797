/*
 * Runs one update against a settings file held in memory, so the real file is read but not
 * written. Load fills that file, Send starts the exchange on it, and OnEnded passes each ending to
 * the callback kept from Send. Drop cuts that link when a test is given up.
 */
#include "app/HostSetupTest.h"

#include "settings/SettingsKeys.h"

#include <utility>

namespace quorvik {

namespace {

constexpr const char* kPath = "host-test.INI";

} // namespace

HostSetupTest::HostSetupTest(platform::ISecretCipher& cipher, const std::string& currentAddress,
                             const std::string& currentAddress6, THttpClient& http, std::string serviceBase,
                             const platform::ISteadyClock* steadyClock, const platform::IUtcClock* utcClock)
    : settings_(store_, kPath), passwords_(settings_, cipher),
      exchange_(
          settings_, passwords_, currentAddress, lines_, state_, [](const std::string&) { return true; }, http,
          std::move(serviceBase), steadyClock, utcClock) {
    exchange_.FollowAddress6(currentAddress6);
    exchange_.OnEnded = [this](const ExchangeEnding& ending) {
        if (ended_) {
            ended_(ending);
        }
    };
}

void HostSetupTest::Load(SettingsFile& real, const std::string& host, const HostKeys& keys) {
    // Empties the file first, so that a key left out of the new setup does not linger from an
    // earlier test.
    store_.Put(kPath, "");
    for (const std::string_view key : {keys::kService, keys::kConnection}) {
        // A key missing from the real file stays missing here, rather than being written empty.
        if (const std::optional<std::string> value = real.ReadValue(keys::kConfigSection, key)) {
            settings_.WriteString(keys::kConfigSection, key, *value);
        }
    }
    for (const auto& [key, value] : keys) {
        settings_.WriteString(host, key, value);
    }
}

void HostSetupTest::Send(const std::string& host, Ended ended) {
    // Stored before SendUpdate, since an ending may arrive while that call still runs.
    ended_ = std::move(ended);
    state_.Begin(host);
    exchange_.SendUpdate();
}

void HostSetupTest::Drop() {
    ended_ = nullptr;
    state_.End();
}

} // namespace quorvik
