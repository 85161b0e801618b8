// Name tests, generic family groups, weight and slant tests, defaults.
#include "vx.hpp"

#include "support/pattern_ptr.hpp"

#include "font_entry.hpp"
#include "pattern/pattern.hpp"
#include "select/names.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace vx::select;
using vx::contains_ignore_case;
using vx::style_keys_of;

// Null prints as a bare word and a string in quotes, so a null pointer, an empty name and a name
// spelled "null" all read differently. The results are std::string, so EXPECT_EQ on two of them
// compares text and not addresses.
std::string show(const char* s) {
  if (s == nullptr) return "null";
  std::string quoted(1, '"');
  quoted.append(s).push_back('"');
  return quoted;
}

// An empty needle is found everywhere, even in an empty haystack, while a needle longer than its
// haystack never is. In "aaab" the needle "aab" fails at its third byte when tried from offset 0
// and fits from offset 1, so the search has to restart one byte on. The two accented names differ
// only by 0x20 in their second byte, which a fold that merely sets the case bit would wrongly
// join.
TEST(ContainsIgnoreCase, AsciiFoldingOnly) {
  const struct {
    const char *haystack, *needle;
    bool found;
  } cases[] = {
      {"DejaVu Sans", "sans", true},
      {"sans", "DejaVu Sans", false},
      {"", "", true},
      {"Courier", "", true},
      {"", "a", false},
      {"Helvetica", "ETIC", true},
      {"aaab", "aab", true},  // a false start must not skip the real one
      {"Sans", "Sans Serif", false},
      {"\xC3\x89tude", "\xC3\xA9tude", false},  // no folding beyond ASCII
      {"Style 1", "STYLE 1", true},
      {"`", "@", false},  // bytes a case bit apart that are no letters
      {"x{y", "X[Y", false},
      {"\x7F", "\x5F", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.haystack) + " | " + show(c.needle));
    EXPECT_EQ(contains_ignore_case(c.haystack, c.needle), c.found);
  }
}

// Each family is looked up twice, because the use decides which groups may answer: "OPENSYMBOL"
// and both dingbats spellings name a group for a match but none for a listing. The whole name must
// be equal apart from case, so "SANS " with its trailing blank and "DejaVu Sans" give no group. A
// null family is valid input and gives none either.
TEST(GenericGroup, RecognisedByEqualityOnlyAndByUse) {
  const struct {
    const char* family;
    const char* by_match;  // group name, or null
    const char* by_list;
  } cases[] = {
      {"sans", "sans", "sans"},
      {"Sans", "sans", "sans"},
      {"SANS-SERIF", "sans", "sans"},
      {"swiss", "sans", "sans"},
      {"Helv", "sans", "sans"},
      {"Sans Serif", nullptr, nullptr},
      {"DejaVu Sans", nullptr, nullptr},
      {"Helvetica", nullptr, nullptr},
      {"SANS ", nullptr, nullptr},
      {"monospace", "monospace", "monospace"},
      {"times new roman", "serif", "serif"},
      {"Tms Rmn", "serif", "serif"},
      {"SERIF", "serif", "serif"},
      {"OPENSYMBOL", "symbol", nullptr},
      {"ZAPF DINGBATS", "dingbats", nullptr},
      {"zapfdingbats", "dingbats", nullptr},
      {"", nullptr, nullptr},
      {nullptr, nullptr, nullptr},
  };
  // A missing group becomes a null name, which show() then prints like the null in the table, so
  // one comparison covers both outcomes.
  auto name_of = [](const GenericGroup* g) { return g != nullptr ? g->name : nullptr; };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.family));
    EXPECT_EQ(show(name_of(generic_group_of(c.family, GroupUse::kMatch))), show(c.by_match));
    EXPECT_EQ(show(name_of(generic_group_of(c.family, GroupUse::kList))), show(c.by_list));
  }
}

// Substitutes are compared whole and without trimming. Serif takes "times new roman " with one
// trailing blank but not with two, and sans refuses "Helvetica " although it takes "HELVETICA", so
// a blank counts as part of a name.
TEST(GenericGroup, SubstitutesByEquality) {
  const GenericGroup* serif = generic_group_of("serif", GroupUse::kMatch);
  const GenericGroup* sans = generic_group_of("sans", GroupUse::kMatch);
  const GenericGroup* dingbats = generic_group_of("ZapfDingbats", GroupUse::kMatch);
  // These must stop the test rather than just record a failure, since the loop below dereferences
  // each group.
  ASSERT_NE(serif, nullptr);
  ASSERT_NE(sans, nullptr);
  ASSERT_NE(dingbats, nullptr);
  const struct {
    const GenericGroup* group;
    const char* family;
    bool substitute;
  } cases[] = {
      {serif, "Times New Roman", true},    {serif, "times new roman ", true},
      {serif, "Times New Roman  ", false}, {serif, "Times New Roman WT J", false},
      {sans, "HELVETICA", true},           {sans, "Helvetica ", false},
      {sans, "Helvetica Neue", false},     {dingbats, "DejaVu Sans", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group->name) + " | " + show(c.family));
    EXPECT_EQ(is_substitute(*c.group, c.family), c.substitute);
  }
}

// One value column serves both functions. The rows sit on the two sides of each border: 74 and 75
// part light from regular, 100 and 101 part regular from bold and also italic from oblique, 0 and
// 1 part roman from italic. Negative values and both ends of the integer range must still land in
// the outer bands.
TEST(WeightAndSlant, BandsAndRanges) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t value;
    WeightBand band;
    SlantRange range;
  } cases[] = {
      {kMin, WeightBand::kLight, SlantRange::kRoman},
      {-5, WeightBand::kLight, SlantRange::kRoman},
      {0, WeightBand::kLight, SlantRange::kRoman},
      {1, WeightBand::kLight, SlantRange::kItalic},
      {74, WeightBand::kLight, SlantRange::kItalic},
      {75, WeightBand::kRegular, SlantRange::kItalic},
      {100, WeightBand::kRegular, SlantRange::kItalic},
      {101, WeightBand::kBold, SlantRange::kOblique},
      {kMax, WeightBand::kBold, SlantRange::kOblique},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(weight_band_of(c.value), c.band);
    EXPECT_EQ(slant_range_of(c.value), c.range);
  }
}

// The banded test wants the style's words to fall in the band of the weight, while the bold-only
// test just asks whether a weight above 100 and the word "bold" come together. So 100 with "Light"
// fails the first and passes the second, and 200 with "Heavy" does the reverse. "SemiBold" counts
// as bold for both, and a style without a weight word, even an empty one, counts as regular.
TEST(WeightAndSlant, BandedAndBoldOnlyWeightTests) {
  const struct {
    std::int32_t weight;
    const char* style;
    bool banded, bold_only;
  } cases[] = {
      {100, "Regular", true, true}, {100, "Book", true, true},
      {100, "Medium", true, true},  {100, "", true, true},
      {100, "Light", false, true},  {100, "SemiBold", false, false},
      {100, "Black", false, true},  {75, "Thin", false, true},
      {200, "Heavy", true, false},  {200, "ExtraBold Italic", true, true},
      {101, "black", true, false},  {200, "Regular", false, false},
      {0, "Light", true, true},     {0, "Regular", false, true},
      {74, "Hairline", true, true}, {-5, "ExtraLight", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.weight) + " | " + c.style);
    const std::uint8_t keys = style_keys_of(c.style);
    // The banded test takes the band and the bold-only test the raw weight; both read the same
    // style keys.
    EXPECT_EQ(banded_weight_agrees(weight_band_of(c.weight), keys), c.banded);
    EXPECT_EQ(bold_weight_agrees(c.weight, keys), c.bold_only);
  }
}

// The ranges are not symmetric: slant 100 accepts "Italic" but refuses "Oblique", while 110
// accepts either. Slant 0 and below refuses both words, and a style with neither word agrees only
// there, as 110 with "Regular" shows.
TEST(WeightAndSlant, SlantTest) {
  const struct {
    std::int32_t slant;
    const char* style;
    bool agrees;
  } cases[] = {
      {100, "Oblique", false},   {100, "Italic", true},   {110, "Oblique", true},
      {110, "Italic", true},     {110, "Regular", false}, {0, "Bold", true},
      {0, "Bold Italic", false}, {-1, "Oblique", false},  {1, "italic", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slant) + " | " + c.style);
    EXPECT_EQ(slant_agrees(slant_range_of(c.slant), style_keys_of(c.style)), c.agrees);
  }
}

// Without "bold" in the style the weight is 80, whatever other weight word it holds, so "Light"
// and "Black" come out alike. "SemiBold" contains the word and gives 200. When a style names both
// slants, italic wins: "Italic Oblique" gives 100, not 110.
TEST(WeightAndSlant, StyleDescriptionReadsOnlyBoldItalicOblique) {
  const struct {
    const char* style;
    std::int32_t weight, slant;
  } cases[] = {
      {"Bold Oblique", 200, 110}, {"Italic Oblique", 80, 100},
      {"Black", 80, 0},           {"SemiBold Italic", 200, 100},
      {"Light", 80, 0},           {"", 80, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const StyleDescription d = describe_style(style_keys_of(c.style));
    EXPECT_EQ(d.weight, c.weight);
    EXPECT_EQ(d.slant, c.slant);
  }
}

using vx::test::PatternPtr;

// A fresh pattern gets numbers only; family, style and lang stay null. The second pattern has its
// own weight, slant and pixel size, so size is the one field left to fill.
TEST(DefaultSubstitute, FillsOnlyUnsetWeightAndSizes) {
  PatternPtr fresh(FcPatternCreate());
  ASSERT_NE(fresh, nullptr);
  FcDefaultSubstitute(fresh.get());
  EXPECT_EQ(fresh->weight, 100);
  EXPECT_EQ(fresh->slant, 0);
  EXPECT_EQ(fresh->pixelsize, 12.5);
  EXPECT_EQ(fresh->size, 12.0);
  EXPECT_EQ(fresh->family, nullptr);
  EXPECT_EQ(fresh->style, nullptr);
  EXPECT_EQ(fresh->lang, nullptr);

  PatternPtr set(FcPatternCreate());
  ASSERT_NE(set, nullptr);
  set->weight = 200;
  set->pixelsize = 9.0;
  set->slant = 110;
  set->antialias = FcFalse;
  // The copy has to be taken before the defaults run, as it is the reference for what they may not
  // touch.
  PatternPtr before(vx::pattern::duplicate(set.get()));
  FcDefaultSubstitute(set.get());
  EXPECT_EQ(set->size, 12.0);
  // Undoes the one expected change, so that equality with the copy shows that the other compared
  // fields, the caller's 9.0 pixel size among them, were left alone.
  set->size = 0.0;
  EXPECT_TRUE(vx::pattern::equal(set.get(), before.get()));

  // A negative weight is a value like any other: -5 must not be taken for unset and replaced by
  // 100.
  set->weight = -5;
  FcDefaultSubstitute(set.get());
  EXPECT_EQ(set->weight, -5);
  // Null has to be accepted; the test passes by returning from the call.
  FcDefaultSubstitute(nullptr);
}

}  // namespace
