#pragma once

#include "settings/MemoryFileStore.h"

namespace quorvik::test {

using quorvik::MemoryFileStore;

} // namespace quorvik::test
