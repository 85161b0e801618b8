// Building, releasing and refreshing the catalogue.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"
#include "platform/platform.hpp"
#include "support/catalogue_env.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using vx::catalogue::g_state;
using vx::catalogue::kCacheApp;
using vx::platform::HINI;
using vx::test::CatalogueFace;
using vx::test::CatalogueTest;

std::time_t g_now = 0;
std::time_t test_clock() noexcept { return g_now; }

class Lifecycle : public CatalogueTest {
 protected:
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
// first stay readable (patterns may hold them) until fini frees them all.
TEST_F(Lifecycle, InitTwiceKeepsTheEarlierListUntilFini) {
  ASSERT_EQ(FcInit(), FcTrue);
  const vx::catalogue::FontEntry* first = g_state.first_entry;
  void* const marker = g_state.init_marker;
  const FT_Library library = g_state.ft_library;
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(FcInit(), FcTrue);
  EXPECT_EQ(vx::test::catalogue_faces(), all());
  EXPECT_NE(g_state.first_entry, first);
  EXPECT_NE(g_state.init_marker, marker);
  EXPECT_NE(g_state.ft_library, library);
  EXPECT_STREQ(first->family, "Helvetica");  // still allocated
  EXPECT_EQ(first->next->index, 0u);
  FcFini();
  EXPECT_EQ(g_state.retired, nullptr);
}

TEST_F(Lifecycle, FiniReleasesEverythingAndTwiceDoesNothing) {
  FcFini();  // before any init
  EXPECT_EQ(g_state.first_entry, nullptr);
  ASSERT_EQ(FcInit(), FcTrue);
  const std::time_t scanned = g_state.scan_time;
  EXPECT_EQ(scanned, g_now);
  for (int i = 0; i < 2; ++i) {
    FcFini();
    EXPECT_EQ(g_state.ft_library, nullptr);
    EXPECT_EQ(g_state.init_marker, nullptr);
    EXPECT_EQ(g_state.first_entry, nullptr);
    EXPECT_EQ(g_state.last_entry, nullptr);
    EXPECT_EQ(g_state.scan_time, scanned);
    EXPECT_EQ(g_state.cache_profile, vx::platform::HINI_USERPROFILE);
  }
}

TEST_F(Lifecycle, ReinitializeRebuildsWithAMarkerAllocatedFirst) {
  ASSERT_EQ(FcInit(), FcTrue);
  void* const marker = g_state.init_marker;
  g_now += 5;
  EXPECT_EQ(FcInitReinitialize(), FcTrue);
  EXPECT_NE(g_state.init_marker, nullptr);
  EXPECT_NE(g_state.init_marker, marker);
  EXPECT_EQ(g_state.retired, nullptr);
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
    const vx::catalogue::FontEntry* first = g_state.first_entry;
    g_now = built + c.elapsed;
    EXPECT_EQ(FcInitBringUptoDate(), FcTrue);
    EXPECT_EQ(g_state.scan_time, c.rebuilds ? g_now : built);
    if (!c.rebuilds) {
      EXPECT_EQ(g_state.first_entry, first);
    }
    EXPECT_EQ(vx::test::catalogue_faces(), all());
    g_now = built + 1000;
  }
}

TEST_F(Lifecycle, BringUpToDateBeforeInitBuildsAndAfterFiniWaits) {
  g_state.scan_time = 0;  // as at load
  EXPECT_EQ(FcInitBringUptoDate(), FcTrue);
  EXPECT_NE(g_state.init_marker, nullptr);
  EXPECT_EQ(vx::test::catalogue_faces(), all());

  FcFini();
  g_now += 10;
  EXPECT_EQ(FcInitBringUptoDate(), FcTrue);
  EXPECT_EQ(g_state.init_marker, nullptr);
  EXPECT_EQ(g_state.first_entry, nullptr);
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
    EXPECT_NE(g_state.init_marker, nullptr);
    EXPECT_EQ(g_state.first_entry, nullptr);
    EXPECT_EQ(g_state.last_entry, nullptr);
    with_cache([&](HINI ini) { EXPECT_TRUE(keys_of(ini, kCacheApp).empty()); });
    FcFini();
  }
}

}  // namespace
