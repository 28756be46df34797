#include "platform/win32/Win32TlsChannel.h"

#include "platform/win32/Win32ServerCertificate.h"

#define SECURITY_WIN32
#define SCHANNEL_USE_BLACKLISTS
#include <windows.h>

#include <subauth.h>

#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include <algorithm>
#include <cstring>

namespace quorvik::win32 {

namespace {

using State = Win32TlsChannel::State;

// The server's certificate is checked here, by ServerCertificateFault, rather than by the
// system's own automatic check, so that the rules are the same on every Windows version; no
// client certificate is ever offered.
constexpr DWORD kCredentialFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
constexpr ULONG kRequestFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
constexpr DWORD kModernProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
constexpr DWORD kOlderProtocols = SP_PROT_SSL2 | SP_PROT_SSL3 | SP_PROT_TLS1_0 | SP_PROT_TLS1_1;

bool AcquireCredentials(CredHandle& credentials) {
    // Systems that know TLS 1.3 take the protocols to leave out; the others know only the list of
    // protocols to use, where TLS 1.2 is the newest they have.
    TLS_PARAMETERS tls{};
    tls.grbitDisabledProtocols = ~kModernProtocols;
    SCH_CREDENTIALS current{};
    current.dwVersion = SCH_CREDENTIALS_VERSION;
    current.dwFlags = kCredentialFlags;
    current.cTlsParameters = 1;
    current.pTlsParameters = &tls;
    char package[] = UNISP_NAME_A;
    if (AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &current, nullptr, nullptr,
                                  &credentials, nullptr) == SEC_E_OK) {
        return true;
    }
    SCHANNEL_CRED older{};
    older.dwVersion = SCHANNEL_CRED_VERSION;
    older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    older.dwFlags = kCredentialFlags;
    return AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &older, nullptr, nullptr,
                                     &credentials, nullptr) == SEC_E_OK;
}

SecBuffer Buffer(unsigned long type, void* data = nullptr, std::size_t size = 0) {
    return SecBuffer{static_cast<unsigned long>(size), type, data};
}

} // namespace

class Win32TlsChannel::Context {
public:
    explicit Context(std::string host) : host_(std::move(host)) {}

    ~Context() {
        if (haveContext_) {
            DeleteSecurityContext(&context_);
        }
        if (haveCredentials_) {
            FreeCredentialsHandle(&credentials_);
        }
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    std::string Begin() {
        haveCredentials_ = AcquireCredentials(credentials_);
        if (!haveCredentials_) {
            state_ = State::Failed;
            return {};
        }
        std::string out;
        Handshake(out);
        return state_ == State::Failed ? std::string() : out;
    }

    std::string Take(std::string_view received, std::string& plain) {
        pending_.append(received);
        std::string out;
        bool more = true;
        while (more) {
            switch (state_) {
            case State::Handshaking:
                more = Handshake(out);
                break;
            case State::Open:
                more = Unseal(plain);
                break;
            default:
                more = false;
                break;
            }
        }
        return out;
    }

    std::string Seal(std::string_view plain) {
        std::string sealed;
        while (state_ == State::Open && !plain.empty()) {
            const std::size_t size = std::min<std::size_t>(plain.size(), sizes_.cbMaximumMessage);
            std::string record(sizes_.cbHeader + size + sizes_.cbTrailer, '\0');
            std::memcpy(record.data() + sizes_.cbHeader, plain.data(), size);
            SecBuffer buffers[4] = {
                Buffer(SECBUFFER_STREAM_HEADER, record.data(), sizes_.cbHeader),
                Buffer(SECBUFFER_DATA, record.data() + sizes_.cbHeader, size),
                Buffer(SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + size, sizes_.cbTrailer),
                Buffer(SECBUFFER_EMPTY)};
            SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
            if (EncryptMessage(&context_, 0, &message, 0) != SEC_E_OK) {
                state_ = State::Failed;
                return {};
            }
            sealed.append(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
            plain.remove_prefix(size);
        }
        return sealed;
    }

    State Now() const { return state_; }
    CertificateFault Fault() const { return fault_; }

private:
    // One round of the handshake over what has arrived; its answer goes to `out`. True when the
    // round used only part of what arrived, so that the rest can be read at once.
    bool Handshake(std::string& out) {
        if (haveContext_ && pending_.empty() && !renegotiating_) {
            return false;
        }
        SecBuffer in[2] = {Buffer(SECBUFFER_TOKEN, pending_.data(), pending_.size()), Buffer(SECBUFFER_EMPTY)};
        SecBufferDesc input{SECBUFFER_VERSION, 2, in};
        SecBuffer token = Buffer(SECBUFFER_TOKEN);
        SecBufferDesc output{SECBUFFER_VERSION, 1, &token};
        ULONG attributes = 0;
        const SECURITY_STATUS status = InitializeSecurityContextA(
            &credentials_, haveContext_ ? &context_ : nullptr, host_.data(), requestFlags_, 0, 0,
            haveContext_ ? &input : nullptr, 0, haveContext_ ? nullptr : &context_, &output, &attributes, nullptr);
        if (token.pvBuffer != nullptr) {
            out.append(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
            FreeContextBuffer(token.pvBuffer);
        }
        if (!haveContext_ && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK)) {
            haveContext_ = true;
            return false;
        }
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            return false;
        }
        if (status == SEC_I_INCOMPLETE_CREDENTIALS && !(requestFlags_ & ISC_REQ_USE_SUPPLIED_CREDS)) {
            // The server asks for a client certificate: go on without one, once.
            requestFlags_ |= ISC_REQ_USE_SUPPLIED_CREDS;
            return true;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
            state_ = State::Failed;
            return false;
        }
        // What the round did not use is the start of the next message.
        const std::size_t unused = in[1].BufferType == SECBUFFER_EXTRA ? in[1].cbBuffer : 0;
        const std::size_t used = pending_.size() - std::min<std::size_t>(unused, pending_.size());
        pending_.erase(0, used);
        if (status == SEC_I_CONTINUE_NEEDED) {
            return used > 0 && !pending_.empty(); // a round that took nothing waits for more
        }
        renegotiating_ = false;
        state_ = Checked();
        return state_ == State::Open && !pending_.empty();
    }

    // Open when the protocol is recent enough whatever the system agreed to, the record sizes are
    // known and the certificate holds for the host; Refused when only the certificate fails, which
    // a caller tells apart from a handshake that failed.
    State Checked() {
        SecPkgContext_ConnectionInfo connection{};
        if (QueryContextAttributesA(&context_, SECPKG_ATTR_CONNECTION_INFO, &connection) != SEC_E_OK ||
            (connection.dwProtocol & kOlderProtocols) != 0 ||
            QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK) {
            return State::Failed;
        }
        PCCERT_CONTEXT certificate = nullptr;
        if (QueryContextAttributesA(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
            certificate == nullptr) {
            fault_ = CertificateFault::Other;
            return State::Refused;
        }
        fault_ = ServerCertificateFault(certificate, host_);
        CertFreeCertificateContext(certificate);
        return fault_ == CertificateFault::None ? State::Open : State::Refused;
    }

    // Opens the next whole record in what has arrived. True when more may follow at once.
    bool Unseal(std::string& plain) {
        if (pending_.empty()) {
            return false;
        }
        SecBuffer buffers[4] = {Buffer(SECBUFFER_DATA, pending_.data(), pending_.size()), Buffer(SECBUFFER_EMPTY),
                                Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY)};
        SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = DecryptMessage(&context_, &message, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            return false;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED) {
            state_ = State::Failed;
            return false;
        }
        // The buffers point into `pending_`, which is replaced only once both have been copied.
        std::string rest;
        for (const SecBuffer& buffer : buffers) {
            if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
                plain.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
            } else if (buffer.BufferType == SECBUFFER_EXTRA && buffer.cbBuffer > 0) {
                rest.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
            }
        }
        pending_ = std::move(rest);
        if (status == SEC_I_CONTEXT_EXPIRED) {
            state_ = State::Closed;
            return false;
        }
        if (status == SEC_I_RENEGOTIATE) {
            // The server has handshake messages to give after the handshake (TLS 1.3 sends its
            // session tickets so): they go back through the handshake, which checks again.
            state_ = State::Handshaking;
            renegotiating_ = true;
            return true;
        }
        return !pending_.empty();
    }

    std::string host_;
    CredHandle credentials_{};
    CtxtHandle context_{};
    bool haveCredentials_ = false;
    bool haveContext_ = false;
    bool renegotiating_ = false;
    ULONG requestFlags_ = kRequestFlags;
    State state_ = State::Handshaking;
    CertificateFault fault_ = CertificateFault::None;
    SecPkgContext_StreamSizes sizes_{};
    std::string pending_; // arrived from the server and not yet used
};

Win32TlsChannel::Win32TlsChannel(std::string host) : context_(std::make_unique<Context>(std::move(host))) {}

Win32TlsChannel::~Win32TlsChannel() = default;

std::string Win32TlsChannel::Begin() {
    return context_->Begin();
}

std::string Win32TlsChannel::Take(std::string_view received, std::string& plain) {
    return context_->Take(received, plain);
}

std::string Win32TlsChannel::Seal(std::string_view plain) {
    return context_->Seal(plain);
}

Win32TlsChannel::State Win32TlsChannel::Now() const {
    return context_->Now();
}

platform::CertificateFault Win32TlsChannel::Fault() const {
    return context_->Fault();
}

} // namespace quorvik::win32
