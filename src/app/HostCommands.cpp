#include "app/TfrmQuorvik.h"

namespace quorvik {

void TfrmQuorvik::cmdAddClick() {}
void TfrmQuorvik::cmdEditClick() {}
void TfrmQuorvik::cmdDeleteClick() {}

} // namespace quorvik
