#pragma once

#include "platform/Widgets.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "update/HttpClient.h"
#include "update/UpdateServiceBase.h"
#include "update/UpdateState.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorvik {

// A debug line that tells how an update attempt ended.
std::string OutcomeLine(std::string_view outcome);

// Sends one host's update request and records how it ended. The window's SendUpdate and its five
// HTTP event handlers forward here; each handler writes its line and ends the in-flight state.
class UpdateExchange {
public:
    using HostListed = std::function<bool(const std::string& host)>;

    // `serviceBase` is the build's service address unless a test points it elsewhere.
    UpdateExchange(SettingsFile& settings, PasswordStore& passwords, const platform::ITextField& currentAddress,
                   platform::IDebugList& debugList, UpdateState& state, HostListed isListed, THttpClient& http,
                   std::string serviceBase = UpdateServiceBase);

    // Starts the request for the host in UpdatingHost and returns; the outcome's handler runs later.
    void SendUpdate();

    void HTTPSuccess();
    void HTTPFailure();
    void HTTPAuthenticationNeeded();
    void HTTPConnectionFailed();
    void HTTPInvalidHost();

private:
    void EndWith(const std::string& outcome);
    void StorePointsTo(const std::string& host, const std::string& address);

    SettingsFile& settings_;
    PasswordStore& passwords_;
    const platform::ITextField& currentAddress_;
    platform::IDebugList& debugList_;
    UpdateState& state_;
    HostListed isListed_;
    THttpClient& http_;
    std::string serviceBase_;
};

} // namespace quorvik
