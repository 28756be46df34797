#pragma once

#include <windows.h>

#include <wincrypt.h>

#include "platform/HttpTransport.h"

#include <string>

namespace quorvik::win32 {

using platform::CertificateFault;

// Whether a server's certificate may be trusted for `host` (None), or why not: it must lead,
// through the intermediate certificates that the server sent, to a root that the system trusts,
// every certificate on the way within its dates, be meant for a TLS server, and name `host`.
CertificateFault ServerCertificateFault(PCCERT_CONTEXT certificate, const std::string& host);

} // namespace quorvik::win32
