// Building, releasing and refreshing the catalogue.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"
#include "support/heap_count.hpp"
#include "support/pattern_ptr.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::catalogue::Build;
using vx::catalogue::g_state;
using vx::catalogue::kCacheApp;
using vx::platform::HINI;
using vx::test::CatalogueFace;
using vx::test::CatalogueTest;
using vx::test::FontSetPtr;
using vx::test::HeapCount;
using vx::test::PatternPtr;

// Bytes of heap in use, as the fixture's count sees them.
long long heap_in_use() { return HeapCount::bytes(); }

long long distance(long long a, long long b) { return a > b ? a - b : b - a; }

// What the heap may differ by between two states that hold the same
// catalogues: allocator rounding, never a catalogue (of four faces here).
constexpr long long kHeapSlack = 256;

// The build that a result pattern holds.
const Build* build_of(const FcPattern* p) { return reinterpret_cast<const Build*>(p->build); }

// File and index of each pattern of a set, as read through its entry.
std::vector<std::pair<std::string, int>> faces_of(const FcFontSet& set) {
  std::vector<std::pair<std::string, int>> out;
  for (int i = 0; i < set.nfont; ++i) {
    FcChar8* file = nullptr;
    int index = -1;
    EXPECT_EQ(FcPatternGetString(set.fonts[i], FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(FcPatternGetInteger(set.fonts[i], FC_INDEX, 0, &index), FcResultMatch);
    out.emplace_back(file != nullptr ? vx::test::text(file) : "", index);
  }
  return out;
}

std::time_t g_now = 0;
std::time_t test_clock() noexcept { return g_now; }

class Lifecycle : public CatalogueTest {
 protected:
  HeapCount heap_;
  void SetUp() override {
    g_now = 1'000'000;
    vx::platform::clock_set_for_testing(test_clock);
    font_ = copy_fixture("family-helvetica-regular.ttf", "regular.ttf");
    ttc_ = copy_fixture("collection-3.ttc", "three.ttc");
    install("regular", font_);
    install("three", ttc_);
  }
  std::vector<CatalogueFace> all() const {
    return {{font_, 0, "Helvetica", "Regular"},
            {ttc_, 0, "Collection One", "Regular"},
            {ttc_, 1, "Collection Two", "Bold"},
            {ttc_, 2, "Collection Three", "Italic"}};
  }
  std::string font_, ttc_;
};

// A second init builds a new list of each face once; the entries of the
// first stay readable while a pattern refers to them, and go with the last
// such pattern.
TEST_F(Lifecycle, InitTwiceKeepsTheEarlierListWhileAPatternHoldsIt) {
  ASSERT_EQ(FcInit(), FcTrue);
  const vx::FontEntry* first = vx::catalogue::current().first_entry;
  void* const marker = vx::catalogue::current().init_marker;
  const FT_Library library = vx::catalogue::current().ft_library;
  ASSERT_NE(marker, nullptr);
  const long long one = heap_in_use();
  FontSetPtr held(FcConfigGetFonts(nullptr, FcSetSystem));
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), all());
  EXPECT_NE(vx::catalogue::current().first_entry, first);
  EXPECT_NE(vx::catalogue::current().init_marker, marker);
  EXPECT_NE(vx::catalogue::current().ft_library, library);
  const Build* const earlier = build_of(held->fonts[0]);
  ASSERT_NE(earlier, nullptr);
  EXPECT_NE(earlier, g_state.build);
  EXPECT_EQ(earlier->first_entry, first);
  EXPECT_EQ(earlier->init_marker, marker);
  EXPECT_EQ(earlier->ft_library, library);
  EXPECT_EQ(earlier->hold.holders, 4u);
  EXPECT_EQ(held->fonts[0]->entry, first);
  EXPECT_STREQ(first->family, "Helvetica");
  EXPECT_EQ(first->next->index, 0u);
  held.reset();  // the earlier build goes with it: one catalogue is left
  EXPECT_LE(distance(heap_in_use(), one), kHeapSlack);
  EXPECT_EQ(g_state.build->hold.holders, 0u);
}

// Without patterns every earlier build goes at once: a hundred inits hold
// the heap of one.
TEST_F(Lifecycle, RepeatedInitHoldsOneCatalogue) {
  ASSERT_EQ(FcInit(), FcTrue);
  const long long one = heap_in_use();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_LE(distance(heap_in_use(), one), kHeapSlack);
  FcFini();
  // One catalogue is more than the slack, so the bound above would catch
  // one kept catalogue.
  EXPECT_GT(one - heap_in_use(), kHeapSlack);
}

// Every kind of result pattern holds the build its entry came from, for as
// long as it lives, through any number of later inits; the last one gone
// releases that build.
TEST_F(Lifecycle, ResultsHoldTheirBuildUntilDestroyed) {
  const auto request = [](const char* family) {
    PatternPtr p(FcPatternCreate());
    EXPECT_EQ(FcPatternAddString(p.get(), FC_FAMILY, vx::test::u8(family)), FcTrue);
    FcDefaultSubstitute(p.get());
    return p;
  };
  const auto match = [&] {
    FcResult r;
    return FcFontMatch(nullptr, request("Collection Two").get(), &r);
  };
  const auto one = [](FcPattern* p) {
    FontSetPtr set(FcFontSetCreate());
    EXPECT_EQ(FcFontSetAdd(set.get(), p), FcTrue);
    return set;
  };
  const struct {
    const char* what;
    std::function<FontSetPtr()> make;
    std::vector<std::pair<std::string, int>> faces;  // file, index
  } cases[] = {
      {"match", [&] { return one(match()); }, {{ttc_, 1}}},
      {"list",
       [&] { return FontSetPtr(FcFontList(nullptr, request("Collection").get(), nullptr)); },
       {{ttc_, 0}, {ttc_, 1}, {ttc_, 2}}},
      {"sort",
       [&] {
         FcResult r;
         return FontSetPtr(FcFontSort(nullptr, request("Helvetica").get(), FcFalse, nullptr, &r));
       },
       {{font_, 0}}},
      {"system set",
       [] { return FontSetPtr(FcConfigGetFonts(nullptr, FcSetSystem)); },
       {{font_, 0}, {ttc_, 0}, {ttc_, 1}, {ttc_, 2}}},
      {"duplicate of a destroyed match",
       [&] {
         PatternPtr original(match());
         return one(FcPatternDuplicate(original.get()));
       },
       {{ttc_, 1}}},
      {"match referenced twice, destroyed once",
       [&] {
         FcPattern* p = match();
         FcPatternReference(p);
         FcPatternDestroy(p);
         return one(p);
       },
       {{ttc_, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(FcInit(), FcTrue);
    const long long before = heap_in_use();
    FontSetPtr results = c.make();
    ASSERT_NE(results, nullptr);
    ASSERT_GT(results->nfont, 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(FcInit(), FcTrue);
    const Build* const held = build_of(results->fonts[0]);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, g_state.build);
    for (int i = 0; i < results->nfont; ++i) EXPECT_EQ(build_of(results->fonts[i]), held);
    EXPECT_EQ(held->hold.holders, c.faces.size());
    EXPECT_EQ(faces_of(*results), c.faces);
    results.reset();
    EXPECT_LE(distance(heap_in_use(), before), kHeapSlack);
  }
}

// Fini releases only what no pattern holds: sets of an earlier build and of
// the current one stay readable after it, through a later init too, and the
// last destroy releases each build.
TEST_F(Lifecycle, FontSetsDestroyedAfterFini) {
  const std::vector<std::pair<std::string, int>> faces = {
      {font_, 0}, {ttc_, 0}, {ttc_, 1}, {ttc_, 2}};
  ASSERT_EQ(FcInit(), FcTrue);
  FcFini();  // what the process keeps after its first build is made now
  const long long none = heap_in_use();

  ASSERT_EQ(FcInit(), FcTrue);
  FontSetPtr earlier(FcConfigGetFonts(nullptr, FcSetSystem));
  g_now += 5;
  ASSERT_EQ(FcInitReinitialize(), FcTrue);  // its fini retires the first build
  FontSetPtr current(FcConfigGetFonts(nullptr, FcSetSystem));
  ASSERT_NE(earlier, nullptr);
  ASSERT_NE(current, nullptr);
  EXPECT_NE(build_of(earlier->fonts[0]), build_of(current->fonts[0]));
  FcFini();
  EXPECT_EQ(g_state.build, nullptr);
  EXPECT_EQ(vx::catalogue::current().ft_library, nullptr);
  EXPECT_EQ(vx::catalogue::current().init_marker, nullptr);
  EXPECT_EQ(vx::catalogue::current().first_entry, nullptr);
  EXPECT_EQ(build_of(earlier->fonts[0])->hold.holders, faces.size());
  EXPECT_EQ(build_of(current->fonts[0])->hold.holders, faces.size());
  EXPECT_EQ(faces_of(*earlier), faces);
  EXPECT_EQ(faces_of(*current), faces);

  const long long both = heap_in_use();
  earlier.reset();  // a whole catalogue goes with the set
  EXPECT_GT(both - heap_in_use(), kHeapSlack);
  ASSERT_EQ(FcInit(), FcTrue);
  FcFini();
  EXPECT_EQ(faces_of(*current), faces);
  current.reset();
  EXPECT_LE(distance(heap_in_use(), none), kHeapSlack);
}

TEST_F(Lifecycle, FiniReleasesEverythingAndTwiceDoesNothing) {
  FcFini();  // before any init
  EXPECT_EQ(vx::catalogue::current().first_entry, nullptr);
  ASSERT_EQ(FcInit(), FcTrue);
  const std::time_t scanned = g_state.scan_time;
  EXPECT_EQ(scanned, g_now);
  for (int i = 0; i < 2; ++i) {
    FcFini();
    EXPECT_EQ(vx::catalogue::current().ft_library, nullptr);
    EXPECT_EQ(vx::catalogue::current().init_marker, nullptr);
    EXPECT_EQ(vx::catalogue::current().first_entry, nullptr);
    EXPECT_EQ(vx::catalogue::current().last_entry, nullptr);
    EXPECT_EQ(g_state.scan_time, scanned);
  }
}

TEST_F(Lifecycle, ReinitializeRebuildsWithAMarkerAllocatedFirst) {
  ASSERT_EQ(FcInit(), FcTrue);  // cold: the records are written
  g_now += 5;
  ASSERT_EQ(FcInitReinitialize(), FcTrue);  // warm, as every later build
  void* const marker = vx::catalogue::current().init_marker;
  const long long one = heap_in_use();
  g_now += 5;
  EXPECT_EQ(FcInitReinitialize(), FcTrue);
  EXPECT_NE(vx::catalogue::current().init_marker, nullptr);
  EXPECT_NE(vx::catalogue::current().init_marker, marker);
  EXPECT_LE(distance(heap_in_use(), one), kHeapSlack);  // nothing holds the first build
  EXPECT_EQ(g_state.scan_time, g_now);
  EXPECT_EQ(vx::test::catalogue_faces(), all());
}

// Rebuilds only when the last complete build is more than 30 seconds old
// (the clock may also have gone back).
TEST_F(Lifecycle, BringUpToDateAfterThirtySeconds) {
  const struct {
    std::time_t elapsed;
    bool rebuilds;
  } cases[] = {{0, false}, {30, false}, {31, true}, {-100, false}, {86400, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsed);
    ASSERT_EQ(FcInitReinitialize(), FcTrue);
    const std::time_t built = g_state.scan_time;
    const vx::FontEntry* first = vx::catalogue::current().first_entry;
    g_now = built + c.elapsed;
    EXPECT_EQ(FcInitBringUptoDate(), FcTrue);
    EXPECT_EQ(g_state.scan_time, c.rebuilds ? g_now : built);
    if (!c.rebuilds) {
      EXPECT_EQ(vx::catalogue::current().first_entry, first);
    }
    EXPECT_EQ(vx::test::catalogue_faces(), all());
    g_now = built + 1000;
  }
}

TEST_F(Lifecycle, BringUpToDateBeforeInitBuildsAndAfterFiniWaits) {
  // More than 30 seconds after any build this process made before (none:
  // the scan time is 0, as at load).
  g_now = g_state.scan_time + 31;
  EXPECT_EQ(FcInitBringUptoDate(), FcTrue);
  EXPECT_NE(vx::catalogue::current().init_marker, nullptr);
  EXPECT_EQ(vx::test::catalogue_faces(), all());

  FcFini();
  g_now += 10;
  EXPECT_EQ(FcInitBringUptoDate(), FcTrue);
  EXPECT_EQ(vx::catalogue::current().init_marker, nullptr);
  EXPECT_EQ(vx::catalogue::current().first_entry, nullptr);
}

// Without installed fonts the build succeeds with an empty catalogue and
// deletes every stored record.
TEST_F(CatalogueTest, EmptyOrMissingInstalledFontList) {
  for (const bool with_empty_value : {false, true}) {
    SCOPED_TRACE(with_empty_value);
    if (with_empty_value) install("blank", "");
    with_cache([&](HINI ini) {
      ASSERT_TRUE(vx::platform::PrfWriteProfileData(ini, kCacheApp, "C:\\OLD.TTF\\0000", "x", 1));
    });
    ASSERT_EQ(FcInit(), FcTrue);
    EXPECT_NE(vx::catalogue::current().init_marker, nullptr);
    EXPECT_EQ(vx::catalogue::current().first_entry, nullptr);
    EXPECT_EQ(vx::catalogue::current().last_entry, nullptr);
    with_cache([&](HINI ini) { EXPECT_TRUE(keys_of(ini, kCacheApp).empty()); });
    FcFini();
  }
}

}  // namespace
