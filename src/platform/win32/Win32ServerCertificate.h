#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <string>

namespace quorvik::win32 {

// Whether a server's certificate may be trusted for `host`: it leads, through the intermediate
// certificates that the server sent, to a root that the system trusts, every certificate on the
// way is within its dates, it is meant for a TLS server, and it names `host`.
bool ServerCertificateHolds(PCCERT_CONTEXT certificate, const std::string& host);

} // namespace quorvik::win32
