// Name tests of selection: the generic family groups, and the reading of
// weight and slant from a style name's keywords (vx::style_keys_of).
#pragma once

#include "vx.hpp"

#include <cstdint>

namespace vx::select {

// ---- Generic family groups -------------------------------------------------

// Which operation asks: the symbol and dingbats groups are generic only to
// the best match; a listing treats their names as ordinary families.
enum class GroupUse : std::uint8_t { kMatch, kList };

// A generic family name and the installed family that stands in for it.
struct GenericGroup {
  const char* name;         // short label: "monospace", "sans", ...
  const char* names[4];     // recognised request names, null-padded
  const char* substitute;   // installed family looked for in its place
  const char* alternative;  // a second accepted spelling, or null
  bool by_match;            // recognised by the best match
  bool by_list;             // recognised by the listing
};

// The group whose names include `family` by case-insensitive equality (never
// containment), among the groups that `use` recognises; null when none does
// or family is null. Borrowed from a static table.
[[nodiscard]] const GenericGroup* generic_group_of(const char* family, GroupUse use) noexcept;

// Whether an entry's family is the group's substitute (or its alternative),
// by case-insensitive equality.
[[nodiscard]] bool is_substitute(const GenericGroup& group, const char* entry_family) noexcept;

// ---- Weight and slant ------------------------------------------------------

enum class WeightBand : std::uint8_t { kLight, kRegular, kBold };
enum class SlantRange : std::uint8_t { kRoman, kItalic, kOblique };

// light: 74 or less; regular: 75 to 100; bold: 101 or more.
[[nodiscard]] constexpr WeightBand weight_band_of(std::int32_t weight) noexcept {
  return weight <= 74    ? WeightBand::kLight
         : weight <= 100 ? WeightBand::kRegular
                         : WeightBand::kBold;
}
// roman: 0 or less; italic: 1 to 100; oblique: 101 or more.
[[nodiscard]] constexpr SlantRange slant_range_of(std::int32_t slant) noexcept {
  return slant <= 0     ? SlantRange::kRoman
         : slant <= 100 ? SlantRange::kItalic
                        : SlantRange::kOblique;
}

// The tests take a style's StyleKey bits (style_keys_of), so a request costs
// no text search of the style.

// Banded test: bold wants BOLD, HEAVY or BLACK; light wants LIGHT, THIN or
// HAIRLINE; regular wants none of the six.
[[nodiscard]] bool banded_weight_agrees(WeightBand band, std::uint8_t style_keys) noexcept;
// Bold-only test: a weight of 101 or more wants BOLD, any other weight wants
// no BOLD; the other weight keywords play no part.
[[nodiscard]] bool bold_weight_agrees(std::int32_t weight, std::uint8_t style_keys) noexcept;
// roman wants neither ITALIC nor OBLIQUE; italic wants ITALIC; oblique
// accepts ITALIC or OBLIQUE.
[[nodiscard]] bool slant_agrees(SlantRange range, std::uint8_t style_keys) noexcept;

// The weight and slant that a style name describes: weight 200 with BOLD,
// else 80; slant 100 with ITALIC, else 110 with OBLIQUE, else 0.
struct StyleDescription {
  std::int32_t weight;
  std::int32_t slant;
};
[[nodiscard]] StyleDescription describe_style(std::uint8_t style_keys) noexcept;

}  // namespace vx::select
