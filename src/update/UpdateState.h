#pragma once

#include <string>

namespace quorvik {

// The update engine's in-flight state: program-wide, for the run. Set together just before an
// update is sent; cleared together by whichever outcome handler ends the exchange.
struct UpdateState {
    bool UpdateBusy = false;
    std::string UpdatingHost;

    void Begin(const std::string& host) {
        UpdateBusy = true;
        UpdatingHost = host;
    }
    void End() {
        UpdatingHost.clear();
        UpdateBusy = false;
    }
};

} // namespace quorvik
