#include "platform/win32/Win32TrayFileVersion.h"

#include <windows.h>

#include <vector>

namespace quorvik::win32 {

namespace {

// Marks a fixed file information block as one.
constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

std::optional<platform::FixedFileVersion> ReadFileVersion(const std::string& fileName) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<std::byte> block(size);
    if (!GetFileVersionInfoA(fileName.c_str(), 0, size, block.data())) {
        return std::nullopt;
    }
    void* found = nullptr;
    UINT length = 0;
    char root[] = "\\";
    if (!VerQueryValueA(block.data(), root, &found, &length) || !found || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(found);
    if (info->dwSignature != kFixedFileInfoSignature) {
        return std::nullopt;
    }
    return platform::FixedFileVersion{info->dwFileVersionMS, info->dwFileVersionLS};
}

} // namespace

std::optional<platform::FixedFileVersion> Win32TrayFileVersion::FileVersion(const std::string& fileName) {
    HMODULE loaded = GetModuleHandleA(fileName.c_str());
    if (!loaded) {
        // A file on disk may be replaced at any time: read afresh.
        return ReadFileVersion(fileName);
    }
    const auto key = std::make_pair(loaded, fileName);
    const auto known = loaded_.find(key);
    if (known != loaded_.end()) {
        return known->second;
    }
    return loaded_.emplace(key, ReadFileVersion(fileName)).first->second;
}

} // namespace quorvik::win32
