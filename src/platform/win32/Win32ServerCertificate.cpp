// The chain's parameters with the time allowed for fetching what it lacks.
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include "platform/win32/Win32ServerCertificate.h"

#include <memory>

namespace quorvik::win32 {

namespace {

// The system may fetch a missing intermediate certificate or root from the network while it builds
// the chain, on the user-interface thread: it gets this long, well inside the connection's time.
constexpr DWORD kRetrievalMs = 5000;

struct ChainRelease {
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainRelease>;

// The chain from the certificate to a root, built from the system's stores and the certificates
// that the server sent with it (they come in the certificate's own store).
Chain BuildChain(PCCERT_CONTEXT certificate) {
    LPSTR serverUse[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = serverUse;
    para.dwUrlRetrievalTimeout = kRetrievalMs;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &para, 0, nullptr, &chain)) {
        return nullptr;
    }
    return Chain(chain);
}

} // namespace

bool ServerCertificateHolds(PCCERT_CONTEXT certificate, const std::string& host) {
    const Chain chain = BuildChain(certificate);
    if (!chain) {
        return false;
    }
    // URL host names are ASCII, so each byte is one wide character.
    std::wstring serverName(host.begin(), host.end());
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = serverName.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status) &&
           status.dwError == 0;
}

} // namespace quorvik::win32
