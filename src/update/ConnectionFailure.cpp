/*
 * Turns a failed request's result into words for the user, naming the reason when the server's
 * certificate was refused.
 */
#include "update/ConnectionFailure.h"

namespace quorvik {

namespace {

const char* WhyRefused(platform::CertificateFault fault) {
    using platform::CertificateFault;
    switch (fault) {
    case CertificateFault::Untrusted:
        return "not issued by an authority that this computer trusts";
    case CertificateFault::Expired:
        return "expired or not yet valid";
    case CertificateFault::OtherName:
        return "issued for another name";
    case CertificateFault::None:
    case CertificateFault::Other:
        break;
    }
    // None, Other and a value outside the enumeration end here, so the text is never null.
    return "refused by this computer's checks";
}

} // namespace

std::string ConnectionFailureWords(const HttpClientReply& reply) {
    if (reply.result != platform::HttpTransportResult::CertificateRefused) {
        return "Connection Failed";
    }
    // An Expired fault gives "Certificate Not Trusted: expired or not yet valid".
    return std::string("Certificate Not Trusted: ") + WhyRefused(reply.certificateFault);
}

} // namespace quorvik
