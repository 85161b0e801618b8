#include "vx.hpp"

#include "select/names.hpp"

#include "font_entry.hpp"

namespace vx::select {

namespace {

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

}  // namespace vx::select
