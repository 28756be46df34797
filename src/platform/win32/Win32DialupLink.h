#pragma once

#include "platform/DialupLink.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quorvik::win32 {

// The connection record of the remote access service as the poll passes it: the 412-byte form
// with entry name, device type and device name, of which only dwSize (offset 0) and hrasconn
// (offset 4) are used. Kept as bytes so that the layout is exactly this one, whatever the system
// headers of the day declare.
using RasConnectionRecord = std::array<std::uint8_t, 412>;
// The PPP IP projection record: dwSize, dwError, then szIpAddress (16 bytes, zero-terminated).
using RasPppIpRecord = std::array<std::uint8_t, 24>;

constexpr std::uint32_t kRaspPppIp = 0x8021;

// The two calls of the remote access service, with the records as the system fills them.
class IWin32RasCalls {
public:
    virtual ~IWin32RasCalls() = default;
    virtual std::uint32_t EnumConnections(RasConnectionRecord& record, std::uint32_t& size, std::uint32_t& count) = 0;
    virtual std::uint32_t GetProjectionInfo(std::uint32_t connection, std::uint32_t projection, RasPppIpRecord& record,
                                            std::uint32_t& size) = 0;
};

// One poll: the one listed connection's address as dotted-quad text. Nothing when a call fails,
// when no connection is listed, or when the projection gives no address. More than one connection
// does not fit the one record, so the enumeration fails then.
std::optional<std::string> DialupAddressThrough(IWin32RasCalls& calls);

// The calls from rasapi32.dll, loaded when first needed, so that Quorvik starts where remote
// access is not installed; there a poll finds nothing.
class Win32DialupLink : public platform::IDialupLink {
public:
    Win32DialupLink();
    ~Win32DialupLink() override;
    std::optional<std::string> LocalAddress() override;

private:
    class Library;
    std::unique_ptr<Library> library_;
};

} // namespace quorvik::win32
