#include "app/TfrmQuorvik.h"

namespace quorvik {

void TfrmQuorvik::TestHostSetup(const std::string& /*host*/, const HostKeys& /*keys*/, HostTestTold told) {
    told("Testing is not available yet.", true);
}

void TfrmQuorvik::CancelHostTest() {}

} // namespace quorvik
