#include "platform/win32/Win32TrayFileVersion.h"

#include <vector>

namespace quorvik::win32 {

namespace {
// Marks a fixed file information block as one.
constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;
} // namespace

std::uint32_t Win32TrayFileVersion::GetFileVersionInfoSize(const std::string& fileName) {
    DWORD ignored = 0;
    return GetFileVersionInfoSizeA(fileName.c_str(), &ignored);
}

bool Win32TrayFileVersion::GetFileVersionInfo(const std::string& fileName, std::span<std::byte> buffer) {
    return GetFileVersionInfoA(fileName.c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data()) != FALSE;
}

std::optional<platform::FixedFileVersion> Win32TrayFileVersion::QueryFixedFileInfo(std::span<const std::byte> buffer) {
    // VerQueryValueA takes a writable block; it is handed a copy so the caller's stays as it was.
    std::vector<std::byte> block(buffer.begin(), buffer.end());
    void* found = nullptr;
    UINT length = 0;
    char root[] = "\\";
    if (block.empty() || !VerQueryValueA(block.data(), root, &found, &length) || !found ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(found);
    if (info->dwSignature != kFixedFileInfoSignature) {
        return std::nullopt;
    }
    return platform::FixedFileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

} // namespace quorvik::win32
