#pragma once

#include "platform/crypto/Keyring.h"

// The one entry point of the keyring module: a new desktop keyring, owned by the caller. Loaded by
// name with dlsym.
extern "C" quorvik::crypto::IKeyring* QuorvikOpenDesktopKeyring();

namespace quorvik::crypto {

using OpenDesktopKeyring = decltype(&QuorvikOpenDesktopKeyring);
inline constexpr const char* kKeyringModuleFile = "quorvik-keyring.so";
inline constexpr const char* kKeyringModuleEntry = "QuorvikOpenDesktopKeyring";

} // namespace quorvik::crypto
