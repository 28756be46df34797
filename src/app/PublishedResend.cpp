#include "app/TfrmQuorvik.h"

namespace quorvik {

bool TfrmQuorvik::ResendUnpublished(const std::string& host) {
    // Only where a tick could start an update: an address known, nothing under way, the host listed.
    if (!SettingsFile || !Exchange || Update.UpdateBusy || PublicAddress->Busy() ||
        currentAddress_ == PublicAddressCheck::kNoAddress || !IsListedHost(host)) {
        return false;
    }
    StartHostUpdate(host);
    return true;
}

} // namespace quorvik
