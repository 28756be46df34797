#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one text form of the crypto backend's bytes, for the key and for sealed values alike:
// URL-safe base64 without padding, which fits a settings line and a key file as it is.
namespace quorvik::crypto {

std::string EncodeBase64(std::span<const unsigned char> bytes);
// Decodes into `out` (guarded memory, for a key) and gives the number of bytes; no value unless the
// whole text is base64 of at most out.size() bytes.
std::optional<std::size_t> DecodeBase64Into(std::string_view text, std::span<unsigned char> out);
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text);

} // namespace quorvik::crypto
