/*
 * Turns the bytes of a connection into a reply through a state machine that can be fed in pieces
 * split at any point. Take hands the bytes to the current stage: lines gather in line_ until their
 * LF and go to TakeLine, while body bytes go to TakeBody, straight or by way of TakeChunked.
 * Stage, body and complete_ carry over between calls and are not reset at the end, so one reader
 * serves one reply. Reply changes nothing and judges the state as if the connection had closed at
 * that moment, so it belongs after the last Take.
 */
#include "http/HttpReplyReader.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace quorvik {

namespace {

constexpr std::string_view kProtocol = "HTTP/";
// A first line that does not begin with "HTTP/" is read as a status line only up to this length;
// past it the answer is taken whole, as one that is not HTTP.
constexpr std::size_t kMaxOtherStatusLineBytes = 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Gives a view into the caller's text, not a copy, so that text must outlive the result.
std::string_view Trimmed(std::string_view text) {
    const auto blankOrEnd = [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; };
    while (!text.empty() && blankOrEnd(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blankOrEnd(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "HTTP/1.0 200 OK" gives 200; no value without a version and a three-digit code after blanks.
std::optional<int> StatusOf(std::string_view line) {
    // Needs a line that holds all of "HTTP/". TakeStatusLine sees to that: its line still has its
    // LF when tested, so a shorter one such as "HTTP" fails BeginsLikeHttp.
    line.remove_prefix(kProtocol.size());
    std::size_t at = 0;
    while (at < line.size() && (ascii::IsDigit(line[at]) || line[at] == '.')) {
        ++at;
    }
    if (at == 0 || at >= line.size() || !IsBlank(line[at])) {
        return std::nullopt;
    }
    while (at < line.size() && IsBlank(line[at])) {
        ++at;
    }
    if (line.size() - at < 3 || !ascii::IsDigit(line[at]) || !ascii::IsDigit(line[at + 1]) ||
        !ascii::IsDigit(line[at + 2])) {
        return std::nullopt;
    }
    // A fourth digit spoils the code, other bytes do not: "HTTP/1.1 2000" gives nothing, "HTTP/1.1
    // 200OK" gives 200.
    if (line.size() - at > 3 && ascii::IsDigit(line[at + 3])) {
        return std::nullopt;
    }
    return (line[at] - '0') * 100 + (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
}

// The protocol is the text and the start is the prefix, not the other way round: "HT" or an empty
// start passes too, so a first line cut off by the end of a read is not judged too early.
bool BeginsLikeHttp(std::string_view start) {
    return ascii::StartsWithIgnoringCase(kProtocol, start.substr(0, kProtocol.size()));
}

// A first line that names no HTTP version still gives a status when its second field, the fields
// being separated by blanks, is a number of up to three digits ("XYZ 404 Nope" gives 404).
std::optional<int> StatusOfOtherLine(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && !IsBlank(line[at])) {
        ++at;
    }
    while (at < line.size() && IsBlank(line[at])) {
        ++at;
    }
    int status = 0;
    std::size_t digits = 0;
    for (; at < line.size() && !IsBlank(line[at]); ++at, ++digits) {
        // The count is tested before the digit is added, so a fourth digit refuses the field and
        // status stays at 999 or below.
        if (!ascii::IsDigit(line[at]) || digits == 3) {
            return std::nullopt;
        }
        status = status * 10 + (line[at] - '0');
    }
    return digits == 0 ? std::nullopt : std::optional<int>(status);
}

// Decimal digits alone, blanks around them allowed; no value for anything else or for a number
// that does not fit.
std::optional<std::size_t> LengthOf(std::string_view text) {
    text = Trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (char c : text) {
        if (!ascii::IsDigit(c)) {
            return std::nullopt;
        }
        const auto digit = static_cast<std::size_t>(c - '0');
        // Tests before multiplying, since size_t would wrap silently. With 64 bits the largest
        // value is 18446744073709551615: after 1844674407370955161 a digit 5 still fits, a 6 is
        // refused.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

HttpReplyReader::HttpReplyReader(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

// Each pass consumes bytes, changes the stage or completes the reply, so the loop ends. Bytes left
// over once complete_ is set are dropped.
bool HttpReplyReader::Take(std::string_view bytes) {
    while (!bytes.empty() && !complete_) {
        switch (stage_) {
        case Stage::StatusLine:
        case Stage::Header: {
            const bool otherFirstLine = stage_ == Stage::StatusLine && !LooksLikeHttp(bytes);
            if (otherFirstLine && afterInterim_) {
                // An interim reply promised an HTTP reply to follow.
                stage_ = Stage::Broken;
                complete_ = true;
                return true;
            }
            if (otherFirstLine && line_.size() >= kMaxOtherStatusLineBytes) {
                // No bytes are consumed here: the gathered line becomes the start of the body, and
                // the next pass hands the same bytes to the Raw stage, unless the cap is already
                // reached. A 1500-byte first line without LF thus goes in as 1024 and then 476
                // bytes.
                TakeRaw();
                continue;
            }
            const std::size_t end = bytes.find('\n');
            std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
            if (otherFirstLine) {
                taken = std::min(taken, kMaxOtherStatusLineBytes - line_.size());
            }
            // Counted before the append, so line_ cannot outgrow the limit. The count runs over
            // all lines of the reply, not over each one.
            headerBytes_ += taken;
            if (headerBytes_ > kMaxHeaderBytes) {
                stage_ = Stage::Broken;
                complete_ = true;
                return true;
            }
            line_.append(bytes.substr(0, taken));
            bytes.remove_prefix(taken);
            if (line_.ends_with('\n')) {
                // line_ must be empty before TakeLine runs, because TakeStatusLine may put the
                // line back there for TakeRaw; clearing it afterwards would be too late.
                std::string line = std::move(line_);
                line_.clear();
                TakeLine(line);
            }
            break;
        }
        case Stage::Body:
            if (chunked_) {
                // At least one byte is taken each time: the Data state is entered only with a size
                // above zero and left as soon as nothing remains of it.
                bytes.remove_prefix(TakeChunked(bytes));
                break;
            }
            [[fallthrough]];
        case Stage::Raw:
            TakeBody(bytes);
            bytes = {};
            break;
        case Stage::NoCode:
        case Stage::Broken:
            complete_ = true;
            break;
        }
    }
    return complete_;
}

// Joins the kept bytes with just enough of the next ones to compare, and stores nothing: "HT" kept
// and "TP/1.1 200" arriving are compared as "HTTP/".
bool HttpReplyReader::LooksLikeHttp(std::string_view next) const {
    if (line_.size() >= kProtocol.size()) {
        return BeginsLikeHttp(line_);
    }
    return BeginsLikeHttp(line_ + std::string(next.substr(0, kProtocol.size() - line_.size())));
}

void HttpReplyReader::TakeRaw() {
    stage_ = Stage::Raw;
    // The exchanged string is a temporary that lives until TakeBody returns, so the view of it
    // stays valid while line_ is already empty.
    TakeBody(std::exchange(line_, std::string()));
}

void HttpReplyReader::TakeLine(std::string_view line) {
    if (stage_ == Stage::StatusLine) {
        TakeStatusLine(line);
    } else {
        TakeHeaderLine(line);
    }
}

void HttpReplyReader::TakeStatusLine(std::string_view line) {
    if (!BeginsLikeHttp(line)) {
        if (const std::optional<int> status = StatusOfOtherLine(Trimmed(line))) {
            status_ = *status;
            stage_ = Stage::Header;
        } else {
            // The untrimmed line goes back, LF included, so that the body holds the answer byte
            // for byte.
            line_ = std::string(line);
            TakeRaw();
        }
        return;
    }
    const std::optional<int> status = StatusOf(Trimmed(line));
    if (!status) {
        stage_ = Stage::NoCode;
        complete_ = true;
        return;
    }
    status_ = *status;
    stage_ = Stage::Header;
}

void HttpReplyReader::TakeHeaderLine(std::string_view line) {
    const std::string_view content = Trimmed(line);
    // Only a bare line end closes the header. A line of blanks trims to nothing as well, but is
    // passed over like an unknown header.
    if (content.empty() && (line == "\n" || line == "\r\n")) {
        EndHeader();
        return;
    }
    // The number given to substr in each branch is the length of the name with its colon, so the
    // two must change together. When a header is repeated, the later value replaces the earlier
    // one.
    if (ascii::StartsWithIgnoringCase(line, "location:")) {
        hasLocation_ = true;
        location_ = std::string(Trimmed(line.substr(9)));
    } else if (ascii::StartsWithIgnoringCase(line, "retry-after:")) {
        retryAfter_ = std::string(Trimmed(line.substr(12)));
    } else if (ascii::StartsWithIgnoringCase(line, "date:")) {
        date_ = std::string(Trimmed(line.substr(5)));
    } else if (ascii::StartsWithIgnoringCase(line, "transfer-encoding:")) {
        // A chunked body comes in pieces, each after its length; its end needs no close.
        chunked_ = ascii::EqualIgnoringCase(Trimmed(line.substr(18)), "chunked");
    } else if (ascii::StartsWithIgnoringCase(line, "content-length:")) {
        // A length that cannot be read changes nothing: an earlier one still counts, and without
        // any the body runs to the close.
        if (const std::optional<std::size_t> length = LengthOf(line.substr(15))) {
            hasLength_ = true;
            length_ = *length;
        }
    }
}

void HttpReplyReader::EndHeader() {
    if (status_ >= 100 && status_ < 200) {
        // An interim reply: the real one follows on the same connection.
        status_ = 0;
        hasLocation_ = false;
        location_.clear();
        retryAfter_.clear();
        date_.clear();
        hasLength_ = false;
        chunked_ = false;
        // The reply that follows gets the full header limit again. Everything the interim header
        // set is cleared with it, so a Location sent with a 103 does not show up in the 200 after
        // it.
        headerBytes_ = 0;
        afterInterim_ = true;
        stage_ = Stage::StatusLine;
        return;
    }
    stage_ = Stage::Body;
    // The chunks' lengths say where the body ends; a Content-Length beside them does not count.
    hasLength_ = hasLength_ && !chunked_;
    // No body byte is needed in these cases. Without this, Take would go on asking for bytes on a
    // connection that may stay open and silent.
    if ((hasLength_ && length_ == 0) || maxBodyBytes_ == 0) {
        complete_ = true;
    }
}

void HttpReplyReader::TakeBody(std::string_view bytes) {
    // Cannot wrap below zero, since the append further down never takes body_ past the cap.
    std::size_t room = maxBodyBytes_ - body_.size();
    if (stage_ == Stage::Body && hasLength_) {
        // With a cap of 1000, a length of 10 and 4 bytes held, room is the smaller of 996 and 6;
        // of 8 new bytes 6 are kept and the reply is complete.
        room = std::min(room, length_ - std::min(length_, body_.size()));
    }
    body_.append(bytes.substr(0, std::min(room, bytes.size())));
    if (body_.size() >= maxBodyBytes_ || (stage_ == Stage::Body && hasLength_ && body_.size() >= length_)) {
        complete_ = true;
    }
}

// Handles one step per call, either a run of data or one line, and Take calls again with the rest.
// "5\r\nhello\r\n0\r\n\r\n" passes through Size, Data, DataEnd, Size, Trailer and Done.
std::size_t HttpReplyReader::TakeChunked(std::string_view bytes) {
    if (chunk_ == Chunk::Data) {
        // A chunk may span several reads: of a 5-byte chunk, 3 bytes now leave chunkLeft_ at 2 for
        // the next call.
        const std::size_t taken = std::min(chunkLeft_, bytes.size());
        TakeBody(bytes.substr(0, taken));
        chunkLeft_ -= taken;
        if (chunkLeft_ == 0) {
            chunk_ = Chunk::DataEnd;
        }
        return taken;
    }
    // The size line, the line end after the data, and the trailer are lines; they count against
    // the header's limit so that an endless line cannot grow without bound.
    const std::size_t end = bytes.find('\n');
    const std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    headerBytes_ += taken;
    if (headerBytes_ > kMaxHeaderBytes) {
        stage_ = Stage::Broken;
        complete_ = true;
        return taken;
    }
    line_.append(bytes.substr(0, taken));
    if (end != std::string_view::npos) {
        const std::string line = std::exchange(line_, std::string());
        TakeChunkLine(line);
    }
    return taken;
}

void HttpReplyReader::TakeChunkLine(std::string_view line) {
    const std::string_view content = Trimmed(line);
    switch (chunk_) {
    case Chunk::Size: {
        // Hexadecimal digits, then perhaps ";" and extensions, which are not read.
        const std::string_view digits = Trimmed(content.substr(0, content.find(';')));
        std::size_t size = 0;
        // Eight digits give at most FFFFFFFF, which fits even a 32-bit size_t, so the sum below
        // needs no overflow test.
        bool usable = !digits.empty() && digits.size() <= 8;
        for (const char c : digits) {
            usable = usable && ascii::IsHexDigit(c);
            if (usable) {
                // Setting bit 0x20 turns "A" to "F" into lower case: "1A" gives 1, then 1 * 16 +
                // 10 = 26.
                size = size * 16 + static_cast<std::size_t>(ascii::IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
            }
        }
        if (!usable) {
            stage_ = Stage::Broken;
            complete_ = true;
            return;
        }
        chunkLeft_ = size;
        chunk_ = size == 0 ? Chunk::Trailer : Chunk::Data;
        return;
    }
    case Chunk::DataEnd:
        // Anything but a line end here means the announced size and the data disagree, so where
        // the next chunk starts is unknown.
        if (!content.empty()) {
            stage_ = Stage::Broken;
            complete_ = true;
            return;
        }
        chunk_ = Chunk::Size;
        return;
    // Trailer lines are dropped without passing through TakeHeaderLine, so they cannot alter the
    // fields read from the header.
    case Chunk::Trailer:
        if (content.empty()) {
            chunk_ = Chunk::Done;
            complete_ = true;
        }
        return;
    case Chunk::Data:
    case Chunk::Done:
        return;
    }
}

platform::HttpReply HttpReplyReader::Reply() const {
    using Result = platform::HttpTransportResult;
    platform::HttpReply reply;
    switch (stage_) {
    case Stage::Raw:
        reply.result = Result::NotHttp;
        reply.body = body_;
        return reply;
    case Stage::NoCode:
        reply.result = Result::NotHttp;
        return reply;
    case Stage::StatusLine:
        // line_ is tested for content first because BeginsLikeHttp accepts an empty text; a
        // connection that closed without a byte is a failure, not an answer.
        if (!line_.empty() && !BeginsLikeHttp(line_)) {
            // A first line that never ended: an answer that is not HTTP, kept whole.
            reply.result = Result::NotHttp;
            reply.body = line_.substr(0, maxBodyBytes_);
            return reply;
        }
        // Nothing at all, or a connection that ended inside a header.
        reply.result = Result::Failed;
        return reply;
    case Stage::Header:
    case Stage::Broken:
        reply.result = Result::Failed;
        return reply;
    case Stage::Body:
        break;
    }
    // A body stopped at the cap is a good reply although it is shorter than announced: cap 100 and
    // length 500 give Replied with 100 bytes. With 7 of 10 bytes and no cap reached it is Failed.
    const bool capped = body_.size() >= maxBodyBytes_;
    const bool chunksCut = chunked_ && chunk_ != Chunk::Done;
    if (((hasLength_ && body_.size() < length_) || chunksCut) && !capped) {
        reply.result = Result::Failed; // cut short
        return reply;
    }
    reply.result = Result::Replied;
    reply.status = status_;
    reply.hasLocation = hasLocation_;
    reply.location = location_;
    reply.retryAfter = retryAfter_;
    reply.date = date_;
    reply.body = body_;
    return reply;
}

// The reply returned may itself be Failed: "XYZ 404 Nope" with its LF but no empty line after it
// ends inside the header. Callers have to look at result, not just at whether there is a value.
std::optional<platform::HttpReply> ReplyOfRawAnswer(std::string_view raw, std::size_t maxBodyBytes) {
    HttpReplyReader reader(maxBodyBytes);
    reader.Take(raw);
    platform::HttpReply reply = reader.Reply();
    if (raw.empty() || reply.result == platform::HttpTransportResult::NotHttp) {
        return std::nullopt;
    }
    return reply;
}

} // namespace quorvik
