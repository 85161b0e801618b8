// Best match: the three passes, the tie rule, the result pattern, and the
// observer that explanations are built on.
#include "vx.hpp"

#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"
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

using vx::test::u8;

// Builds the request that the tests in this namespace hand to the matcher. A null family leaves
// the pattern without one, which is not the same as an empty string: with 100/0 the table expects
// no match for null, while "" is contained in any family and picks the best scored entry. Null
// comes back when the pattern can't be created, so callers assert on the result before using it.
PatternPtr request(const char* family, int weight, int slant) {
  PatternPtr p(FcPatternCreate());
  if (p != nullptr && family != nullptr) {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so can't be
    // used in a function that returns a pattern.
    EXPECT_TRUE(FcPatternAddString(p.get(), "family", u8(family)));
  }
  if (p != nullptr) {
    // Written straight into the fields, so a weight of 0 reaches the matcher as 0, which the
    // UnsetWeightAsksForLight row depends on.
    p->weight = weight;
    p->slant = slant;
  }
  return p;
}

// Equals what the catalogue's position() gives for a null entry, as the "#-1" lines further down
// show.
constexpr int kNone = -1;

// One row of the table test. The rows pin down the scoring by example: for a request of 100/0 a
// Regular face beats a Bold one, and a Bold Italic face still wins when it is the only one of its
// family.
struct MatchCase {
  const char* name;
  std::vector<Face> catalogue;
  const char* family;
  int weight, slant;
  int expected;  // position in the catalogue, or kNone
  // What the result must describe, which need not repeat the request: asking for 100 and getting a
  // Regular face gives 80, and asking for slant 110 with only a Bold Italic face gives 100. Both
  // are ignored when expected is kNone.
  int out_weight, out_slant;
};

// Each row: a catalogue, a request and the entry that must win, with the
// weight and slant the result describes.
const MatchCase kMatchCases[] = {
    {"BetterScoreWins",
     {{"Helvetica", "Bold"}, {"Helvetica", "Regular"}},
     "Helvetica",
     100,
     0,
     1,
     80,
     0},
    {"TieKeepsTheFirst",
     {{"Helvetica", "Book"}, {"Helvetica", "Roman"}},
     "Helvetica",
     100,
     0,
     0,
     80,
     0},
    {"ScoreZeroStillWins", {{"Helvetica", "Bold Italic"}}, "Helvetica", 100, 0, 0, 200, 100},
    {"FamilyInOtherCase",
     {{"Other", "Regular"}, {"Helvetica", "Regular"}},
     "helvetica",
     100,
     0,
     1,
     80,
     0},
    {"UnsetWeightAsksForLight",
     {{"Helvetica", "Regular"}, {"Helvetica", "Light"}},
     "Helvetica",
     0,
     0,
     1,
     80,
     0},
    {"RegularWeight",
     {{"Helvetica", "Regular"}, {"Helvetica", "Light"}},
     "Helvetica",
     100,
     0,
     0,
     80,
     0},
    {"ObliqueRequestItalicResult",
     {{"Helvetica", "Bold Italic"}},
     "Helvetica",
     200,
     110,
     0,
     200,
     100},
    {"ExactPassBandsBlackAsBold",
     {{"Helvetica", "Regular"}, {"Helvetica", "Black"}},
     "Helvetica",
     200,
     0,
     1,
     80,
     0},
    {"SubstitutePassAsksOnlyForBold",
     {{"Helvetica", "Regular"}, {"Helvetica", "Black"}},
     "SANS",
     200,
     0,
     0,
     80,
     0},
    {"ItalicWantsItalic",
     {{"Helvetica", "Oblique"}, {"Helvetica", "Italic"}},
     "Helvetica",
     100,
     100,
     1,
     80,
     100},
    {"ObliqueTakesEither",
     {{"Helvetica", "Oblique"}, {"Helvetica", "Italic"}},
     "Helvetica",
     100,
     110,
     0,
     80,
     110},
    {"ExactPassBeforeContainment",
     {{"Helvetica Neue", "Regular"}, {"Helvetica", "Bold"}},
     "Helvetica",
     100,
     0,
     1,
     200,
     0},
    {"GenericNameInstalledAsItself",
     {{"Helvetica", "Regular"}, {"sans", "Bold"}},
     "SANS",
     100,
     0,
     1,
     200,
     0},
    {"SansByContainment",
     {{"Courier", "Regular"}, {"DejaVu Sans", "Book"}},
     "SANS",
     100,
     0,
     1,
     80,
     0},
    {"SansSubstituteAfterContainingFamily",
     {{"DejaVu Sans", "Book"}, {"Helvetica", "Regular"}},
     "SANS",
     100,
     0,
     1,
     80,
     0},
    {"SerifAlternativeSubstitute",
     {{"Times New Roman ", "Regular"}},
     "Times New Roman",
     100,
     0,
     0,
     80,
     0},
    {"SerifByContainment",
     {{"Times New Roman WT J", "Regular"}},
     "Times New Roman",
     100,
     0,
     0,
     80,
     0},
    {"DingbatsSubstitute",
     {{"Helvetica", "Regular"}, {"DejaVu Sans", "Book"}},
     "ZAPF DINGBATS",
     100,
     0,
     1,
     80,
     0},
    {"SymbolSubstitute", {{"Symbol Set", "Regular"}}, "OpenSymbol", 100, 0, 0, 80, 0},
    {"EmptyFamilyContainedEverywhere",
     {{"Alpha", "Bold"}, {"Beta", "Regular"}},
     "",
     100,
     0,
     1,
     80,
     0},
    {"NoFamilyNoMatch", {{"Helvetica", "Regular"}}, nullptr, 100, 0, kNone, 0, 0},
    {"NothingFits", {{"Helvetica", "Regular"}}, "Courier", 100, 0, kNone, 0, 0},
    {"EmptyCatalogue", {}, "Helvetica", 100, 0, kNone, 0, 0},
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// MatchCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchTable : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, ChoosesTheEntry) {
  const MatchCase& c = GetParam();
  // FcFontMatch is not handed a catalogue, so this object has to exist before the call. Being
  // declared first, it is also destroyed last, after the patterns whose entry pointers lead into
  // it.
  TestCatalogue cat(c.catalogue);
  PatternPtr req = request(c.family, c.weight, c.slant);
  ASSERT_NE(req, nullptr);
  // Starts at a value that neither branch expects, so a call that forgets to store its result code
  // is caught.
  FcResult code = FcResultNoId;
  PatternPtr got(FcFontMatch(nullptr, req.get(), &code));
  if (c.expected == kNone) {
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(code, FcResultNoMatch);
    return;
  }
  // Must be fatal, since the checks below dereference the result.
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(code, FcResultMatch);
  EXPECT_EQ(cat.position(got->entry), c.expected);
  // The result names the entry's own family, not the request's spelling.
  EXPECT_STREQ(got->family, cat[static_cast<std::size_t>(c.expected)].family);
  // Compares addresses, not text: the family must read the same as the entry's but be the result's
  // own copy.
  EXPECT_NE(got->family, cat[static_cast<std::size_t>(c.expected)].family);
  EXPECT_EQ(got->weight, c.out_weight);
  EXPECT_EQ(got->slant, c.out_slant);
}

// The generator turns each row's name into the test's name, as in
// Select/MatchTable.ChoosesTheEntry/TieKeepsTheFirst. Row names must therefore be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Select, MatchTable, testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontMatch, ResultCarriesOnlyFamilyWeightSlantPixelSizeAndEntry) {
  TestCatalogue cat{{"Courier", "Regular"}, {"Helvetica", "Bold Oblique"}};
  PatternPtr req = request("Helvetica", 200, 110);
  ASSERT_NE(req, nullptr);
  // This and the settings that follow give the request values whose fate can be told apart:
  // pixelsize must reach the result, while size, antialias, hinting, style and lang must not. 7.25
  // is exact in binary, so plain equality is enough later on.
  req->pixelsize = 7.25;
  req->size = 20.0;
  req->antialias = FcFalse;
  req->hinting = 5;
  ASSERT_TRUE(FcPatternAddString(req.get(), "style", u8("Condensed")));
  ASSERT_TRUE(FcPatternAddString(req.get(), "lang", u8("de")));
  // A snapshot taken before the match, compared with the request at the end of the test.
  PatternPtr before(vx::pattern::duplicate(req.get()));

  PatternPtr got(FcFontMatch(nullptr, req.get(), nullptr));  // no code wanted
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->entry, &cat[1]);
  // The caller holds the one reference, so releasing it once frees the pattern.
  EXPECT_EQ(got->ref_count, 1);
  EXPECT_EQ(got->weight, 200);
  EXPECT_EQ(got->slant, 110);
  EXPECT_EQ(got->pixelsize, 7.25);

  // Everything else holds a new pattern's defaults.
  PatternPtr defaults(FcPatternCreate());
  ASSERT_NE(defaults, nullptr);
  defaults->weight = 200;
  defaults->slant = 110;
  defaults->pixelsize = 7.25;
  ASSERT_TRUE(FcPatternAddString(defaults.get(), "family", u8("Helvetica")));
  // The expected pattern is never given an entry although the result has one, so this equality has
  // to hold without regard to the entry.
  EXPECT_TRUE(vx::pattern::equal(got.get(), defaults.get()));
  // The field itself stays null even though asking for "style" below yields "Bold Oblique"; the
  // getter falls back to the entry.
  EXPECT_EQ(got->style, nullptr);
  EXPECT_EQ(got->lang, nullptr);
  EXPECT_EQ(got->ftface, nullptr);

  // Style, file and index are read through the entry.
  FcChar8* s = nullptr;
  int index = -1;
  ASSERT_EQ(FcPatternGetString(got.get(), "style", 0, &s), FcResultMatch);
  EXPECT_STREQ(vx::as_text(s), "Bold Oblique");
  ASSERT_EQ(FcPatternGetString(got.get(), "file", 0, &s), FcResultMatch);
  // The Face rows give just family and style, so this path and the index 101 are values that
  // TestCatalogue assigns to the entry at position 1.
  EXPECT_STREQ(vx::as_text(s), "/fonts/face1.ttf");
  ASSERT_EQ(FcPatternGetInteger(got.get(), "index", 0, &index), FcResultMatch);
  EXPECT_EQ(index, 101);

  // The request is read, never changed.
  EXPECT_TRUE(vx::pattern::equal(req.get(), before.get()));
  EXPECT_STREQ(req->lang, "de");
}

TEST(FontMatch, NullRequestOutlineOffAndNoCatalogue) {
  TestCatalogue cat{{"Helvetica", "Regular"}};
  FcResult code = FcResultNoId;
  EXPECT_EQ(FcFontMatch(nullptr, nullptr, &code), nullptr);
  EXPECT_EQ(code, FcResultNoId);  // left alone
  EXPECT_EQ(FcFontMatch(nullptr, nullptr, nullptr), nullptr);

  PatternPtr req = request("Helvetica", 100, 0);
  ASSERT_NE(req, nullptr);
  // The family is installed and would match, so the outline flag alone causes the refusal. Unlike
  // a null request, this one does store a result code.
  req->outline = FcFalse;
  EXPECT_EQ(FcFontMatch(nullptr, req.get(), &code), nullptr);
  EXPECT_EQ(code, FcResultNoMatch);
  EXPECT_EQ(FcFontMatch(nullptr, req.get(), nullptr), nullptr);

  req->outline = 2;  // any nonzero value is true
  // The request's address is passed off as a configuration to show that the first argument has no
  // influence on the answer.
  PatternPtr got(FcFontMatch(reinterpret_cast<FcConfig*>(req.get()), req.get(), &code));
  EXPECT_NE(got, nullptr);
  // The code still held FcResultNoMatch from the call above, so this also proves it was
  // overwritten.
  EXPECT_EQ(code, FcResultMatch);
}

// Records the observer's calls as short lines.
class Recorder final : public vx::select::MatchObserver {
 public:
  explicit Recorder(const TestCatalogue& cat) : cat_(cat) {}
  std::vector<std::string> lines;

  // The reason's numeric value indexes the table, so the texts must follow the order of PassSkip
  // and cover each of its values. Like the other callbacks it is noexcept, so a failed allocation
  // here ends the program.
  void pass_skipped(vx::select::Pass pass, vx::select::PassSkip why) noexcept override {
    static const char* const kWhy[] = {"outline off",   "no family",    "not generic",
                                       "no other name", "not stand-in", "no stand-in",
                                       "unbuilt"};
    lines.push_back(std::string("skip ") + vx::select::pass_name(pass) + ": " +
                    kWhy[static_cast<int>(why)]);
  }
  // The group is null for a pass that doesn't work from a generic name, giving "start exact
  // family" as against "start substitute sans".
  void pass_started(vx::select::Pass pass,
                    const vx::select::GenericGroup* group) noexcept override {
    lines.push_back(std::string("start ") + vx::select::pass_name(pass) +
                    (group != nullptr ? std::string(" ") + group->name : ""));
  }
  void stand_in_chosen(const vx::select::StandIn& row, const char* family) noexcept override {
    lines.push_back(std::string("stand-in for ") + row.stands_for + ": " + family);
  }
  // The flag marks an entry that has just become the best so far. With scores 1 then 3 both lines
  // end in "best"; an entry that only ties gets no mark.
  void candidate(vx::select::Pass, const vx::FontEntry& e, vx::select::Score score,
                 bool best) noexcept override {
    lines.push_back("  #" + std::to_string(cat_.position(&e)) + " " +
                    std::to_string(score.value()) + (best ? " best" : ""));
  }
  // A null winner is written as "#-1", and "early" means the pass stopped before the end of the
  // list.
  void pass_ended(vx::select::Pass pass, const vx::FontEntry* winner,
                  bool ended_early) noexcept override {
    lines.push_back(std::string("end ") + vx::select::pass_name(pass) + " #" +
                    std::to_string(cat_.position(winner)) + (ended_early ? " early" : ""));
  }

 private:
  const TestCatalogue& cat_;
};

TEST(MatchObserver, SeesTheSamePassesThatChoose) {
  TestCatalogue cat{{"DejaVu Sans", "Bold"},
                    {"Helvetica", "Bold"},
                    {"Helvetica", "Regular"},
                    {"Helvetica", "Regular"},
                    {"Helvetica", "Italic"}};
  const struct {
    const char* family;
    bool outline;
    // Compared in full and in order, so a change in the order of the passes, in their names or in
    // the skip reasons must be carried over here.
    std::vector<std::string> lines;
    int winner;
  } cases[] = {
      {"SANS",
       true,
       {"start exact family", "end exact family #-1", "start substitute sans", "  #1 1 best",
        "  #2 3 best", "end substitute #2 early"},
       2},
      {"Deja",
       true,
       {"start exact family", "end exact family #-1", "skip substitute: not generic",
        "start containment", "  #0 1 best", "end containment #0"},
       0},
      {"helvetica",
       true,
       {"start exact family", "  #1 1 best", "  #2 3 best", "end exact family #2 early"},
       2},
      {"Arial",
       true,
       {"start exact family", "end exact family #-1", "skip substitute: not generic",
        "start containment", "end containment #-1", "skip other name: no other name",
        "stand-in for Helvetica: DejaVu Sans", "start stand-in", "  #0 1 best", "end stand-in #0"},
       0},
      {"Nothing",
       true,
       {"start exact family", "end exact family #-1", "skip substitute: not generic",
        "start containment", "end containment #-1", "skip other name: no other name",
        "skip stand-in: not stand-in"},
       -1},
      {nullptr,
       true,
       {"skip exact family: no family", "skip substitute: no family", "skip containment: no family",
        "skip other name: no family", "skip stand-in: no family"},
       -1},
      {"Helvetica",
       false,
       {"skip exact family: outline off", "skip substitute: outline off",
        "skip containment: outline off", "skip other name: outline off",
        "skip stand-in: outline off"},
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family != nullptr ? c.family : "(no family)");
    PatternPtr req = request(c.family, 100, 0);
    ASSERT_NE(req, nullptr);
    req->outline = c.outline ? FcTrue : FcFalse;
    // A fresh recorder for each case, since its lines only accumulate.
    Recorder rec(cat);
    FcResult code = FcResultNoId;
    PatternPtr explained(vx::select::match(req.get(), &code, &rec));
    EXPECT_EQ(rec.lines, c.lines);
    // The null check maps "no match" to position -1, the same value the cases use for having no
    // winner.
    EXPECT_EQ(cat.position(explained != nullptr ? explained->entry : nullptr), c.winner);
    EXPECT_EQ(code, c.winner < 0 ? FcResultNoMatch : FcResultMatch);
    // The plain match gives the same answer.
    PatternPtr plain(FcFontMatch(nullptr, req.get(), nullptr));
    // Runs the same request without an observer, so that an explanation can't drift away from what
    // callers really get.
    EXPECT_EQ(cat.position(plain != nullptr ? plain->entry : nullptr), c.winner);
  }
}

// Bold, Light and Black each match a 100/0 request in slant but not in weight, so all three score
// 1. The first keeps the win, the others are reported without "best", and the pass reads the whole
// list, so its last line lacks "early".
TEST(MatchObserver, ReportsEveryCandidateWhenNoneIsPerfect) {
  TestCatalogue cat{{"Helvetica", "Bold"}, {"Helvetica", "Light"}, {"Helvetica", "Black"}};
  PatternPtr req = request("Helvetica", 100, 0);
  ASSERT_NE(req, nullptr);
  Recorder rec(cat);
  // Calls the selection step directly, which returns the entry, pass and score without building a
  // result pattern.
  const auto s = vx::select::select_entry(vx::select::request_of(*req), &rec);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->entry, &cat[0]);
  EXPECT_EQ(s->pass, vx::select::Pass::kExactFamily);
  EXPECT_EQ(s->score.value(), 1);
  const std::vector<std::string> expected = {"start exact family", "  #0 1 best", "  #1 1",
                                             "  #2 1", "end exact family #0"};
  EXPECT_EQ(rec.lines, expected);
}

}  // namespace
