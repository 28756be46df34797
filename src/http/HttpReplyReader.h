#pragma once

#include "platform/HttpTransport.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// Reads an HTTP/1.0 or HTTP/1.1 reply from the bytes of the connection as they arrive, for a
// transport that speaks to the socket itself. The reply is the status line ("HTTP/", a version,
// blanks and a three-digit code; interim 1xx replies are passed over), header lines up to the first
// empty line (lines end in LF or CR LF), and the body up to the close, to the Content-Length, to
// the last chunk of a chunked body (decoded), or to the cap.
// A first line that does not begin with "HTTP/" is a status line all the same when its second
// field is a number of up to three digits ("XYZ 404 Nope"); any other answer that does not begin
// like an HTTP reply is not HTTP, and kept whole as its body; one that begins so but holds no
// code is not HTTP either, with no body. A header longer than kMaxHeaderBytes, an interim reply
// followed by anything but HTTP, a chunk that cannot be read, or a connection that ends inside the
// header, short of the Content-Length or before the last chunk, makes the reply a failure.
class HttpReplyReader {
public:
    static constexpr std::size_t kMaxHeaderBytes = 100 * 1024;

    explicit HttpReplyReader(std::size_t maxBodyBytes);

    // Takes the next bytes of the connection. True once the reply is complete (its body is
    // whole or capped, or it can no longer be read): then nothing more needs to be read.
    bool Take(std::string_view bytes);

    // The reply as the bytes so far make it, the connection having ended here. `elapsed` is left
    // for the transport to fill.
    platform::HttpReply Reply() const;

private:
    enum class Stage { StatusLine, Header, Body, Raw, NoCode, Broken };

    bool LooksLikeHttp(std::string_view next) const;
    void TakeRaw();
    void TakeLine(std::string_view line);
    void TakeStatusLine(std::string_view line);
    void TakeHeaderLine(std::string_view line);
    void TakeBody(std::string_view bytes);
    // Takes what it can of a chunked body and gives the bytes it took.
    std::size_t TakeChunked(std::string_view bytes);
    void TakeChunkLine(std::string_view line);
    void EndHeader();

    std::size_t maxBodyBytes_;
    Stage stage_ = Stage::StatusLine;
    bool complete_ = false;
    bool afterInterim_ = false;
    std::string line_;            // the header line being read
    std::size_t headerBytes_ = 0; // of the reply being read
    int status_ = 0;
    bool hasLocation_ = false;
    std::string location_;
    std::string retryAfter_;
    std::string date_;
    bool hasLength_ = false;
    std::size_t length_ = 0;
    bool chunked_ = false;
    enum class Chunk { Size, Data, DataEnd, Trailer, Done };
    Chunk chunk_ = Chunk::Size;
    std::size_t chunkLeft_ = 0; // of the chunk's data
    std::string body_;
};

// An answer that a transport could not read as HTTP, read again by the reader's rules (libcurl
// takes everything after a first line that does not begin with "HTTP/" for an HTTP/0.9 body): the
// reply when its first line gives a status, none when it is no HTTP reply by these rules either.
std::optional<platform::HttpReply> ReplyOfRawAnswer(std::string_view raw, std::size_t maxBodyBytes);

} // namespace quorvik
