/*
 * Converts between UTF-8 bytes and code points. utf8_char checks and decodes one character, and
 * both decode_utf8 overloads walk their text with it: one stops at the first malformed byte, the
 * other puts U+FFFD in its place and goes on. append_utf8 does the reverse, and code_point_name
 * formats a value as text.
 */
#include "base/utf8.hpp"

#include <cstdio>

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
  // Must come before the loop, which would otherwise read past the n bytes given.
  if (len > n) return 0;
  // The lead byte E4 gives value 4; B8 and AD then add six bits each, giving 0x138 and 0x4E2D.
  for (std::size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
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

std::optional<std::vector<char32_t>> decode_utf8(const std::string& text, std::size_t& bad_offset) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = utf8_char(p + i, text.size() - i, cp);
    if (n == 0) {
      bad_offset = i;
      return std::nullopt;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::vector<std::pair<std::size_t, char32_t>> decode_utf8(std::string_view s) {
  std::vector<std::pair<std::size_t, char32_t>> out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0xFFFD;
    const std::size_t len = utf8_char(bytes + i, s.size() - i, cp);
    out.emplace_back(i, len == 0 ? 0xFFFD : cp);
    // A malformed byte moves on by one, so the cut-off pair E4 B8 yields U+FFFD at offsets 0 and
    // 1.
    i += len == 0 ? 1 : len;
  }
  return out;
}

std::string code_point_name(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace vx::cli
