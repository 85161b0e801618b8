// The passes after the first three: a face's other family names, then the
// stand-ins of the named system families; in FcFontMatch, FcFontList and
// FcFontSort. And the differential check that every request the first
// three passes answer keeps that answer.
#include "vx.hpp"

#include "catalogue/other_names.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/match.hpp"
#include "select/stand_ins.hpp"
#include "support/pattern_ptr.hpp"
#include "support/test_catalogue.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::test::Face;
using vx::test::PatternPtr;
using vx::test::TestCatalogue;
using vx::test::u8;
using SetPtr = vx::test::FontSetPtr;

// The other names of the test's faces, by the face's own family.
std::map<std::string, std::vector<std::string>>& other_names() {
  static std::map<std::string, std::vector<std::string>> names;
  return names;
}

std::size_t names_of(const vx::FontEntry& e, char* out, std::size_t room) {
  std::size_t size = 0;
  const auto it = other_names().find(e.family);
  if (it == other_names().end()) return 0;
  for (const std::string& n : it->second) {
    if (size + n.size() + 1 > room) break;
    std::memcpy(out + size, n.c_str(), n.size() + 1);
    size += n.size() + 1;
  }
  return size;
}

// Installs the test's names for its lifetime; the catalogue's own source
// (cache and files) comes back afterwards.
class OtherNames {
 public:
  explicit OtherNames(std::map<std::string, std::vector<std::string>> names) {
    other_names() = std::move(names);
    vx::catalogue::names_source_set_for_testing(names_of);
  }
  ~OtherNames() {
    vx::catalogue::names_source_set_for_testing(nullptr);
    other_names().clear();
  }
};

PatternPtr request(const char* family, int weight = 100, int slant = 0,
                   const char* lang = nullptr) {
  PatternPtr p(FcPatternCreate());
  if (family != nullptr) {
    EXPECT_TRUE(FcPatternAddString(p.get(), "family", u8(family)));
  }
  if (lang != nullptr) {
    EXPECT_TRUE(FcPatternAddString(p.get(), "lang", u8(lang)));
  }
  p->weight = weight;
  p->slant = slant;
  return p;
}

int matched(const TestCatalogue& cat, const char* family, int weight = 100, int slant = 0) {
  PatternPtr req = request(family, weight, slant);
  FcResult code = FcResultNoId;
  PatternPtr got(FcFontMatch(nullptr, req.get(), &code));
  EXPECT_EQ(code, got != nullptr ? FcResultMatch : FcResultNoMatch);
  return cat.position(got != nullptr ? got->entry : nullptr);
}

std::vector<int> positions(const TestCatalogue& cat, const FcFontSet* set) {
  std::vector<int> out;
  for (int i = 0; set != nullptr && i < set->nfont; ++i)
    out.push_back(cat.position(set->fonts[i]->entry));
  return out;
}

struct StandInCase {
  const char* name;
  std::vector<Face> catalogue;
  const char* family;
  int weight, slant;
  int expected;  // position, or -1
};

const StandInCase kStandInCases[] = {
    // The table's order decides, not the catalogue's.
    {"MonospaceTakesTheMetricClone",
     {{"DejaVu Sans Mono", "Book"}, {"Nimbus Mono PS", "Regular"}},
     "monospace",
     100,
     0,
     1},
    {"CourierByName",
     {{"DejaVu Sans Mono", "Book"}, {"Nimbus Mono PS", "Regular"}},
     "courier",
     100,
     0,
     1},
    {"FixedWidthAfterTheClones",
     {{"DejaVu Sans", "Book"}, {"DejaVu Sans Mono", "Book"}},
     "monospace",
     100,
     0,
     1},
    {"SansSerif", {{"DejaVu Serif", "Book"}, {"Nimbus Sans", "Regular"}}, "sans-serif", 100, 0, 1},
    {"ArialStandsForHelvetica",
     {{"Liberation Sans", "Regular"}, {"Nimbus Sans", "Regular"}},
     "Arial",
     100,
     0,
     1},
    {"TimesNewRoman",
     {{"DejaVu Serif", "Book"}, {"Liberation Serif", "Regular"}},
     "Times New Roman",
     100,
     0,
     1},
    {"Times", {{"Nimbus Roman", "Regular"}}, "Times", 100, 0, 0},
    {"OpenSymbol",
     {{"Other", "Regular"}, {"Standard Symbols PS", "Regular"}},
     "opensymbol",
     100,
     0,
     1},
    {"ZapfDingbats", {{"D050000L", "Regular"}}, "ZapfDingbats", 100, 0, 0},
    {"JapaneseSerifBeforeSans",
     {{"IPAGothic", "Regular"}, {"IPAMincho", "Regular"}},
     "Times New Roman WT J",
     100,
     0,
     1},
    // Ties inside the family by the substitute pass's scores: bold-only.
    {"BoldInsideTheFamily",
     {{"Nimbus Mono PS", "Regular"}, {"Nimbus Mono PS", "Bold"}, {"Nimbus Mono PS", "Bold Italic"}},
     "monospace",
     200,
     0,
     1},
    {"BlackIsNotBoldHere",
     {{"Nimbus Sans", "Black"}, {"Nimbus Sans", "Regular"}},
     "sans-serif",
     200,
     0,
     0},
    // The first three passes answer first: containment keeps its answer.
    {"ContainmentStaysTheAnswer",
     {{"Arimo", "Regular"}, {"DejaVu Sans", "Book"}},
     "sans",
     100,
     0,
     1},
    {"SubstituteStaysTheAnswer",
     {{"Nimbus Mono PS", "Regular"}, {"Courier", "Regular"}},
     "monospace",
     100,
     0,
     1},
    {"NoStandInInstalled", {{"Arial Unicode", "Regular"}}, "monospace", 100, 0, -1},
    {"NotAStandInName", {{"Nimbus Sans", "Regular"}}, "Frutiger", 100, 0, -1},
};

void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class StandIns : public ::testing::TestWithParam<StandInCase> {};

TEST_P(StandIns, ChooseTheFirstInstalledFamilyOfTheRow) {
  const StandInCase& c = GetParam();
  TestCatalogue cat(c.catalogue);
  EXPECT_EQ(matched(cat, c.family, c.weight, c.slant), c.expected);
  // A second request takes the remembered way and gives the same answer.
  EXPECT_EQ(matched(cat, c.family, c.weight, c.slant), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StandIns, ::testing::ValuesIn(kStandInCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StandIns, OutlineOffFindsNothing) {
  TestCatalogue cat{{"Nimbus Mono PS", "Regular"}};
  PatternPtr req = request("monospace");
  req->outline = FcFalse;
  FcResult code = FcResultNoId;
  EXPECT_EQ(FcFontMatch(nullptr, req.get(), &code), nullptr);
  EXPECT_EQ(code, FcResultNoMatch);
}

TEST(StandIns, TheTableNamesItsFamiliesOnce) {
  for (const vx::select::StandIn& row : vx::select::stand_in_table()) {
    SCOPED_TRACE(row.stands_for);
    EXPECT_NE(row.families[0], nullptr);
    for (std::size_t i = 0; i < std::size(row.families) && row.families[i] != nullptr; ++i)
      for (std::size_t j = i + 1; j < std::size(row.families) && row.families[j] != nullptr; ++j)
        EXPECT_FALSE(vx::equal_ignore_case(row.families[i], row.families[j])) << row.families[i];
    // The request names of a row reach it.
    for (const char* name : row.names)
      if (name != nullptr) {
        EXPECT_EQ(vx::select::stand_in_of(name), &row) << name;
      }
  }
}

// A request whose name the name index does not know skips both later
// passes at once, so every name that reaches a stand-in row, in any case,
// must be one the index knows, even where no face carries it.
TEST(StandIns, EveryNameThatReachesARowIsKnownToTheNameIndex) {
  TestCatalogue cat{{"Unrelated Family", "Regular"}};
  const vx::catalogue::NameIndex* index = vx::select::names_for_later_passes();
  ASSERT_NE(index, nullptr);
  std::vector<std::string> names;
  for (const vx::select::StandIn& row : vx::select::stand_in_table())
    for (const char* name : row.names)
      if (name != nullptr) names.emplace_back(name);
  for (const vx::select::GenericGroup& group : vx::select::generic_groups())
    for (const char* name : group.names)
      if (name != nullptr) names.emplace_back(name);
  ASSERT_FALSE(names.empty());
  for (std::string name : names) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (vx::select::stand_in_of(name.c_str()) == nullptr) continue;
    const vx::select::NameKey key(name.c_str());
    EXPECT_NE(index->find(key.folded_text(), key.length(), key.hash()), nullptr) << name;
  }
}

// docs/stand-ins.md shows the table as it is: each row's families, in order.
TEST(StandIns, TheDocumentedTableIsTheTable) {
  std::ifstream in(std::string(VX_FIXTURES) + "/../../docs/stand-ins.md");
  ASSERT_TRUE(in.good());
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const vx::select::StandIn& row : vx::select::stand_in_table()) {
    std::string families;
    for (const char* f : row.families)
      if (f != nullptr) families += (families.empty() ? "" : ", ") + std::string(f);
    EXPECT_NE(doc.find(std::string("| ") + row.stands_for + " | "), std::string::npos)
        << row.stands_for;
    EXPECT_NE(doc.find(" | " + families + " |\n"), std::string::npos) << families;
  }
}

TEST(StandIns, RememberedAnswersGoWithTheCatalogue) {
  {
    TestCatalogue cat{{"Nimbus Mono PS", "Regular"}};
    EXPECT_EQ(matched(cat, "monospace"), 0);
  }
  // Here containment answers, although the earlier catalogue had "monospace"
  // found by nothing but the stand-in.
  TestCatalogue cat{{"Nimbus Mono PS", "Regular"}, {"X Monospace", "Regular"}};
  EXPECT_EQ(matched(cat, "monospace"), 1);
}

TEST(StandIns, ListingGivesEveryFaceOfTheFirstInstalledStandIn) {
  TestCatalogue cat{{"DejaVu Sans Mono", "Book"},
                    {"Nimbus Mono PS", "Regular"},
                    {"DejaVu Sans Mono", "Bold"},
                    {"Nimbus Mono PS", "Bold"}};
  SetPtr set(FcFontList(nullptr, request("monospace").get(), nullptr));
  EXPECT_EQ(positions(cat, set.get()), (std::vector<int>{1, 3}));
  // A walk that lists something keeps its list.
  set.reset(FcFontList(nullptr, request("DejaVu").get(), nullptr));
  EXPECT_EQ(positions(cat, set.get()), (std::vector<int>{0, 2}));
  set.reset(FcFontList(nullptr, request("Nothing").get(), nullptr));
  EXPECT_EQ(positions(cat, set.get()), std::vector<int>{});
}

TEST(StandIns, SortFallsBackToASerifAndAJapaneseSerif) {
  TestCatalogue cat{{"DejaVu Sans", "Book"},
                    {"IPAGothic", "Regular"},
                    {"Nimbus Roman", "Regular"},
                    {"IPAMincho", "Regular"}};
  FcResult code = FcResultNoId;
  SetPtr set(FcFontSort(nullptr, request("Nothing").get(), FcFalse, nullptr, &code));
  EXPECT_EQ(code, FcResultMatch);
  EXPECT_EQ(positions(cat, set.get()), std::vector<int>{2});
  set.reset(FcFontSort(nullptr, request("Nothing", 100, 0, "ja").get(), FcFalse, nullptr, &code));
  EXPECT_EQ(code, FcResultMatch);
  EXPECT_EQ(positions(cat, set.get()), std::vector<int>{3});
  // A request that a stand-in answers is answered so, unless the first
  // passes answer its retry.
  set.reset(FcFontSort(nullptr, request("monospace").get(), FcFalse, nullptr, &code));
  EXPECT_EQ(positions(cat, set.get()), std::vector<int>{2});  // no monospace stand-in here
}

TEST(OtherNames, AFaceAnswersToItsNameInAnotherLanguage) {
  OtherNames names(
      {{"IPAゴシック", {"IPAGothic", "IPAゴシック"}}, {"나눔고딕", {"NanumGothic", "나눔고딕"}}});
  TestCatalogue cat{{"IPAゴシック", "Regular"}, {"나눔고딕", "Bold"}, {"나눔고딕", "Regular"}};
  EXPECT_EQ(matched(cat, "IPAGothic"), 0);
  EXPECT_EQ(matched(cat, "ipagothic"), 0);
  // Scored as the exact pass scores, within the faces of that name.
  EXPECT_EQ(matched(cat, "NanumGothic", 100, 0), 2);
  EXPECT_EQ(matched(cat, "NanumGothic", 200, 0), 1);
  // The result keeps the face's own name.
  PatternPtr got(FcFontMatch(nullptr, request("IPAGothic").get(), nullptr));
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got->family, "IPAゴシック");
  // Containment of another name counts for nothing: equality only.
  EXPECT_EQ(matched(cat, "IPAGoth"), -1);

  SetPtr set(FcFontList(nullptr, request("nanumgothic").get(), nullptr));
  EXPECT_EQ(positions(cat, set.get()), (std::vector<int>{1, 2}));
}

TEST(OtherNames, ComeBeforeTheStandIns) {
  OtherNames names({{"Lokale Mono", std::vector<std::string>{"Nimbus Mono L"}}});
  TestCatalogue cat{{"Nimbus Mono PS", "Regular"}, {"Lokale Mono", "Regular"}};
  // "Courier" reaches the stand-ins; the first installed one wins.
  EXPECT_EQ(matched(cat, "Courier"), 0);
  // A stand-in family installed only under another name serves too.
  TestCatalogue other{{"Lokale Mono", "Regular"}};
  EXPECT_EQ(matched(other, "monospace"), 0);
  // And a request of that name finds it in the other-name pass.
  EXPECT_EQ(matched(other, "Nimbus Mono L"), 0);
}

// ---- Differential: the later passes switched off against on -----------------

// Switches the later passes off for its lifetime.
class LaterPassesOff {
 public:
  LaterPassesOff() { vx::select::later_passes_set_for_testing(false); }
  ~LaterPassesOff() { vx::select::later_passes_set_for_testing(true); }
};

struct Answer {
  const vx::FontEntry* entry = nullptr;
  std::string family;
  int weight = 0, slant = 0;
  bool operator==(const Answer&) const = default;
};

Answer answer_of(const FcPattern* p) {
  if (p == nullptr) return {};
  return {p->entry, p->family != nullptr ? p->family : "", p->weight, p->slant};
}

std::vector<const vx::FontEntry*> listed(const FcFontSet* set) {
  std::vector<const vx::FontEntry*> out;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) out.push_back(set->fonts[i]->entry);
  return out;
}

TEST(LaterPasses, NeverChangeAnAnswerOfTheFirstThree) {
  // Families and request names that meet in every way the passes know:
  // generic names, substitutes, stand-ins, containment, other names.
  const std::vector<std::string> pool = {"Courier",
                                         "Helvetica",
                                         "Times New Roman",
                                         "Times New Roman ",
                                         "Times New Roman WT J",
                                         "Symbol Set",
                                         "DejaVu Sans",
                                         "DejaVu Sans Mono",
                                         "DejaVu Serif",
                                         "Nimbus Mono PS",
                                         "Nimbus Sans",
                                         "Nimbus Roman",
                                         "Liberation Serif",
                                         "IPAMincho",
                                         "IPAGothic",
                                         "Standard Symbols PS",
                                         "D050000L",
                                         "X Monospace",
                                         "Sans",
                                         "Serif",
                                         "Mono",
                                         "Arial",
                                         "IPAゴシック",
                                         "Lokal",
                                         "Noto Sans"};
  const std::vector<std::string> requests = {"monospace",
                                             "sans",
                                             "sans-serif",
                                             "serif",
                                             "SWISS",
                                             "HELV",
                                             "TMS RMN",
                                             "opensymbol",
                                             "zapfdingbats",
                                             "ZAPF DINGBATS",
                                             "Courier",
                                             "courier new",
                                             "Helvetica",
                                             "Arial",
                                             "Times",
                                             "Times New Roman",
                                             "Times New Roman WT J",
                                             "Symbol",
                                             "Symbol Set",
                                             "Nothing",
                                             "Sans",
                                             "Mono",
                                             "DejaVu",
                                             "IPAGothic",
                                             "ipaゴシック",
                                             "Lokal",
                                             "Gothic",
                                             ""};
  const char* const styles[] = {"Regular", "Bold",    "Italic", "Bold Italic", "Light",
                                "Black",   "Oblique", "Book",   "Bold Oblique"};
  const int weights[] = {0, 50, 80, 100, 101, 200};
  const int slants[] = {0, 100, 110};
  std::mt19937 random(2612);
  const auto pick = [&](const auto& v) { return v[random() % std::size(v)]; };

  int kept = 0, added = 0;  // answers of the first passes, answers only the later ones give
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Face> faces;
    const int n = 1 + static_cast<int>(random() % 12);
    std::vector<std::string> families;
    for (int i = 0; i < n; ++i) families.push_back(pick(pool));
    for (const std::string& f : families) faces.push_back({f.c_str(), pick(styles)});
    // Some faces carry other names drawn from the same pool.
    std::map<std::string, std::vector<std::string>> others;
    for (const std::string& f : families)
      if (random() % 3 == 0) others[f] = {pick(pool), pick(pool)};
    OtherNames names(others);
    TestCatalogue cat(faces);

    for (int k = 0; k < 20; ++k) {
      const std::string family = pick(requests);
      const int weight = pick(weights), slant = pick(slants);
      const char* lang = random() % 3 == 0 ? "ja" : nullptr;
      SCOPED_TRACE("\"" + family + "\" " + std::to_string(weight) + "/" + std::to_string(slant));
      PatternPtr req = request(family.c_str(), weight, slant, lang);

      Answer off_match;
      std::vector<const vx::FontEntry*> off_list, off_sort;
      {
        LaterPassesOff off;
        PatternPtr got(FcFontMatch(nullptr, req.get(), nullptr));
        off_match = answer_of(got.get());
        SetPtr list(FcFontList(nullptr, req.get(), nullptr));
        off_list = listed(list.get());
        FcResult code;
        SetPtr sort(FcFontSort(nullptr, req.get(), FcFalse, nullptr, &code));
        off_sort = listed(sort.get());
      }
      PatternPtr got(FcFontMatch(nullptr, req.get(), nullptr));
      const Answer on_match = answer_of(got.get());
      SetPtr list(FcFontList(nullptr, req.get(), nullptr));
      FcResult code;
      SetPtr sort(FcFontSort(nullptr, req.get(), FcFalse, nullptr, &code));
      if (off_match.entry != nullptr) {
        EXPECT_EQ(on_match, off_match);
        ++kept;
      } else if (on_match.entry != nullptr) {
        ++added;
      }
      if (!off_list.empty()) {
        EXPECT_EQ(listed(list.get()), off_list);
      }
      if (!off_sort.empty()) {
        EXPECT_EQ(listed(sort.get()), off_sort);
      }
      // And the answer is stable: the remembered way gives it again.
      PatternPtr again(FcFontMatch(nullptr, req.get(), nullptr));
      EXPECT_EQ(answer_of(again.get()), on_match);
    }
  }
  // Both kinds occur often enough for the comparison to mean something.
  EXPECT_GT(kept, 1000);
  EXPECT_GT(added, 300);
}

}  // namespace
