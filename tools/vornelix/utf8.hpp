// The tool's one UTF-8 reader and writer: the command line, the names of the
// catalogue, JSON output and the pictures all decode and encode through it.
#pragma once

#include <cstddef>
#include <string>

namespace vx::cli {

// The length of the well-formed UTF-8 character at s[0..n) and its code
// point in `cp`; 0 (and `cp` unchanged) when the bytes there are not one:
// a stray or missing continuation byte, an overlong form, a surrogate or a
// value past U+10FFFF. n must be at least 1.
std::size_t utf8_char(const unsigned char* s, std::size_t n, char32_t& cp) noexcept;

// Appends the UTF-8 form of cp; a value that is not a Unicode scalar value
// is written as U+FFFD.
void append_utf8(std::string& out, char32_t cp);

}  // namespace vx::cli
