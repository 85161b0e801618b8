// The prepared name tests (a request folded and hashed once, each entry's
// folded family, length and hash made with the entry) against the plain
// case-insensitive functions, over random catalogues and requests: every
// answer must be the same.
#include "vx.hpp"

#include "font_entry.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/match.hpp"
#include "select/names.hpp"
#include "support/test_catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vx::select;

// Names built from pieces that make the tests work: long shared prefixes in
// both cases, every ASCII letter in both cases, the bytes a case bit away
// from letters, bytes above 0x7F (Latin-1 capitals among them, which must not
// fold), the empty name, and names too long for a key's room.
class NameSource {
 public:
  explicit NameSource(std::uint32_t seed) : rng_(seed) {}

  std::string next() {
    switch (pick(10)) {
      case 0: return "";
      case 1: return std::string(NameKey::kRoom + pick(3), "aA"[pick(2)]) + piece();
      default: break;
    }
    std::string s;
    const std::size_t pieces = 1 + pick(4);
    for (std::size_t i = 0; i < pieces; ++i) s += piece();
    return s;
  }

 private:
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

  std::string piece() {
    static const char* const kPrefixes[] = {
        "Noto Sans ",      "NOTO SANS ",       "noto sans ", "DejaVu Sans", "dejavu sans mono",
        "Times New Roman", "Times New Roman ", "COURIER",    "Helvetica",   "Symbol Set",
    };
    static const char kOdd[] = {'@',    '[',    '`',    '{',    ' ',    '-',    '0',    '9',
                                '\x7F', '\x80', '\xC0', '\xC9', '\xDE', '\xE0', '\xE9', '\xFF'};
    switch (pick(4)) {
      case 0: return kPrefixes[pick(std::size(kPrefixes))];
      case 1: return std::string(1, kOdd[pick(std::size(kOdd))]);
      default: {
        std::string letters;
        const std::size_t n = 1 + pick(3);
        for (std::size_t i = 0; i < n; ++i)
          letters += static_cast<char>((pick(2) ? 'A' : 'a') + pick(26));
        return letters;
      }
    }
  }

  std::mt19937 rng_;
};

struct EntryDone {
  void operator()(vx::FontEntry* e) const noexcept { vx::deallocate(e); }
};

TEST(PreparedNames, AnswerAsThePlainTestsOverRandomNames) {
  NameSource names(20231);
  std::vector<std::string> families;
  std::vector<std::unique_ptr<vx::FontEntry, EntryDone>> entries;
  for (int i = 0; i < 300; ++i) {
    families.push_back(names.next());
    entries.emplace_back(vx::make_font_entry("/f.ttf", families.back().c_str(), "Regular", 0));
    ASSERT_NE(entries.back(), nullptr);
  }
  // Every family also as a request (equal names, one inside another), and
  // the generic groups' own names.
  std::vector<std::string> requests = families;
  for (int i = 0; i < 300; ++i) requests.push_back(names.next());
  for (const char* g : {"serif", "SANS", "monospace", "ZapfDingbats", "OpenSymbol"})
    requests.emplace_back(g);

  int equal = 0, contained = 0;
  for (const std::string& r : requests) {
    const NameKey key(r.c_str());
    const GenericGroup* group = generic_group_of(r.c_str(), GroupUse::kMatch);
    std::unique_ptr<SubstituteKey> substitute;
    if (group != nullptr) substitute = std::make_unique<SubstituteKey>(*group);
    for (const auto& e : entries) {
      SCOPED_TRACE(testing::PrintToString(std::string(e->family)) + " | " +
                   testing::PrintToString(r));
      ASSERT_STREQ(e->family, families[static_cast<std::size_t>(&e - entries.data())].c_str());
      const bool is_equal = vx::equal_ignore_case(e->family, r.c_str());
      const bool is_contained = vx::contains_ignore_case(e->family, r.c_str());
      ASSERT_EQ(key.equals(*e), is_equal);
      ASSERT_EQ(key.contained_in(*e), is_contained);
      if (substitute != nullptr) {
        ASSERT_EQ(substitute->matches(*e), is_substitute(*group, e->family));
      }
      equal += is_equal ? 1 : 0;
      contained += is_contained ? 1 : 0;
    }
  }
  // The sample holds both answers of both tests in fair number.
  EXPECT_GT(equal, 300);
  EXPECT_GT(contained, 2 * equal);
}

TEST(PreparedNames, ListingAnswersAsThePlainContainmentOverRandomCatalogues) {
  NameSource names(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> families;
    for (int i = 0; i < 60; ++i) families.push_back(names.next());
    families.push_back("Times New Roman ");  // the substitute of serif, which ends a listing
    for (int i = 0; i < 20; ++i) families.push_back(names.next());
    std::vector<vx::test::Face> faces;
    for (const std::string& f : families) faces.push_back({f.c_str(), "Regular"});
    vx::test::TestCatalogue cat(faces);
    vx::link_ahead(&cat[0]);  // as a build links its list

    // The whole catalogue, in an array of the size that adding one by one
    // reaches.
    FcFontSet* all = list_family(nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->nfont, static_cast<int>(cat.size()));
    EXPECT_EQ(all->sfont, 96);
    vx::pattern::font_set_destroy(all);

    std::vector<std::string> requests = {"serif", "tms rmn", families[3], families[61]};
    for (int i = 0; i < 10; ++i) requests.push_back(names.next());
    for (const std::string& r : requests) {
      SCOPED_TRACE(testing::PrintToString(r));
      const GenericGroup* group = generic_group_of(r.c_str(), GroupUse::kList);
      std::vector<int> expected;
      for (std::size_t i = 0; i < cat.size(); ++i) {
        if (vx::contains_ignore_case(cat[i].family, r.c_str())) {
          expected.push_back(static_cast<int>(i));
        } else if (group != nullptr && is_substitute(*group, cat[i].family)) {
          expected.push_back(static_cast<int>(i));
          break;
        }
      }
      FcFontSet* set = list_family(r.c_str());
      ASSERT_NE(set, nullptr);
      std::vector<int> got;
      for (int i = 0; i < set->nfont; ++i) got.push_back(cat.position(set->fonts[i]->entry));
      EXPECT_EQ(got, expected);
      vx::pattern::font_set_destroy(set);
    }
  }
}

// Records the entries that each pass admits, in the order it saw them.
class Admitted : public MatchObserver {
 public:
  void candidate(Pass pass, const vx::FontEntry& e, Score score, bool) noexcept override {
    seen[static_cast<int>(pass)].push_back(&e);
    last_perfect[static_cast<int>(pass)] = score.value() == kPerfectScore;
  }
  std::vector<const vx::FontEntry*> seen[3];
  bool last_perfect[3] = {};
};

// Each pass admits the entries that the plain test admits, in list order,
// up to the end or to a perfect score.
TEST(PreparedNames, MatchPassesAdmitAsThePlainTestsOverRandomCatalogues) {
  NameSource names(99);
  const char* const styles[] = {"Regular", "Bold", "Italic", "Bold Oblique", "Light"};
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> families;
    for (int i = 0; i < 50; ++i) families.push_back(names.next());
    families.push_back(round % 2 ? "Helvetica" : "TIMES NEW ROMAN ");
    std::vector<vx::test::Face> faces;
    for (std::size_t i = 0; i < families.size(); ++i)
      faces.push_back({families[i].c_str(), styles[(i * 7 + round) % std::size(styles)]});
    vx::test::TestCatalogue cat(faces);
    vx::link_ahead(&cat[0]);  // as a build links its list

    std::vector<std::string> requests = {"serif", "sans", families[5], families[20]};
    for (int i = 0; i < 10; ++i) requests.push_back(names.next());
    for (const std::string& r : requests) {
      for (const auto& [weight, slant] : {std::pair{100, 0}, std::pair{200, 100}}) {
        SCOPED_TRACE(testing::PrintToString(r) + " weight " + std::to_string(weight));
        Admitted observer;
        (void)select_entry(Request{r.c_str(), weight, slant, true, 0.0}, &observer);
        const GenericGroup* group = generic_group_of(r.c_str(), GroupUse::kMatch);
        const auto plain = [&](int pass, const vx::FontEntry& e) {
          switch (pass) {
            case 0: return vx::equal_ignore_case(e.family, r.c_str());
            case 1: return group != nullptr && is_substitute(*group, e.family);
            default: return vx::contains_ignore_case(e.family, r.c_str());
          }
        };
        for (int pass = 0; pass < 3; ++pass) {
          std::vector<const vx::FontEntry*> expected;
          for (std::size_t i = 0; i < cat.size(); ++i)
            if (plain(pass, cat[i])) expected.push_back(&cat[i]);
          const auto& seen = observer.seen[pass];
          // A later pass runs only when the earlier ones admitted nothing.
          if (seen.empty()) continue;
          ASSERT_LE(seen.size(), expected.size());
          EXPECT_TRUE(std::equal(seen.begin(), seen.end(), expected.begin()));
          if (seen.size() < expected.size()) {
            EXPECT_TRUE(observer.last_perfect[pass]);
          }
        }
      }
    }
  }
}

// The sweep visits the list in order and stops where asked, whether the
// ahead links are all set, missing, or missing here and there.
TEST(SweepEntries, VisitsInListOrderWithAndWithoutAheadLinks) {
  enum class Links { kNone, kAll, kSome };
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, vx::kAheadStep - 1, vx::kAheadStep,
                              vx::kAheadStep + 1, 2 * vx::kAheadStep, 5 * vx::kAheadStep + 3}) {
    std::vector<std::unique_ptr<vx::FontEntry, EntryDone>> entries;
    for (std::size_t i = 0; i < n; ++i) {
      entries.emplace_back(
          vx::make_font_entry("/f.ttf", "F", "Regular", static_cast<std::uint32_t>(i)));
      ASSERT_NE(entries.back(), nullptr);
      if (i > 0) entries[i - 1]->next = entries[i].get();
    }
    vx::FontEntry* const first = n > 0 ? entries.front().get() : nullptr;
    for (const Links links : {Links::kNone, Links::kAll, Links::kSome}) {
      if (links != Links::kNone) vx::link_ahead(first);
      if (links == Links::kSome)
        for (std::size_t i = 3; i < n; i += 7) entries[i]->ahead = nullptr;
      for (const std::size_t stop : {std::size_t{0}, n / 2, n + 1}) {
        SCOPED_TRACE("n " + std::to_string(n) + ", links " +
                     std::to_string(static_cast<int>(links)) + ", stop " + std::to_string(stop));
        std::vector<std::uint32_t> seen;
        vx::sweep_entries(first, [&](const vx::FontEntry& e) {
          seen.push_back(e.index);
          return e.index != stop;
        });
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < n && i <= stop; ++i) expected.push_back(i);
        EXPECT_EQ(seen, expected);
      }
    }
  }
}

}  // namespace
