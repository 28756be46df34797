#include "app/TfrmQuorvik.h"

#include "address/NoAddress.h"

namespace quorvik {

bool TfrmQuorvik::ResendUnpublished(const std::string& host) {
    if (!IsListedHost(host)) {
        Published->Forget(host); // deleted meanwhile: there is nothing to send, nor to check
        return false;
    }
    // Only where a tick could start an update: an address known, nothing under way.
    if (!SettingsFile || !Exchange || !ConnectionFree() || currentAddress_ == kNoAddress) {
        return false;
    }
    StartHostUpdate(host);
    return true;
}

} // namespace quorvik
