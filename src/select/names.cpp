#include "vx.hpp"

#include "select/names.hpp"

#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"

#include <strings.h>

namespace vx::select {

namespace {

constexpr bool is_lower(unsigned char c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_upper(unsigned char c) noexcept { return c >= 'A' && c <= 'Z'; }

// The bit that ASCII case flips, for letters only: (c | case_bit(n)) equals
// (n | case_bit(n)) exactly when c is n without regard to ASCII case.
constexpr unsigned char case_bit(unsigned char n) noexcept {
  return (is_lower(n) || is_upper(n)) ? 0x20 : 0x00;
}

constexpr bool same_letter(unsigned char c, unsigned char n) noexcept {
  const unsigned char bit = case_bit(n);
  return static_cast<unsigned char>(c | bit) == static_cast<unsigned char>(n | bit);
}

}  // namespace

bool contains_ignore_case(const char* haystack, const char* needle) noexcept {
  const auto* h = reinterpret_cast<const unsigned char*>(haystack);
  const auto* n = reinterpret_cast<const unsigned char*>(needle);
  if (*n == 0) return true;
  // Most positions fail on the first byte: test it with the bit folded once.
  const unsigned char bit = case_bit(n[0]);
  const unsigned char first = static_cast<unsigned char>(n[0] | bit);
  for (; *h != 0; ++h) {
    if (static_cast<unsigned char>(*h | bit) != first) continue;
    std::size_t i = 1;
    while (n[i] != 0 && h[i] != 0 && same_letter(h[i], n[i])) ++i;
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
      {"BOLD", kStyleBold},     {"HEAVY", kStyleHeavy},     {"BLACK", kStyleBlack},
      {"LIGHT", kStyleLight},   {"THIN", kStyleThin},       {"HAIRLINE", kStyleHairline},
      {"ITALIC", kStyleItalic}, {"OBLIQUE", kStyleOblique},
  };
  std::uint8_t keys = 0;
  for (const auto& k : kKeywords)
    if (contains_ignore_case(style, k.keyword)) keys |= k.bit;
  return keys;
}

namespace {

using namespace catalogue;

constexpr GenericGroup kGroups[] = {
    {"monospace", {"MONOSPACE"}, "Courier", nullptr, true, true},
    {"sans", {"SWISS", "HELV", "SANS-SERIF", "SANS"}, "Helvetica", nullptr, true, true},
    // Some installations name the face with a trailing blank.
    {"serif",
     {"SERIF", "TMS RMN", "Times New Roman"},
     "Times New Roman",
     "Times New Roman ",
     true,
     true},
    {"symbol", {"OPENSYMBOL"}, "Symbol Set", nullptr, true, false},
    {"dingbats", {"ZAPFDINGBATS", "ZAPF DINGBATS"}, "DejaVu Sans", nullptr, true, false},
};

constexpr std::uint8_t kBoldKeys = kStyleBold | kStyleHeavy | kStyleBlack;
constexpr std::uint8_t kLightKeys = kStyleLight | kStyleThin | kStyleHairline;
constexpr std::uint8_t kSlantKeys = kStyleItalic | kStyleOblique;

}  // namespace

const GenericGroup* generic_group_of(const char* family, GroupUse use) noexcept {
  if (family == nullptr) return nullptr;
  for (const auto& g : kGroups) {
    if (!(use == GroupUse::kMatch ? g.by_match : g.by_list)) continue;
    for (const char* name : g.names)
      if (name != nullptr && equal_ignore_case(family, name)) return &g;
  }
  return nullptr;
}

bool is_substitute(const GenericGroup& group, const char* entry_family) noexcept {
  return equal_ignore_case(entry_family, group.substitute) ||
         (group.alternative != nullptr && equal_ignore_case(entry_family, group.alternative));
}

bool banded_weight_agrees(WeightBand band, std::uint8_t style_keys) noexcept {
  switch (band) {
    case WeightBand::kBold: return (style_keys & kBoldKeys) != 0;
    case WeightBand::kLight: return (style_keys & kLightKeys) != 0;
    case WeightBand::kRegular: break;
  }
  return (style_keys & (kBoldKeys | kLightKeys)) == 0;
}

bool bold_weight_agrees(std::int32_t weight, std::uint8_t style_keys) noexcept {
  return ((style_keys & kStyleBold) != 0) == (weight >= 101);
}

bool slant_agrees(SlantRange range, std::uint8_t style_keys) noexcept {
  switch (range) {
    case SlantRange::kOblique: return (style_keys & kSlantKeys) != 0;
    case SlantRange::kItalic: return (style_keys & kStyleItalic) != 0;
    case SlantRange::kRoman: break;
  }
  return (style_keys & kSlantKeys) == 0;
}

StyleDescription describe_style(std::uint8_t style_keys) noexcept {
  const std::int32_t weight = (style_keys & kStyleBold) != 0 ? 200 : 80;
  const std::int32_t slant = (style_keys & kStyleItalic) != 0    ? 100
                             : (style_keys & kStyleOblique) != 0 ? 110
                                                                 : 0;
  return {weight, slant};
}

void default_substitute(FcPattern* p) noexcept {
  if (p == nullptr) return;
  if (p->weight == 0) p->weight = 100;
  if (p->pixelsize == 0.0) p->pixelsize = 12.5;
  if (p->size == 0.0) p->size = 12.0;
}

}  // namespace vx::select
