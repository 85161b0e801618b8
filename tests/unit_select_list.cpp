// Listing (with its stop at a generic family's substitute), the catalogue
// as a set, and the sort with its one fallback retry.
#include "vx.hpp"

#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "support/pattern_ptr.hpp"
#include "support/test_catalogue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vx::test::Face;
using vx::test::TestCatalogue;

using vx::test::PatternPtr;
using SetPtr = vx::test::FontSetPtr;

using vx::test::u8;

// Gives every face the style "Regular", so only the family names and their order can decide a
// case. Repeated names are kept as separate faces.
std::vector<Face> families(std::initializer_list<const char*> names) {
  std::vector<Face> faces;
  for (const char* n : names) faces.push_back({n, "Regular"});
  return faces;
}

// Positions of the set's entries in the catalogue, in set order.
std::vector<int> positions(const TestCatalogue& cat, const FcFontSet* set) {
  // Looks entries up by pointer, not by name, so faces with equal families stay apart: listing B,
  // A, B gives 0, 1, 2.
  std::vector<int> out;
  for (int i = 0; i < set->nfont; ++i) out.push_back(cat.position(set->fonts[i]->entry));
  return out;
}

// A null family leaves the property unset, while "" stores an empty string; the tables use both.
// If creation fails, the null pattern goes back to the caller, which has to check it, because
// ASSERT macros cannot be used in a function that returns a value.
PatternPtr with_family(const char* family) {
  PatternPtr p(FcPatternCreate());
  if (p != nullptr && family != nullptr) {
    EXPECT_TRUE(FcPatternAddString(p.get(), "family", u8(family)));
  }
  return p;
}

struct ListCase {
  const char* name;
  std::vector<Face> catalogue;
  const char* family;
  std::vector<int> listed;
};

// A face is listed when its family contains the requested name in any case, or is a substitute of
// the requested generic family, and such a substitute ends the walk. For SANS, "DejaVu Sans" is
// listed by containment, "Helvetica" is listed as the substitute and stops the walk, so "Other
// Sans" is not reached: 0, 1. "HELV" is no generic name, so "Helvetica" does not stop it and
// "Helvetica Neue" follows: 0, 2.
const ListCase kListCases[] = {
    {"SubstituteEndsTheWalk", families({"DejaVu Sans", "Helvetica", "Other Sans"}), "SANS", {0, 1}},
    {"ContainingSubstituteDoesNotStop",
     families({"Helvetica", "Other", "Helvetica Neue"}),
     "HELV",
     {0, 2}},
    {"FirstSubstituteOnly", families({"Courier", "X Monospace", "Courier"}), "MONOSPACE", {0}},
    {"SerifAfterContaining",
     families({"DejaVu Serif", "Times New Roman", "Times New Roman"}),
     "SERIF",
     {0, 1}},
    {"SerifSubstituteFirst", families({"Times New Roman", "DejaVu Serif"}), "SERIF", {0}},
    {"AlternativeSubstitute",
     families({"Arial", "Times New Roman ", "Tms Rmn Old"}),
     "tms rmn",
     {1}},
    {"GenericNameAsContainment",
     families({"Times New Roman", "Arial", "Times New Roman ", "Times New Roman WT J"}),
     "Times New Roman",
     {0, 2, 3}},
    {"SymbolIsNoGroupHere", families({"Symbol Set", "OpenSymbol"}), "OPENSYMBOL", {1}},
    {"DingbatsIsNoGroupHere", families({"DejaVu Sans", "Zapf Dingbats"}), "zapf dingbats", {1}},
    {"NoFamilyListsAll", families({"B", "A", "B"}), nullptr, {0, 1, 2}},
    {"EmptyFamilyListsAll", families({"B", "A"}), "", {0, 1}},
    {"NothingContains", families({"Courier", "Helvetica"}), "Palatino", {}},
    {"EmptyCatalogue", {}, "SANS", {}},
};

// GoogleTest finds this overload through the type's namespace and uses it in failure messages;
// without it the case would be dumped as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListTable : public testing::TestWithParam<ListCase> {};

TEST_P(ListTable, ListsInCatalogueOrder) {
  const ListCase& c = GetParam();
  TestCatalogue cat(c.catalogue);
  PatternPtr req = with_family(c.family);
  ASSERT_NE(req, nullptr);
  SetPtr set(FcFontList(nullptr, req.get(), nullptr));
  ASSERT_NE(set, nullptr);
  // Compares whole vectors, so a missing, extra or reordered entry fails, and an empty expectation
  // demands a set that exists but holds nothing.
  EXPECT_EQ(positions(cat, set.get()), c.listed);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Select, ListTable, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontList, ListedPatternsOnlyReferenceTheirEntries) {
  TestCatalogue cat{{"Courier", "Bold"}, {"Helvetica", "Oblique"}};
  // The request is a temporary that is gone after this statement, so everything read below has to
  // come from the set and the catalogue.
  SetPtr set(FcFontList(nullptr, with_family(nullptr).get(), nullptr));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->nfont, 2);
  FcPattern* p = set->fonts[1];
  EXPECT_EQ(p->entry, &cat[1]);
  // The pattern's own family field stays empty; the "Helvetica" read further down is answered
  // through the entry.
  EXPECT_EQ(p->family, nullptr);
  EXPECT_EQ(p->ref_count, 1);
  PatternPtr fresh(FcPatternCreate());
  // A listed pattern equals a fresh one although it has an entry, so equality does not take the
  // entry into account.
  EXPECT_TRUE(vx::pattern::equal(p, fresh.get()));
  FcChar8* s = nullptr;
  int index = -1;
  ASSERT_EQ(FcPatternGetString(p, "family", 0, &s), FcResultMatch);
  EXPECT_STREQ(vx::as_text(s), "Helvetica");
  ASSERT_EQ(FcPatternGetString(p, "style", 0, &s), FcResultMatch);
  EXPECT_STREQ(vx::as_text(s), "Oblique");
  ASSERT_EQ(FcPatternGetString(p, "file", 0, &s), FcResultMatch);
  EXPECT_STREQ(vx::as_text(s), "/fonts/face1.ttf");
  ASSERT_EQ(FcPatternGetInteger(p, "index", 0, &index), FcResultMatch);
  EXPECT_EQ(index, 101);
}

// Unlike a request without a family, which lists everything, a null request lists nothing, yet
// still gives a set the caller has to release.
TEST(FontList, NullRequestGivesAnEmptySet) {
  TestCatalogue cat{{"Courier", "Regular"}};
  SetPtr set(FcFontList(nullptr, nullptr, nullptr));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->nfont, 0);
}

TEST(FontList, GrowsPastOneStep) {
  std::vector<Face> faces(70, Face{"Courier", "Regular"});
  TestCatalogue cat(faces);
  SetPtr set(FcFontList(nullptr, with_family("cour").get(), nullptr));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->nfont, 70);
  // Checking the last entry as well as the count shows that the order held while the set grew.
  EXPECT_EQ(set->fonts[69]->entry, &cat[69]);
}

TEST(ConfigGetFonts, OnlyTheSystemSet) {
  {
    // The calls under test are not handed a catalogue, so this block ends the empty one before the
    // next is set up.
    TestCatalogue empty{};
    SetPtr set(FcConfigGetFonts(nullptr, FcSetSystem));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->nfont, 0);
  }
  TestCatalogue cat{{"Helvetica", "Regular"}, {"Courier", "Bold"}, {"Helvetica", "Bold"}};
  SetPtr set(FcConfigGetFonts(nullptr, FcSetSystem));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(positions(cat, set.get()), (std::vector<int>{0, 1, 2}));
  // An unsupported set gives null, which callers can tell apart from the empty set that an empty
  // catalogue gives.
  EXPECT_EQ(FcConfigGetFonts(nullptr, FcSetApplication), nullptr);
  for (int other : {-1, 2, 1000}) {  // C callers can pass any int
    SCOPED_TRACE(other);
    // Takes a plain int, so values outside the enumeration can be tried without casting them to
    // FcSetName first.
    EXPECT_EQ(vx::select::config_fonts(other), nullptr);
  }
}

struct SortCase {
  const char* name;
  std::vector<Face> catalogue;
  const char* family;
  const char* lang;
  bool outline;
  int expected;  // position, or -1 for an empty set
};

// When the first match fails, one retry follows with another family: "Times New Roman WT J" if the
// language contains "ja" in any case, otherwise "Times New Roman". With language "ja" and only
// "Times New Roman" installed the answer is therefore -1, since the plain name is not tried as
// well. With "de" the exact name at position 1 wins over "Times New Roman WT J" at 0. Outline off
// gives -1 even though the fallback family is installed.
const SortCase kSortCases[] = {
    {"MatchNeedsNoRetry", families({"Times New Roman", "Courier"}), "Courier", nullptr, true, 1},
    {"RetryWithTimesNewRoman", families({"Courier", "Times New Roman"}), "Nothing", nullptr, true,
     1},
    {"JapaneseRetryIsTheOnlyRetry", families({"Times New Roman"}), "Nothing", "ja", true, -1},
    {"JapaneseFallback", families({"Times New Roman", "Times New Roman WT J"}), nullptr, "ja-JP",
     true, 1},
    {"LanguageContainingJa", families({"Times New Roman", "Times New Roman WT J"}), "Nothing",
     "x-Jav", true, 1},
    {"OtherLanguage", families({"Times New Roman WT J", "Times New Roman"}), "Nothing", "de", true,
     1},
    {"OutlineOff", families({"Times New Roman", "Courier"}), "Courier", nullptr, false, -1},
    {"EmptyCatalogue", {}, "Courier", nullptr, true, -1},
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortTable : public testing::TestWithParam<SortCase> {};

TEST_P(SortTable, OneMatchOrNone) {
  const SortCase& c = GetParam();
  TestCatalogue cat(c.catalogue);
  PatternPtr req = with_family(c.family);
  ASSERT_NE(req, nullptr);
  req->weight = 100;
  req->outline = c.outline ? FcTrue : FcFalse;
  if (c.lang != nullptr) {
    ASSERT_TRUE(FcPatternAddString(req.get(), "lang", u8(c.lang)));
  }
  // Starts with a code that neither outcome uses, so the checks below prove that the call stored
  // one.
  FcResult code = FcResultNoId;
  SetPtr set(FcFontSort(nullptr, req.get(), FcTrue, nullptr, &code));
  ASSERT_NE(set, nullptr);
  if (c.expected < 0) {
    EXPECT_EQ(set->nfont, 0);
    EXPECT_EQ(code, FcResultNoMatch);
  } else {
    ASSERT_EQ(set->nfont, 1);
    EXPECT_EQ(cat.position(set->fonts[0]->entry), c.expected);
    EXPECT_EQ(code, FcResultMatch);
  }
  // The request itself is never changed by the retry.
  EXPECT_EQ(req->family == nullptr, c.family == nullptr);
  // STREQ needs a separate branch here, as the null case was already settled by the comparison
  // above.
  if (c.family != nullptr) {
    EXPECT_STREQ(req->family, c.family);
  }
}

INSTANTIATE_TEST_SUITE_P(Select, SortTable, testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No face fits "Nothing", so the result comes from the retry. Bold Italic at position 1 can win
// over Regular at 0 only if weight 200 and slant 100 were carried into the second attempt.
TEST(FontSort, RetryKeepsTheRequestsWeightSlantAndPixelSize) {
  TestCatalogue cat{{"Times New Roman", "Regular"}, {"Times New Roman", "Bold Italic"}};
  PatternPtr req = with_family("Nothing");
  ASSERT_NE(req, nullptr);
  req->weight = 200;
  req->slant = 100;
  req->pixelsize = 9.5;
  FcResult code = FcResultNoId;
  SetPtr set(FcFontSort(nullptr, req.get(), FcFalse, nullptr, &code));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->nfont, 1);
  EXPECT_EQ(set->fonts[0]->entry, &cat[1]);
  EXPECT_EQ(set->fonts[0]->pixelsize, 9.5);
  // The set holds the only reference, so destroying the set releases the pattern too.
  EXPECT_EQ(set->fonts[0]->ref_count, 1);
}

TEST(FontSort, NullRequestAndNullResultCode) {
  TestCatalogue cat{{"Times New Roman", "Regular"}};
  FcResult code = FcResultNoId;
  SetPtr empty(FcFontSort(nullptr, nullptr, FcTrue, nullptr, &code));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->nfont, 0);
  // A null request reports a match together with an empty set, so callers have to look at nfont
  // and not only at the code. FcFontMatch differs: for a null request it leaves the code
  // untouched.
  EXPECT_EQ(code, FcResultMatch);

  // The result code is required by the interface; without one nothing is
  // stored and the answer is the same.
  SetPtr found(FcFontSort(nullptr, with_family("Nothing").get(), FcTrue, nullptr, nullptr));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->nfont, 1);
  SetPtr none(FcFontSort(nullptr, nullptr, FcTrue, nullptr, nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->nfont, 0);
}

}  // namespace
