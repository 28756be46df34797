#include "app/TfrmQuorvik.h"

namespace quorvik {

void TfrmQuorvik::UpdateAllNow() {
    if (!SettingsFile) {
        return;
    }
    // Every listed host, held ones too, as the user's own update sends one: one after another
    // through the one client, each once the one before it has ended.
    updateAllQueue_.clear();
    for (int i = 0; i < lstHosts.Count(); ++i) {
        updateAllQueue_.emplace_back(lstHosts.At(i));
    }
    SendNextOfUpdateAll();
}

bool TfrmQuorvik::SendNextOfUpdateAll() {
    bool sent = false;
    // An update that ends at once (a host that is not set up, a password that cannot be read)
    // leaves the client free for the next host in the same call.
    // Before the first tick no address is known at all: the hosts wait for it.
    while (!updateAllQueue_.empty() && !Update.UpdateBusy && SettingsFile && !currentAddress_.empty()) {
        const std::string host = std::move(updateAllQueue_.front());
        updateAllQueue_.pop_front();
        if (!IsListedHost(host)) {
            continue; // deleted while it waited
        }
        // The user's update goes first, as with Update Host.
        UpdateHostNow(host);
        sent = true;
    }
    return sent || !updateAllQueue_.empty();
}

} // namespace quorvik
