#pragma once

#include "address/NoAddress.h"
#include "platform/Component.h"
#include "platform/DialupLink.h"
#include "platform/Timer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorvik {

// Watches the dial-up connection: once a second it asks for this machine's address on the active
// dial-up link, publishes it as IP, keeps Connected, and fires OnConnect / OnDisconnect when
// Connected turns on / off.
class TOvInternetDetect : public platform::TComponent {
public:
    TOvInternetDetect(platform::TComponent* owner, platform::ITimerFactory& timers, platform::IDialupLink& dialup);
    ~TOvInternetDetect() override;

    // The properties that the detector's owner sets and reads. Every one reads its field; writing
    // one only assigns it.
    const platform::TNotifyEvent& OnConnect() const { return onConnect_; }
    void SetOnConnect(platform::TNotifyEvent handler) { onConnect_ = std::move(handler); }
    const platform::TNotifyEvent& OnDisconnect() const { return onDisconnect_; }
    void SetOnDisconnect(platform::TNotifyEvent handler) { onDisconnect_ = std::move(handler); }
    // Stored and read back only: the poll keeps its own one-second period whatever this holds.
    std::int32_t CheckInterval() const { return checkInterval_; }
    void SetCheckInterval(std::int32_t milliseconds) { checkInterval_ = milliseconds; }
    bool Connected() const { return connected_; }
    void SetConnected(bool connected);
    const std::string& IP() const { return ip_; }
    void SetIP(std::string address);

    // The internal timer's tick handler: one poll of the dial-up link.
    void CheckConnection(platform::TObject* sender);
    // One poll now, as if the internal timer had ticked (it is the sender); the timer keeps its beat.
    void PollNow() { CheckConnection(timer_.get()); }

    // Call the assigned handler, if any, with the sender; a derived detector may react itself.
    virtual void DoConnect(platform::TObject* sender);
    virtual void DoDisconnect(platform::TObject* sender);

private:
    std::int32_t checkInterval_ = 1000;
    bool connected_ = false;
    std::string ip_ = kNoAddress;
    platform::TNotifyEvent onConnect_;
    platform::TNotifyEvent onDisconnect_;
    std::unique_ptr<platform::ITimer> timer_;
    // Not a property: where the poll asks for the link's address.
    platform::IDialupLink& dialup_;
};

} // namespace quorvik
