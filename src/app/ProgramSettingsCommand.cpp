#include "app/TfrmQuorvik.h"

namespace quorvik {

void TfrmQuorvik::OpenSettings() {}

} // namespace quorvik
