// The tool's one UTF-8 reader and writer: the command line, the names of the
// catalogue, JSON output and the pictures all decode and encode through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::cli {

// The length of the well-formed UTF-8 character at s[0..n) and its code
// point in `cp`; 0 (and `cp` unchanged) when the bytes there are not one:
// a stray or missing continuation byte, an overlong form, a surrogate or a
// value past U+10FFFF. n must be at least 1.
std::size_t utf8_char(const unsigned char* s, std::size_t n, char32_t& cp) noexcept;

// Appends the UTF-8 form of cp; a value that is not a Unicode scalar value
// is written as U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// The code points of UTF-8 text. nullopt when it is not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included), with
// `bad_offset` set to the byte offset of the first byte that is not part
// of a valid character.
std::optional<std::vector<char32_t>> decode_utf8(const std::string& text, std::size_t& bad_offset);

// The code points of UTF-8 text with the byte offset of each; a malformed
// byte reads as U+FFFD, as HarfBuzz reads it.
std::vector<std::pair<std::size_t, char32_t>> decode_utf8(std::string_view s);

// "U+4E2D".
std::string code_point_name(char32_t cp);

}  // namespace vx::cli
