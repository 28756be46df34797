// The reading of a raw reply off the connection, for transports that speak to the socket themselves.

#include "http/HttpReplyReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvik {
namespace {

using Result = platform::HttpTransportResult;

struct ReplyCase {
    const char* name;
    std::string bytes; // everything the peer sent before it closed
    Result result;
    int status;
    std::string body;
    bool complete; // whether reading could stop before the close
    std::string location = {};
    std::string retryAfter = {};
    std::string date = {};
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpReplyReaderCases : public ::testing::TestWithParam<ReplyCase> {};

platform::HttpReply Read(const std::string& bytes, std::size_t chunk, bool& complete) {
    HttpReplyReader reader(64);
    complete = false;
    for (std::size_t at = 0; at < bytes.size() && !complete; at += chunk) {
        complete = reader.Take(std::string_view(bytes).substr(at, chunk));
    }
    return reader.Reply();
}

TEST_P(HttpReplyReaderCases, ReadsTheSameWhateverPiecesTheBytesComeIn) {
    const ReplyCase& c = GetParam();
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{100000}}) {
        bool complete = false;
        const platform::HttpReply reply = Read(c.bytes, chunk, complete);
        EXPECT_EQ(reply.result, c.result) << "pieces of " << chunk;
        EXPECT_EQ(reply.status, c.status) << "pieces of " << chunk;
        EXPECT_EQ(reply.body, c.body) << "pieces of " << chunk;
        EXPECT_EQ(reply.location, c.location) << "pieces of " << chunk;
        EXPECT_EQ(reply.hasLocation, !c.location.empty()) << "pieces of " << chunk;
        EXPECT_EQ(reply.retryAfter, c.retryAfter) << "pieces of " << chunk;
        EXPECT_EQ(reply.date, c.date) << "pieces of " << chunk;
        EXPECT_EQ(complete, c.complete) << "pieces of " << chunk;
    }
}

const std::string kLong(100, 'x');

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpReplyReaderCases,
    ::testing::Values(
        ReplyCase{"BodyToTheClose", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n1015\r\n", Result::Replied, 200,
                  "1015\r\n", false},
        ReplyCase{"BodyToItsLength", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1015 and more", Result::Replied, 200,
                  "1015", true},
        ReplyCase{"EmptyBodyByLength", "HTTP/1.0 404 Not Found\r\ncontent-length: 0\r\n\r\n", Result::Replied, 404, "",
                  true},
        ReplyCase{"LineFeedsAlone", "HTTP/1.0 401 Unauthorized\nX: y\n\nno", Result::Replied, 401, "no", false},
        ReplyCase{"NoReason", "HTTP/1.0 200\r\n\r\nok", Result::Replied, 200, "ok", false},
        ReplyCase{"LocationTrimmed", "HTTP/1.0 302 Found\r\nLOCATION:  /next?a=1 \r\n\r\n", Result::Replied, 302, "",
                  false, "/next?a=1"},
        ReplyCase{"InterimThenReal", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 401 No\r\nLocation: /x\r\n\r\nbody",
                  Result::Replied, 401, "body", false, "/x"},
        // A busy service's wait and date, of the final reply only.
        ReplyCase{"RetryAfterAndDateTrimmed",
                  "HTTP/1.1 100 Continue\r\nRetry-After: 9\r\nDate: x\r\n\r\n"
                  "HTTP/1.1 503 Busy\r\nretry-after:  120 \r\nDATE: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n",
                  Result::Replied, 503, "", false, "", "120", "Sun, 06 Nov 1994 08:49:37 GMT"},
        ReplyCase{"CappedBody", "HTTP/1.0 200 OK\r\n\r\n" + kLong, Result::Replied, 200, kLong.substr(0, 64), true},
        ReplyCase{"CappedBeforeItsLength", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + kLong, Result::Replied,
                  200, kLong.substr(0, 64), true},
        ReplyCase{"CutShortOfItsLength", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n1015", Result::Failed, 0, "",
                  false},
        ReplyCase{"CutInsideTheHeader", "HTTP/1.0 200 OK\r\nContent-Ty", Result::Failed, 0, "", false},
        ReplyCase{"CutInsideTheStatusLine", "HTTP/1.0 20", Result::Failed, 0, "", false},
        ReplyCase{"Nothing", "", Result::Failed, 0, "", false},
        ReplyCase{"NotHttpKeptWhole", "1015\r\n\r\nrest", Result::NotHttp, 0, "1015\r\n\r\nrest", false},
        ReplyCase{"NotHttpShort", "OK", Result::NotHttp, 0, "OK", false},
        // Whatever the first field says, a number as the second is the status.
        ReplyCase{"OtherFirstFieldWithAStatus", "XYZ 404 Nope\r\n\r\n1015", Result::Replied, 404, "1015", false},
        ReplyCase{"OtherFirstFieldWithALength", "ICY\t200\nContent-Length: 4\n\n1015 and more", Result::Replied, 200,
                  "1015", true},
        ReplyCase{"OtherFirstFieldCutInsideTheHeader", "XYZ 200 OK\r\nX: y", Result::Failed, 0, "", false},
        ReplyCase{"SecondFieldNotANumber", "SPAM 40x\r\n\r\n1015", Result::NotHttp, 0, "SPAM 40x\r\n\r\n1015", false},
        ReplyCase{"SecondFieldOfFourDigits", "SPAM 4040\n\n1015", Result::NotHttp, 0, "SPAM 4040\n\n1015", false},
        ReplyCase{"FirstLineThatNeverEnds", "SPAM 200 " + std::string(2000, 'x'), Result::NotHttp, 0,
                  "SPAM 200 " + std::string(55, 'x'), true},
        ReplyCase{"NoCode", "HTTP/1.0 abc\r\n\r\n1015", Result::NotHttp, 0, "", true},
        ReplyCase{"FourDigitCode", "HTTP/1.0 2000 OK\r\n\r\n", Result::NotHttp, 0, "", true},
        ReplyCase{"LowerCaseProtocol", "http/1.0 200 OK\r\n\r\n1002", Result::Replied, 200, "1002", false},
        ReplyCase{"BadLengthIgnored", "HTTP/1.0 200 OK\r\nContent-Length: ten\r\n\r\n1015", Result::Replied, 200,
                  "1015", false},
        // A chunked body is decoded and ends at its last chunk, whatever a Content-Length says.
        ReplyCase{"Chunked",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n"
                  "5;name=x\r\ngood \r\nA\r\n10.0.0.7\r\n\r\n0\r\nX-Trailer: y\r\n\r\nafter",
                  Result::Replied, 200, "good 10.0.0.7\r\n", true},
        ReplyCase{"ChunkedCapped",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n64\r\n" + kLong + "\r\n0\r\n\r\n",
                  Result::Replied, 200, kLong.substr(0, 64), true},
        ReplyCase{"ChunkedCutShort", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\ngood", Result::Failed,
                  0, "", false},
        ReplyCase{"ChunkedWithoutItsLastChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\ngood\r\n",
                  Result::Failed, 0, "", false},
        ReplyCase{"ChunkSizeNotHex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\ngood\r\n0\r\n\r\n",
                  Result::Failed, 0, "", true},
        ReplyCase{"ChunkWithoutItsLineEnd",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\ngood\r\n0\r\n\r\n", Result::Failed, 0, "",
                  true}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST(HttpReplyReader, AHeaderWithoutEndIsAFailureOnceItIsTooLong) {
    HttpReplyReader reader(64);
    ASSERT_FALSE(reader.Take("HTTP/1.0 200 OK\r\n"));
    const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    bool complete = false;
    for (int i = 0; i < 200 && !complete; ++i) {
        complete = reader.Take(line);
    }
    EXPECT_TRUE(complete);
    EXPECT_EQ(reader.Reply().result, Result::Failed);
}

} // namespace
} // namespace quorvik
