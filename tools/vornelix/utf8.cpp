/*
 * Converts between UTF-8 bytes and code points one character at a time, keeping no state; the
 * decoder refuses malformed input, while the encoder replaces an invalid value.
 */
#include "utf8.hpp"

namespace vx::cli {

std::size_t utf8_char(const unsigned char* s, std::size_t n, char32_t& cp) noexcept {
  const unsigned char c = s[0];
  if (c < 0x80) return cp = c, 1;
  std::size_t len = 0;
  char32_t min = 0, value = 0;
  if ((c & 0xE0) == 0xC0)
    len = 2, min = 0x80, value = c & 0x1F;
  else if ((c & 0xF0) == 0xE0)
    len = 3, min = 0x800, value = c & 0x0F;
  else if ((c & 0xF8) == 0xF0)
    len = 4, min = 0x10000, value = c & 0x07;
  else
    return 0;
  // Tested before the loop, so a character cut off by the end of the input is refused without
  // reading past n.
  if (len > n) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3F);
  }
  // The bytes C0 80 pass the bit tests but give 0, below the two-byte min of 0x80, so they are
  // refused.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  cp = value;
  return len;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC splits into 0x2, 0x02 and 0x2C, written as E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace vx::cli
