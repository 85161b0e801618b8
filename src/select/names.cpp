/*
 * Decides how requested names and styles compare with catalogue entries. A name is first looked up
 * among the generic groups, or folded once into a key that is then tested against each entry's
 * stored folded family. Style questions work on keyword bits alone: a request's weight and slant
 * are reduced to a band and a range, and the tests say whether an entry's bits agree. The group
 * table is constant and the functions keep no state between calls.
 */
#include "vx.hpp"

#include "select/names.hpp"

#include "font_entry.hpp"

namespace vx::select {

namespace {

// Order counts, since the lookup returns the first group that holds the name. Unused places in
// names are null, and the lookup skips them.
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

// Up to this many places where a name could start in a family, testing each
// costs less than a call of memchr.
constexpr std::size_t kFewPlaces = 4;

}  // namespace

std::span<const GenericGroup> generic_groups() noexcept { return kGroups; }

const GenericGroup* generic_group_of(const char* family, GroupUse use) noexcept {
  if (family == nullptr) return nullptr;
  for (const auto& g : kGroups) {
    // A group closed to this use is passed over, so "OpenSymbol" finds its group for kMatch but
    // gives null for kList.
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

// The hash reads length_, so length_ must stay declared before hash_. A name of kRoom bytes or
// more leaves text_ unset, and the tests then fall back on name_.
NameKey::NameKey(const char* name) noexcept
    : name_(name),
      length_(std::strlen(name)),
      hash_(folded_hash(name, length_)),
      folded_(length_ < kRoom) {
  if (!folded_) return;
  // Runs to length_ inclusive to copy the terminator; the strict test against kRoom leaves room
  // for it.
  for (std::size_t i = 0; i <= length_; ++i)
    text_[i] = static_cast<char>(fold_case(static_cast<unsigned char>(name[i])));
}

bool NameKey::contained_in(const FontEntry& e) const noexcept {
  // An empty name is in every family; leaving here also keeps length_ - 1 from wrapping below.
  if (length_ == 0) return true;
  if (length_ > e.family_length) return false;
  if (!folded_) return contains_ignore_case(e.family, name_);
  // A place where the name could start in the folded family is compared
  // whole only when it holds the name's first and last byte: where families
  // share a long prefix with the name, nearly every place fails on its last
  // byte. A few places are tested one by one; more are found by memchr.
  const char* const family = folded_family(e);
  // Cannot wrap, as the family is at least as long as the name. "roman" in "Times New Roman" has
  // 15 - 5 + 1 = 11 places, so memchr is used.
  const std::size_t places = e.family_length - length_ + 1;
  const char first = text_[0];
  const char last = text_[length_ - 1];
  const auto name_at = [&](const char* at) {
    return at[length_ - 1] == last && std::memcmp(at + 1, text_ + 1, length_ - 1) == 0;
  };
  if (places <= kFewPlaces) {
    for (std::size_t i = 0; i < places; ++i)
      if (family[i] == first && name_at(family + i)) return true;
    return false;
  }
  const char* at = family;
  // Bounds the starting places, not the text, so a comparison from any of them stays inside the
  // family.
  const char* const end = family + places;
  while (at < end) {
    const void* hit = std::memchr(at, first, static_cast<std::size_t>(end - at));
    if (hit == nullptr) return false;
    at = static_cast<const char*>(hit);
    if (name_at(at)) return true;
    // Moves on one byte only, because a true start may lie inside a failed one.
    ++at;
  }
  return false;
}

const char* weight_band_word(WeightBand band) noexcept {
  switch (band) {
    case WeightBand::kLight: return "light";
    case WeightBand::kRegular: return "regular";
    case WeightBand::kBold: return "bold";
  }
  return "";
}

const char* slant_range_word(SlantRange range) noexcept {
  switch (range) {
    case SlantRange::kRoman: return "roman";
    case SlantRange::kItalic: return "italic";
    case SlantRange::kOblique: return "oblique";
  }
  return "";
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
  // Unlike the banded test, a style with only HEAVY disagrees with weight 200 here.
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
  // LIGHT or HEAVY without BOLD still gives 80, which weight_band_of reads as regular.
  const std::int32_t weight = (style_keys & kStyleBold) != 0 ? 200 : 80;
  const std::int32_t slant = (style_keys & kStyleItalic) != 0    ? 100
                             : (style_keys & kStyleOblique) != 0 ? 110
                                                                 : 0;
  return {weight, slant};
}

}  // namespace vx::select
