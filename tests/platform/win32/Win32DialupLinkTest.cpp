// The dial-up link on Windows: the remote access records decoded as the system fills them, and the
// real service, which under Wine lists no connection.

#include "platform/win32/Win32DialupLink.h"

#include "address/CurrentAddress.h"
#include "address/OvInternetDetect.h"
#include "support/VirtualTimers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace quorvik::test {
namespace {

using win32::RasConnectionRecord;
using win32::RasPppIpRecord;

constexpr std::uint32_t kErrorBufferTooSmall = 603;
constexpr std::uint32_t kErrorProjectionNotComplete = 730;

// Copies the bytes instead of casting the pointer, so alignment does not matter. The result is in
// the machine's own byte order, the same in which the record builders below write.
std::uint32_t Word(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Answers as the service did on a machine with one dial-up link, from records taken there; checks
// on the way what the poll passed.
class RecordedRasCalls : public win32::IWin32RasCalls {
public:
    std::uint32_t EnumConnections(RasConnectionRecord& record, std::uint32_t& size, std::uint32_t& count) override {
        // Taken before the record is overwritten. Afterwards these bytes would hold the recorded
        // answer's size, and the test would no longer see what the caller passed.
        enumSizeField = Word(record.data());
        enumSizeVariable = size;
        // On failure the record and the count stay as the caller had them, so the caller must go
        // by the result alone.
        if (enumResult == 0) {
            record = connection;
            count = listed;
        }
        return enumResult;
    }
    std::uint32_t GetProjectionInfo(std::uint32_t handle, std::uint32_t projection, RasPppIpRecord& record,
                                    std::uint32_t& size) override {
        // Kept even when the call fails, so a test can check that the handle from the enumeration
        // was handed on unchanged.
        askedHandle = handle;
        askedProjection = projection;
        projectionSizeField = Word(record.data());
        projectionSizeVariable = size;
        if (projectionResult == 0) {
            record = ppp;
        }
        return projectionResult;
    }

    // The defaults describe one listed link with a finished negotiation. A case changes just the
    // answers it is about.
    std::uint32_t enumResult = 0;
    std::uint32_t listed = 1;
    RasConnectionRecord connection = ConnectionRecord(0x00a1b2c3);
    std::uint32_t projectionResult = 0;
    RasPppIpRecord ppp = PppRecord("10.0.0.5");

    // What the caller passed. These stay zero if the call is never made, which no expected value
    // matches.
    std::uint32_t enumSizeField = 0, enumSizeVariable = 0;
    std::uint32_t askedHandle = 0, askedProjection = 0;
    std::uint32_t projectionSizeField = 0, projectionSizeVariable = 0;

    // A connection record as RasEnumConnectionsA leaves it: size, handle, entry, device type, device.
    static RasConnectionRecord ConnectionRecord(std::uint32_t handle) {
        // Starts zeroed, so the texts copied without their terminators still end in a zero. The
        // offsets follow from the field lengths: the entry name starts at 8 and has 257 bytes, so
        // the device type starts at 265; that has 17, so the device starts at 282.
        RasConnectionRecord record{};
        const std::uint32_t size = 412;
        std::memcpy(record.data(), &size, 4);
        std::memcpy(record.data() + 4, &handle, 4);
        std::memcpy(record.data() + 8, "My ISP", 6);
        std::memcpy(record.data() + 265, "modem", 5);
        std::memcpy(record.data() + 282, "Standard 56000 bps Modem", 24);
        return record;
    }
    // A projection record as RasGetProjectionInfoA leaves it: size, error, address text.
    static RasPppIpRecord PppRecord(std::string_view address, std::uint32_t error = 0) {
        RasPppIpRecord record{};
        const std::uint32_t size = 24;
        std::memcpy(record.data(), &size, 4);
        std::memcpy(record.data() + 4, &error, 4);
        // The address field is the last 16 bytes of the 24: 4 for the size, 4 for the error, then
        // the text. The limit keeps a longer text from running past the record. A text of exactly
        // 16 characters leaves no room for a zero.
        std::memcpy(record.data() + 8, address.data(), std::min<std::size_t>(address.size(), 16));
        return record;
    }
};

// Follows one poll through both calls: each record must carry its own size in its first field, the
// separate size variable must agree with it, and the listed handle must come back in the second
// call.
TEST(Win32DialupLinkTest, PassesTheRecordsWithTheirSizesAndTheListedHandle) {
    RecordedRasCalls calls;
    EXPECT_EQ(win32::DialupAddressThrough(calls), "10.0.0.5");
    EXPECT_EQ(calls.enumSizeField, 412u);
    EXPECT_EQ(calls.enumSizeVariable, 412u);
    EXPECT_EQ(calls.askedHandle, 0x00a1b2c3u);
    EXPECT_EQ(calls.askedProjection, 0x8021u);
    EXPECT_EQ(calls.projectionSizeField, 24u);
    EXPECT_EQ(calls.projectionSizeVariable, 24u);
}

struct RecordCase {
    const char* name;
    std::uint32_t enumResult;
    std::uint32_t listed;
    std::uint32_t projectionResult;
    RasPppIpRecord ppp;
    // No value means that there is no usable address. An empty address text is expected as no
    // value too, not as an empty string.
    std::optional<std::string> expected;
};

// GoogleTest finds this by its name and signature. Without it, a failing case would be printed as
// raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32DialupRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Win32DialupRecords, GiveTheLinksAddressOrNothing) {
    const RecordCase& c = GetParam();
    RecordedRasCalls calls;
    calls.enumResult = c.enumResult;
    calls.listed = c.listed;
    calls.projectionResult = c.projectionResult;
    calls.ppp = c.ppp;
    EXPECT_EQ(win32::DialupAddressThrough(calls), c.expected);
}

// The NoLink and TwoLinksDoNotFit cases still hold a good address and a successful projection, so
// the missing result can only come from the enumeration. With two links the count of 2 is never
// handed over, because the call fails first. The names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Win32DialupRecords,
    ::testing::Values(RecordCase{"OneLink", 0, 1, 0, RecordedRasCalls::PppRecord("192.168.100.7"), "192.168.100.7"},
                      // The error field is not consulted: the address counts.
                      RecordCase{"ErrorFieldIgnored", 0, 1, 0, RecordedRasCalls::PppRecord("10.0.0.9", 733),
                                 "10.0.0.9"},
                      RecordCase{"NoLink", 0, 0, 0, RecordedRasCalls::PppRecord("10.0.0.5"), std::nullopt},
                      RecordCase{"TwoLinksDoNotFit", kErrorBufferTooSmall, 2, 0,
                                 RecordedRasCalls::PppRecord("10.0.0.5"), std::nullopt},
                      RecordCase{"NegotiationUnfinished", 0, 1, kErrorProjectionNotComplete,
                                 RecordedRasCalls::PppRecord(""), std::nullopt},
                      RecordCase{"EmptyAddress", 0, 1, 0, RecordedRasCalls::PppRecord(""), std::nullopt},
                      // Sixteen characters and no zero: the text ends with the record.
                      RecordCase{"AddressFillsItsField", 0, 1, 0, RecordedRasCalls::PppRecord("1234567890123456"),
                                 "1234567890123456"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(Win32DialupLinkTest, UnderWineNoLinkIsListedAndTheDialupAddressIsLoopback) {
    win32::Win32DialupLink link;
    EXPECT_FALSE(link.LocalAddress());
    VirtualTimers clock;
    TOvInternetDetect detector(nullptr, clock, link);
    // Moves the virtual time on by 1000 ms, so timers that are due run without a real wait.
    clock.Advance(1000);
    EXPECT_EQ(detector.IP(), "");
    EXPECT_FALSE(detector.Connected());
    // The callback's text would show up in the result if that source were used. The expected
    // loopback address shows that it was not.
    EXPECT_EQ(SelectCurrentAddress(0, detector, [] { return std::string("unused"); }), "127.0.0.1");
}

} // namespace
} // namespace quorvik::test
