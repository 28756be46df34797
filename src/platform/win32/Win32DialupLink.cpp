#include "platform/win32/Win32DialupLink.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace quorvik::win32 {

namespace {

void PutSize(std::uint8_t* record, std::uint32_t size) {
    std::memcpy(record, &size, sizeof size); // little-endian, as the system is
}

std::uint32_t ConnectionHandleOf(const RasConnectionRecord& record) {
    std::uint32_t handle = 0;
    std::memcpy(&handle, record.data() + 4, sizeof handle);
    return handle;
}

// szIpAddress: 16 bytes from offset 8, ended by a zero within them or by the record's end.
std::string AddressOf(const RasPppIpRecord& record) {
    const auto begin = record.begin() + 8;
    const auto end = std::find(begin, record.end(), std::uint8_t{0});
    return std::string(begin, end);
}

using EnumConnectionsA = DWORD(WINAPI*)(void* records, DWORD* size, DWORD* count);
using GetProjectionInfoA = DWORD(WINAPI*)(HANDLE connection, DWORD projection, void* record, DWORD* size);

} // namespace

std::optional<std::string> DialupAddressThrough(IWin32RasCalls& calls) {
    RasConnectionRecord connection{};
    PutSize(connection.data(), static_cast<std::uint32_t>(connection.size()));
    std::uint32_t size = static_cast<std::uint32_t>(connection.size());
    std::uint32_t count = 0;
    if (calls.EnumConnections(connection, size, count) != 0 || count != 1) {
        return std::nullopt;
    }
    RasPppIpRecord projection{};
    PutSize(projection.data(), static_cast<std::uint32_t>(projection.size()));
    size = static_cast<std::uint32_t>(projection.size());
    if (calls.GetProjectionInfo(ConnectionHandleOf(connection), kRaspPppIp, projection, size) != 0) {
        return std::nullopt;
    }
    std::string address = AddressOf(projection);
    if (address.empty()) {
        return std::nullopt;
    }
    return address;
}

class Win32DialupLink::Library : public IWin32RasCalls {
public:
    Library() : module_(LoadLibraryW(L"rasapi32.dll")) {
        if (module_ != nullptr) {
            enum_ = reinterpret_cast<EnumConnectionsA>(
                reinterpret_cast<void*>(GetProcAddress(module_, "RasEnumConnectionsA")));
            projection_ = reinterpret_cast<GetProjectionInfoA>(
                reinterpret_cast<void*>(GetProcAddress(module_, "RasGetProjectionInfoA")));
        }
    }
    ~Library() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Usable() const { return enum_ != nullptr && projection_ != nullptr; }

    std::uint32_t EnumConnections(RasConnectionRecord& record, std::uint32_t& size, std::uint32_t& count) override {
        DWORD systemSize = size;
        DWORD systemCount = 0;
        const DWORD result = enum_(record.data(), &systemSize, &systemCount);
        size = systemSize;
        count = systemCount;
        return result;
    }

    std::uint32_t GetProjectionInfo(std::uint32_t connection, std::uint32_t projection, RasPppIpRecord& record,
                                    std::uint32_t& size) override {
        DWORD systemSize = size;
        const DWORD result = projection_(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(connection)), projection,
                                         record.data(), &systemSize);
        size = systemSize;
        return result;
    }

private:
    HMODULE module_;
    EnumConnectionsA enum_ = nullptr;
    GetProjectionInfoA projection_ = nullptr;
};

Win32DialupLink::Win32DialupLink() = default;
Win32DialupLink::~Win32DialupLink() = default;

std::optional<std::string> Win32DialupLink::LocalAddress() {
    if (!library_) {
        library_ = std::make_unique<Library>();
    }
    if (!library_->Usable()) {
        return std::nullopt;
    }
    return DialupAddressThrough(*library_);
}

} // namespace quorvik::win32
