#include "platform/posix/PosixDialupLink.h"

#include "platform/posix/PosixInterfaceView.h"

namespace quorvik::posix {

std::optional<std::string> PosixDialupLink::LocalAddress() {
    return DialupAddressOf(interfaces_.Current());
}

} // namespace quorvik::posix
