#include "vx.hpp"

#include "font_entry.hpp"

namespace vx {

std::uint8_t style_keys_of(const char* style) noexcept {
  static constexpr struct {
    const char* keyword;
    StyleKey bit;
  } kKeywords[] = {
      {"BOLD", kStyleBold},     {"HEAVY", kStyleHeavy},     {"BLACK", kStyleBlack},
      {"LIGHT", kStyleLight},   {"THIN", kStyleThin},       {"HAIRLINE", kStyleHairline},
      {"ITALIC", kStyleItalic}, {"OBLIQUE", kStyleOblique},
  };
  std::uint8_t keys = 0;
  for (const auto& k : kKeywords)
    if (contains_ignore_case(style, k.keyword)) keys |= k.bit;
  return keys;
}

}  // namespace vx
