#include "vx.hpp"

#include "select/names.hpp"

#include "catalogue/state.hpp"

#include <strings.h>

namespace vx::select {

namespace {

constexpr unsigned char fold(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

bool contains_ignore_case(const char* haystack, const char* needle) noexcept {
  const auto* h = reinterpret_cast<const unsigned char*>(haystack);
  const auto* n = reinterpret_cast<const unsigned char*>(needle);
  if (*n == 0) return true;
  for (; *h != 0; ++h) {
    std::size_t i = 0;
    while (n[i] != 0 && h[i] != 0 && fold(h[i]) == fold(n[i])) ++i;
    if (n[i] == 0) return true;
    if (h[i] == 0) return false;  // the rest of the haystack is too short
  }
  return false;
}

bool equal_ignore_case(const char* a, const char* b) noexcept { return strcasecmp(a, b) == 0; }

std::uint8_t style_keys_of(const char* style) noexcept {
  using namespace catalogue;
  static constexpr struct {
    const char* keyword;
    StyleKey bit;
  } kKeywords[] = {
      {"BOLD", kStyleBold},   {"HEAVY", kStyleHeavy},       {"BLACK", kStyleBlack},
      {"LIGHT", kStyleLight}, {"THIN", kStyleThin},         {"HAIRLINE", kStyleHairline},
      {"ITALIC", kStyleItalic}, {"OBLIQUE", kStyleOblique},
  };
  std::uint8_t keys = 0;
  for (const auto& k : kKeywords)
    if (contains_ignore_case(style, k.keyword)) keys |= k.bit;
  return keys;
}

}  // namespace vx::select
