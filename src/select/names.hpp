// Name tests of selection: the generic family groups, and the reading of
// weight and slant from a style name's keywords (vx::style_keys_of).
#pragma once

#include "vx.hpp"

#include "font_entry.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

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

// Every group, in the order they are tried.
[[nodiscard]] std::span<const GenericGroup> generic_groups() noexcept;

// Whether an entry's family is the group's substitute (or its alternative),
// by case-insensitive equality.
[[nodiscard]] bool is_substitute(const GenericGroup& group, const char* entry_family) noexcept;

// ---- Name tests against entries -------------------------------------------

// A requested name prepared once per call for the tests of every entry's
// family: its folded bytes, length and hash (font_entry.hpp). The answers are
// those of equal_ignore_case and contains_ignore_case on the entry's family;
// an entry is mostly refused by its length or hash without reading its text.
// Borrows `name`, which must outlive the key.
class NameKey {
 public:
  // Names longer than this are tested by the plain functions (no font's
  // family is that long; the key allocates nothing).
  static constexpr std::size_t kRoom = 2 * kNameSize;

  explicit NameKey(const char* name) noexcept;
  NameKey(const NameKey&) = delete;
  NameKey& operator=(const NameKey&) = delete;

  // equal_ignore_case(e.family, name).
  [[nodiscard]] bool equals(const FontEntry& e) const noexcept {
    // One test of both, so that the branch that refuses nearly every entry
    // is one the processor predicts.
    if (((e.family_length ^ length_) | (e.family_hash ^ hash_)) != 0) return false;
    return folded_ ? std::memcmp(folded_family(e), text_, length_) == 0
                   : equal_ignore_case(e.family, name_);
  }
  // contains_ignore_case(e.family, name).
  [[nodiscard]] bool contained_in(const FontEntry& e) const noexcept;

  // The folded name, its length and hash; folded_text() is null when the
  // name is longer than the key's room.
  [[nodiscard]] const char* folded_text() const noexcept { return folded_ ? text_ : nullptr; }
  [[nodiscard]] std::size_t length() const noexcept { return length_; }
  [[nodiscard]] std::uint32_t hash() const noexcept { return hash_; }

 private:
  const char* name_;
  std::size_t length_;
  std::uint32_t hash_;
  bool folded_;  // text_ holds the folded name
  char text_[kRoom];
};

// is_substitute(group, e.family), with the group's names prepared once.
class SubstituteKey {
 public:
  explicit SubstituteKey(const GenericGroup& group) noexcept
      : substitute_(group.substitute),
        alternative_(group.alternative != nullptr ? group.alternative : group.substitute) {}
  [[nodiscard]] bool matches(const FontEntry& e) const noexcept {
    return substitute_.equals(e) || alternative_.equals(e);
  }

 private:
  NameKey substitute_;
  NameKey alternative_;
};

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

// "light", "regular", "bold" and "roman", "italic", "oblique": the words
// that name a band and a range in messages.
[[nodiscard]] const char* weight_band_word(WeightBand band) noexcept;
[[nodiscard]] const char* slant_range_word(SlantRange range) noexcept;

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
