// Run inside a private user, mount, network and UTS namespace: gives this namespace the host name
// and the hosts and name-service files it is handed, then prints what the real resolver makes of
// the machine's own name. With "veth", an up interface with 192.0.2.10 (a documentation address,
// and a namespace of its own, so nothing is ever sent anywhere) exists beside loopback.
#include "address/LocalHostAddress.h"
#include "platform/posix/PosixHostNameAddresses.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Unavailable(const std::string& what, int error) {
    std::cout << "unavailable: " << what;
    if (error != 0) {
        std::cout << ": " << std::strerror(error);
    }
    std::cout << '\n';
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: " << argv[0] << " HOSTNAME HOSTS-FILE NSSWITCH-FILE [veth]\n";
        return 2;
    }
    const std::string hostName = argv[1];
    if (sethostname(hostName.c_str(), hostName.size()) != 0) {
        return Unavailable("sethostname", errno);
    }
    if (mount(argv[2], "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        return Unavailable("bind /etc/hosts", errno);
    }
    if (mount(argv[3], "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0) {
        return Unavailable("bind /etc/nsswitch.conf", errno);
    }
    if (argc > 4 && std::string(argv[4]) == "veth") {
        // ip's complaints go to standard error, apart from the one line the test reads.
        const int rc = std::system("ip link add q0 type veth peer name q1 && ip addr add 192.0.2.10/24 dev q0 && "
                                   "ip link set q0 up");
        if (rc != 0) {
            return Unavailable("veth pair (ip link add ... type veth)", 0);
        }
    }
    quorvik::posix::PosixHostNameAddresses host;
    std::cout << "address=[" << quorvik::GetLocalHostAddress(host) << "]\n";
    return 0;
}
