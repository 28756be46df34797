#include "support/TlsFront.h"

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace quorvik::test {

namespace {

const char* Name(TlsCertificate certificate) {
    switch (certificate) {
    case TlsCertificate::Trusted:
        return "trusted";
    case TlsCertificate::Expired:
        return "expired";
    case TlsCertificate::WrongName:
        return "wrong-name";
    case TlsCertificate::Untrusted:
        return "untrusted";
    case TlsCertificate::Tls10Only:
        return "tls1.0";
    case TlsCertificate::Address:
        return "address";
    case TlsCertificate::AddressAsName:
        return "address-as-name";
    }
    return "";
}

// One question to the front's control port on a connection of its own: a line out, a line back.
std::optional<std::string> Ask(int controlPort, const std::string& line) {
#if defined(_WIN32)
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return std::nullopt;
    }
    const SOCKET connection = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const auto close = [&] {
        ::closesocket(connection);
        WSACleanup();
    };
#else
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto close = [&] { ::close(connection); };
#endif
    sockaddr_in front{};
    front.sin_family = AF_INET;
    front.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    front.sin_port = htons(static_cast<unsigned short>(controlPort));
    std::string answer;
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&front), sizeof front) == 0 &&
        ::send(connection, line.data(), static_cast<int>(line.size()), 0) == static_cast<int>(line.size())) {
        char c = 0;
        while (answer.size() < 16 && ::recv(connection, &c, 1, 0) == 1 && c != '\n') {
            answer += c;
        }
    }
    close();
    if (answer.empty()) {
        return std::nullopt;
    }
    return answer;
}

} // namespace

bool TlsFrontAvailable() {
    return std::getenv("QUORVIK_TLS_FRONT") != nullptr;
}

std::optional<int> TlsFrontPort(TlsCertificate certificate, int backendPort) {
    const char* control = std::getenv("QUORVIK_TLS_FRONT");
    if (control == nullptr) {
        return std::nullopt;
    }
    const auto answer =
        Ask(std::atoi(control), std::string(Name(certificate)) + " " + std::to_string(backendPort) + "\n");
    if (!answer) {
        return std::nullopt;
    }
    return std::atoi(answer->c_str());
}

} // namespace quorvik::test
