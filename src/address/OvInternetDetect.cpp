#include "address/OvInternetDetect.h"
#include "address/NoAddress.h"

namespace quorvik {

namespace {

// Texts a link can report that are no usable address of this machine.
bool IsUsableAddress(const std::string& address) {
    return address != kNoAddress && !address.empty() && address != " ";
}

} // namespace

TOvInternetDetect::TOvInternetDetect(platform::TComponent* owner, platform::ITimerFactory& timers,
                                     platform::IDialupLink& dialup)
    : platform::TComponent(owner), timer_(timers.CreateTimer()), dialup_(dialup) {
    timer_->SetEnabled(true);
    timer_->SetInterval(1000);
    // Setting the handler last starts the poll: the first tick comes one interval from now.
    timer_->SetOnTimer([this] { CheckConnection(timer_.get()); });
}

TOvInternetDetect::~TOvInternetDetect() {
    // No tick may reach a detector that is half gone.
    timer_.reset();
}

void TOvInternetDetect::SetConnected(bool connected) {
    connected_ = connected;
}

void TOvInternetDetect::SetIP(std::string address) {
    ip_ = std::move(address);
}

void TOvInternetDetect::CheckConnection(platform::TObject* /*sender*/) {
    std::string found;
    if (std::optional<std::string> address = dialup_.LocalAddress()) {
        found = std::move(*address);
    }

    const bool wasConnected = connected_;
    SetConnected(IsUsableAddress(found));
    SetIP(std::move(found));

    // Both properties hold their new values before a handler can look at them.
    if (!wasConnected && connected_) {
        DoConnect(timer_.get());
    }
    if (wasConnected && !connected_) {
        DoDisconnect(timer_.get());
    }
}

void TOvInternetDetect::DoConnect(platform::TObject* sender) {
    if (onConnect_) {
        onConnect_(sender);
    }
}

void TOvInternetDetect::DoDisconnect(platform::TObject* sender) {
    if (onDisconnect_) {
        onDisconnect_(sender);
    }
}

} // namespace quorvik
