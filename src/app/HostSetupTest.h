#pragma once

#include "platform/SecretCipher.h"
#include "platform/SteadyClock.h"
#include "platform/UtcClock.h"
#include "platform/Widgets.h"
#include "settings/MemoryFileStore.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "update/HostSetup.h"
#include "update/HttpClient.h"
#include "update/UpdateExchange.h"
#include "update/UpdateState.h"

#include <functional>
#include <string>

namespace quorvik {

// One update of a host as a setup that is not saved would send it: an exchange of its own over a
// settings file in memory, which holds the real file's update service and the setup, so that what
// the update writes (the confirmed address, a hold, a retry wait) stays there, and the host's real
// state, the Debug page and the published check never hear of it. The request goes through the
// window's one HTTP client, whose events the window hands to Exchange() while it runs.
class HostSetupTest {
public:
    using Ended = std::function<void(const ExchangeEnding& ending)>;

    HostSetupTest(platform::ISecretCipher& cipher, const std::string& currentAddress,
                  const std::string& currentAddress6, THttpClient& http, std::string serviceBase,
                  const platform::ISteadyClock* steadyClock, const platform::IUtcClock* utcClock);

    // Sets the test up anew: `real`'s [config] update service and connection type, and `keys` as
    // the host's section. Throws SettingsError when a value cannot be held on one line.
    void Load(SettingsFile& real, const std::string& host, const HostKeys& keys);
    // Sends the update of `host` as loaded; `ended` hears each ending, the first one perhaps
    // before Send returns.
    void Send(const std::string& host, Ended ended);
    // Forgets the request under way, which the client has dropped.
    void Drop();
    UpdateExchange& Exchange() { return exchange_; }

private:
    // The lines that the exchange writes on its way, which nobody reads: the window tells of the
    // test in one line of its own.
    class UnreadLines : public platform::IDebugList {
        void AddLine(const std::string&) override {}
        int LineCount() const override { return 0; }
        void RemoveFirstLine() override {}
    };

    MemoryFileStore store_;
    SettingsFile settings_;
    PasswordStore passwords_;
    UnreadLines lines_;
    UpdateState state_;
    UpdateExchange exchange_;
    Ended ended_;
};

} // namespace quorvik
