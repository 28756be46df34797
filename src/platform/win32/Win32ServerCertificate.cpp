// The chain's parameters with the time allowed for fetching what it lacks.
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include "platform/win32/Win32ServerCertificate.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>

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

// The four bytes of a host written as an IPv4 address, four decimal numbers of 0 to 255 without
// leading zeros: the connection reads a leading zero as octal, so such a host is no address here,
// and then no certificate names it.
std::optional<std::array<BYTE, 4>> AddressBytes(const std::string& host) {
    std::array<BYTE, 4> bytes{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < bytes.size(); ++part) {
        if (part > 0 && (at >= host.size() || host[at++] != '.')) {
            return std::nullopt;
        }
        const std::size_t begin = at;
        unsigned value = 0;
        while (at < host.size() && at - begin < 3 && host[at] >= '0' && host[at] <= '9') {
            value = value * 10 + static_cast<unsigned>(host[at++] - '0');
        }
        if (at == begin || value > 255 || (host[begin] == '0' && at - begin > 1)) {
            return std::nullopt;
        }
        bytes[part] = static_cast<BYTE>(value);
    }
    if (at != host.size()) {
        return std::nullopt;
    }
    return bytes;
}

struct LocalRelease {
    void operator()(void* memory) const { LocalFree(memory); }
};

// Whether the certificate's subject alternative names hold `address` as an IP address entry. A
// DNS name written like the address does not count, nor does the subject's common name: libcurl
// on Linux matches an address only so.
bool NamesAddress(PCCERT_CONTEXT certificate, const std::array<BYTE, 4>& address) {
    const CERT_INFO& info = *certificate->pCertInfo;
    const PCERT_EXTENSION extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info.cExtension, info.rgExtension);
    if (extension == nullptr) {
        return false;
    }
    CERT_ALT_NAME_INFO* decoded = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData, extension->Value.cbData,
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded, &size)) {
        return false;
    }
    const std::unique_ptr<CERT_ALT_NAME_INFO, LocalRelease> names(decoded);
    for (DWORD i = 0; i < names->cAltEntry; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
            std::memcmp(entry.IPAddress.pbData, address.data(), address.size()) == 0) {
            return true;
        }
    }
    return false;
}

// The system's rules for a TLS server's chain; with `serverName`, also that the certificate names
// it (as a DNS name). None when they hold, else why they do not.
CertificateFault ServerPolicyFault(PCCERT_CHAIN_CONTEXT chain, const wchar_t* serverName) {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(serverName);
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
        return CertificateFault::Other;
    }
    switch (static_cast<HRESULT>(status.dwError)) {
    case S_OK:
        return CertificateFault::None;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_UNTRUSTEDTESTROOT:
    case CERT_E_CHAINING:
    case TRUST_E_CERT_SIGNATURE:
        return CertificateFault::Untrusted;
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
        return CertificateFault::Expired;
    case CERT_E_CN_NO_MATCH:
        return CertificateFault::OtherName;
    default:
        return CertificateFault::Other;
    }
}

} // namespace

CertificateFault ServerCertificateFault(PCCERT_CONTEXT certificate, const std::string& host) {
    const Chain chain = BuildChain(certificate);
    if (!chain) {
        return CertificateFault::Other;
    }
    // An address is matched here, against the IP address entries: the system's own name check
    // looks at DNS names only on some systems (Wine), where it refused a certificate for
    // https://127.0.0.1 that names that address.
    if (const std::optional<std::array<BYTE, 4>> address = AddressBytes(host)) {
        const CertificateFault fault = ServerPolicyFault(chain.get(), nullptr);
        if (fault != CertificateFault::None) {
            return fault;
        }
        return NamesAddress(certificate, *address) ? CertificateFault::None : CertificateFault::OtherName;
    }
    // URL host names are ASCII, so each byte is one wide character.
    const std::wstring serverName(host.begin(), host.end());
    return ServerPolicyFault(chain.get(), serverName.c_str());
}

} // namespace quorvik::win32
