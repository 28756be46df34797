// Calls a delay-loaded secure channel function the way the TLS channel does when it ends a context:
// through the pointer that its dllimport declaration names, never through its jump.
#define SECURITY_WIN32
#include <windows.h>

#include <sspi.h>

int main() {
    CtxtHandle none{};
    return DeleteSecurityContext(&none) == SEC_E_OK ? 1 : 0;
}
