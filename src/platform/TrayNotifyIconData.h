#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quorvik::platform {

// The notification-area record exactly as the Windows shell reads it: little-endian, 32-bit
// handles and integers, zero-terminated byte strings. Keeping the layout byte-exact means the
// same record can be handed to the shell call itself wherever that call exists.
struct NOTIFYICONDATAA {
    std::uint32_t cbSize;
    std::uint32_t hWnd;
    std::uint32_t uID;
    std::uint32_t uFlags;
    std::uint32_t uCallbackMessage;
    std::uint32_t hIcon;
    char szTip[128];
    std::uint32_t dwState;
    std::uint32_t dwStateMask;
    char szInfo[256];
    std::uint32_t uTimeout;
    char szInfoTitle[64];
    std::uint32_t dwInfoFlags;
};

static_assert(std::endian::native == std::endian::little, "the shell record is little-endian");
static_assert(offsetof(NOTIFYICONDATAA, cbSize) == 0);
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == 4);
static_assert(offsetof(NOTIFYICONDATAA, uID) == 8);
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == 12);
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == 16);
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == 20);
static_assert(offsetof(NOTIFYICONDATAA, szTip) == 24);
static_assert(offsetof(NOTIFYICONDATAA, dwState) == 152);
static_assert(offsetof(NOTIFYICONDATAA, dwStateMask) == 156);
static_assert(offsetof(NOTIFYICONDATAA, szInfo) == 160);
static_assert(offsetof(NOTIFYICONDATAA, uTimeout) == 416);
static_assert(offsetof(NOTIFYICONDATAA, szInfoTitle) == 420);
static_assert(offsetof(NOTIFYICONDATAA, dwInfoFlags) == 484);
static_assert(sizeof(NOTIFYICONDATAA) == 488);

// Record sizes: the full record for shells from version 5 on, the old one (ending after the
// first 64 bytes of szTip) for older shells.
inline constexpr std::uint32_t kFullRecordSize = 488;
inline constexpr std::uint32_t kOldRecordSize = 88;
inline constexpr std::size_t kOldRecordTipSize = 64;

// uFlags: which of the record's fields the shell takes.
inline constexpr std::uint32_t kRecordMessage = 1;
inline constexpr std::uint32_t kRecordIcon = 2;
inline constexpr std::uint32_t kRecordTip = 4;
// The record carries a balloon (szInfo, szInfoTitle, uTimeout, dwInfoFlags): a full-size record only.
inline constexpr std::uint32_t kRecordInfo = 0x10;
// dwInfoFlags: the balloon's icon.
inline constexpr std::uint32_t kInfoIconInformation = 1;
inline constexpr std::uint32_t kInfoIconWarning = 2;
// How long a balloon stays, in milliseconds; the shell keeps it within its own bounds.
inline constexpr std::uint32_t kBalloonTimeout = 10000;

// The message number under which the icon's mouse callbacks reach its window.
inline constexpr std::uint32_t kTrayCallbackMessage = 45156; // 0xB064

// Mouse actions, carried in lParam of a callback message, numbered as the shell numbers them.
inline constexpr std::int32_t kMouseMove = 512;
inline constexpr std::int32_t kLeftButtonDown = 513;
inline constexpr std::int32_t kLeftButtonUp = 514;
inline constexpr std::int32_t kLeftDoubleClick = 515;
inline constexpr std::int32_t kRightButtonDown = 516;
inline constexpr std::int32_t kRightButtonUp = 517;
inline constexpr std::int32_t kRightDoubleClick = 518;
inline constexpr std::int32_t kMiddleButtonDown = 519;
inline constexpr std::int32_t kMiddleButtonUp = 520;
inline constexpr std::int32_t kMiddleDoubleClick = 521;

} // namespace quorvik::platform
