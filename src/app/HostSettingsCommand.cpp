#include "app/TfrmQuorvik.h"

namespace quorvik {

void TfrmQuorvik::OpenHostSettings(const std::string& /*host*/) {}

} // namespace quorvik
