// The desktop keyring (QtKeychain, with libsecret and GIO behind it) as a module that the program
// loads with its first protected read or write, so that none of it is mapped before.
#include "platform/crypto/KeyringModuleEntry.h"

extern "C" quorvik::crypto::IKeyring* QuorvikOpenDesktopKeyring() {
    return quorvik::crypto::MakeDesktopKeyring().release();
}
