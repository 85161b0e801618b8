// Allocation failures. This executable replaces the global operator new with
// a countdown: with the countdown at k, the k-th allocation from then on
// fails. Each test runs its operation for k = 0, 1, ... until a run meets no
// failure, and checks that every run gives the operation's failure result or
// its full result, never a crash, and that ASan sees no leak.
#include "vx.hpp"

#include "catalogue/other_names.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "platform/platform.hpp"
#include "support/files.hpp"
#include "support/pattern_ptr.hpp"
#include "support/test_catalogue.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

long g_countdown = -1;  // -1: never fail
bool g_failed = false;
std::size_t g_fail_size = 0;  // nonzero: the next allocation of this size fails

void* counted_alloc(std::size_t n) {
  if (g_fail_size != 0 && n == g_fail_size) {
    g_fail_size = 0;
    g_failed = true;
    return nullptr;
  }
  if (g_countdown == 0) {
    g_countdown = -1;
    g_failed = true;
    return nullptr;
  }
  if (g_countdown > 0) --g_countdown;
  return std::malloc(n == 0 ? 1 : n);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = counted_alloc(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using vx::test::PatternPtr;
using vx::test::u8;

// Runs body(failed) with the k-th allocation failing, for k = 0, 1, ...,
// until a run allocates without meeting the failure. body gets whether this
// run met a failure, and checks the result accordingly.
template <class F>
void for_each_failure(F&& body) {
  for (long k = 0; k < 10000; ++k) {
    SCOPED_TRACE("failing allocation " + std::to_string(k));
    g_failed = false;
    g_countdown = k;
    body();
    const bool failed = g_failed;
    g_countdown = -1;
    if (!failed) return;
  }
  ADD_FAILURE() << "never ran without a failure";
}

bool failed_now() { return g_failed; }

TEST(AllocFail, CreateAndDuplicate) {
  for_each_failure([] {
    PatternPtr p(FcPatternCreate());
    if (failed_now()) {
      EXPECT_EQ(p, nullptr);
      return;
    }
    ASSERT_NE(p, nullptr);
  });
  PatternPtr src(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(src.get(), FC_FAMILY, u8("Family")));
  ASSERT_TRUE(FcPatternAddString(src.get(), FC_STYLE, u8("Style")));
  for_each_failure([&] {
    PatternPtr dup(FcPatternDuplicate(src.get()));
    // The record or one of the strings failed: either no duplicate, or a
    // duplicate whose uncopied string is absent.
    if (dup == nullptr) return;
    if (dup->family != nullptr) EXPECT_STREQ(dup->family, "Family");
    if (dup->style != nullptr) EXPECT_STREQ(dup->style, "Style");
    if (!failed_now()) {
      EXPECT_STREQ(dup->family, "Family");
      EXPECT_STREQ(dup->style, "Style");
    }
  });
}

TEST(AllocFail, AddStringLeavesThePropertyAbsent) {
  PatternPtr p(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(p.get(), FC_FAMILY, u8("Old")));
  for_each_failure([&] {
    EXPECT_EQ(FcPatternAddString(p.get(), FC_FAMILY, u8("New")), FcTrue);
    if (failed_now())
      EXPECT_EQ(p->family, nullptr);
    else
      EXPECT_STREQ(p->family, "New");
  });
}

TEST(AllocFail, BuildDestroysOnlyWhatItCreated) {
  vx::test::TestEnv env;
  FcInit();  // so that the build does not start the library inside the loop
  for_each_failure([] {
    PatternPtr p(FcPatternBuild(nullptr, FC_WEIGHT, FcTypeInteger, 200, nullptr));
    if (p == nullptr) {
      EXPECT_TRUE(failed_now());
      return;
    }
    EXPECT_EQ(p->weight, 200);
  });
  PatternPtr mine(FcPatternCreate());
  for_each_failure([&] {
    FcPattern* r = FcPatternBuild(mine.get(), FC_FAMILY, FcTypeString, "Name", nullptr);
    EXPECT_EQ(r, mine.get());  // a failed copy leaves family absent, still a success
    EXPECT_EQ(mine->ref_count, 1);
  });
  FcFini();
}

TEST(AllocFail, FontSetAddKeepsSetAndReference) {
  for_each_failure([] {
    FcFontSet* s = FcFontSetCreate();
    if (s == nullptr) {
      EXPECT_TRUE(failed_now());
      return;
    }
    for (int i = 0; i < 40; ++i) {
      FcPattern* p = FcPatternCreate();
      if (p == nullptr) break;
      const int before_n = s->nfont, before_s = s->sfont;
      FcPattern** const before_fonts = s->fonts;
      if (FcFontSetAdd(s, p) == FcFalse) {
        EXPECT_EQ(s->nfont, before_n);
        EXPECT_EQ(s->sfont, before_s);
        EXPECT_EQ(s->fonts, before_fonts);
        EXPECT_EQ(p->ref_count, 1);
        FcPatternDestroy(p);  // still the caller's
        break;
      }
    }
    FcFontSetDestroy(s);
  });
}

// Selection allocates only its results: each call gives its whole answer or
// its failure value, never a partial list or another face.
TEST(AllocFail, SelectionResults) {
  std::vector<vx::test::Face> faces;
  for (int i = 0; i < 40; ++i) faces.push_back({"Helvetica", i == 39 ? "Regular" : "Bold"});
  vx::test::TestCatalogue catalogue(faces);
  PatternPtr request(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(request.get(), FC_FAMILY, u8("Helvetica")));
  FcDefaultSubstitute(request.get());

  for_each_failure([&] {
    FcResult result = FcResultMatch;
    PatternPtr match(FcFontMatch(nullptr, request.get(), &result));
    if (match == nullptr) {
      EXPECT_TRUE(failed_now());
      EXPECT_EQ(result, FcResultNoMatch);
      return;
    }
    EXPECT_EQ(result, FcResultMatch);
    EXPECT_STREQ(match->family, "Helvetica");
    EXPECT_EQ(catalogue.position(match->entry), 39);
  });
  for_each_failure([&] {
    vx::test::FontSetPtr list(FcFontList(nullptr, request.get(), nullptr));
    if (list == nullptr) {
      EXPECT_TRUE(failed_now());
      return;
    }
    EXPECT_EQ(list->nfont, 40);  // never a partial list
  });
  for_each_failure([&] {
    FcResult result = FcResultMatch;
    vx::test::FontSetPtr sorted(FcFontSort(nullptr, request.get(), FcFalse, nullptr, &result));
    if (sorted == nullptr) {
      EXPECT_TRUE(failed_now());
      EXPECT_EQ(result, FcResultNoMatch);
      return;
    }
    ASSERT_EQ(sorted->nfont, 1);
    EXPECT_EQ(result, FcResultMatch);
    EXPECT_EQ(catalogue.position(sorted->fonts[0]->entry), 39);
  });
}

// The later passes gather the catalogue's names on their first run: a run
// whose memory fails gives its failure value and keeps nothing half-made,
// so the next call builds the whole index and answers.
TEST(AllocFail, LaterPassesGatherTheirNamesWholeOrNotAtAll) {
  vx::test::TestEnv env;
  vx::test::TestCatalogue catalogue{{"DejaVu Sans Mono", "Book"}, {"Nimbus Mono PS", "Regular"}};
  PatternPtr request(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(request.get(), FC_FAMILY, u8("monospace")));
  FcDefaultSubstitute(request.get());
  for_each_failure([&] {
    vx::catalogue::name_index_forget();  // every run gathers the names afresh
    FcResult result = FcResultMatch;
    PatternPtr match(FcFontMatch(nullptr, request.get(), &result));
    if (match == nullptr) {
      EXPECT_TRUE(failed_now());
      EXPECT_EQ(result, FcResultNoMatch);
      PatternPtr again(FcFontMatch(nullptr, request.get(), &result));
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(catalogue.position(again->entry), 1);
      return;
    }
    EXPECT_EQ(catalogue.position(match->entry), 1);
  });
  for_each_failure([&] {
    vx::catalogue::name_index_forget();
    vx::test::FontSetPtr list(FcFontList(nullptr, request.get(), nullptr));
    if (list == nullptr) {
      EXPECT_TRUE(failed_now());
      return;
    }
    // Never a partial list; an index that could not be made lists nothing
    // more than the walk did, and is made by the next call.
    if (list->nfont == 0) {
      EXPECT_TRUE(failed_now());
      list.reset(FcFontList(nullptr, request.get(), nullptr));
      ASSERT_NE(list, nullptr);
    }
    ASSERT_EQ(list->nfont, 1);
    EXPECT_EQ(catalogue.position(list->fonts[0]->entry), 1);
  });
}

// Building the catalogue, with a record of every face written to the cache:
// every run ends with FcTrue or FcFalse and a consistent state, and a
// failed start of FcPatternBuild is retried by the next build.
TEST(AllocFail, CatalogueBuildAndLazyStart) {
  vx::test::TestEnv env;
  const std::string fonts[] = {"family-helvetica-regular.ttf", "collection-3.ttc",
                               "names-lang.ttf"};
  for (const std::string& f : fonts) {
    const std::string path = vx::test::fixture(f);
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(
        vx::platform::HINI_USERPROFILE, "PM_Fonts", f.c_str(), path.c_str(),
        static_cast<vx::platform::ULONG>(path.size() + 1)));
  }
  const auto faces = [] {
    int n = 0;
    for (const auto* e = vx::catalogue::current().first_entry; e != nullptr; e = e->next) ++n;
    return n;
  };
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "from the cache" : "fresh");
    for_each_failure([&] {
      const FcBool ok = FcInit();
      g_countdown = -1;
      EXPECT_LE(faces(), 5);
      if (!failed_now()) EXPECT_EQ(faces(), 5);
      (void)ok;
      FcFini();
      EXPECT_EQ(vx::catalogue::current().first_entry, nullptr);
      EXPECT_EQ(vx::catalogue::current().init_marker, nullptr);
    });
    ASSERT_EQ(FcInit(), FcTrue);  // leaves a complete cache for the second round
    FcFini();
  }
  for_each_failure([&] {
    PatternPtr p(FcPatternBuild(nullptr, nullptr));
    g_countdown = -1;
    const bool started = vx::catalogue::current().init_marker != nullptr;
    PatternPtr again(FcPatternBuild(nullptr, nullptr));
    EXPECT_NE(again, nullptr);
    if (!started) EXPECT_NE(vx::catalogue::current().init_marker, nullptr);
    FcFini();
  });
}

// A key list that cannot grow past its first 512 bytes: the build keeps the
// fonts whose names the first query gave, and succeeds.
TEST(AllocFail, KeyListThatCannotGrowKeepsWhatWasRead) {
  vx::test::TestEnv env;
  const std::string path = vx::test::fixture("family-helvetica-regular.ttf");
  const std::string pad(60, 'x');
  for (int i = 0; i < 12; ++i) {
    const std::string key = "font-" + std::to_string(10 + i) + pad;  // 67 bytes
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(
        vx::platform::HINI_USERPROFILE, "PM_Fonts", key.c_str(), path.c_str(),
        static_cast<vx::platform::ULONG>(path.size() + 1)));
  }
  g_failed = false;
  g_fail_size = 1024;  // the key list's first growth
  EXPECT_EQ(FcInit(), FcTrue);
  g_fail_size = 0;
  EXPECT_TRUE(g_failed);
  int faces = 0;
  for (const auto* e = vx::catalogue::current().first_entry; e != nullptr; e = e->next) ++faces;
  EXPECT_EQ(faces, 512 / 68);  // the names that fit whole
  FcFini();
}

// Rebuilding while patterns of earlier builds live, with a failure anywhere
// in two inits and a match between them: every run leaves the patterns of
// earlier builds readable and each retired build held; once the patterns
// are gone, fini leaves no build behind (and ASan no leak).
TEST(AllocFail, RepeatedInitWithLivePatterns) {
  vx::test::TestEnv env;
  const std::string fonts[] = {"family-helvetica-regular.ttf", "collection-3.ttc"};
  for (const std::string& f : fonts) {
    const std::string path = vx::test::fixture(f);
    ASSERT_TRUE(vx::platform::PrfWriteProfileData(
        vx::platform::HINI_USERPROFILE, "PM_Fonts", f.c_str(), path.c_str(),
        static_cast<vx::platform::ULONG>(path.size() + 1)));
  }
  const auto file_of = [](const FcPattern* p) {
    FcChar8* file = nullptr;
    return FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch ? vx::test::text(file) : "";
  };
  PatternPtr request(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(request.get(), FC_FAMILY, u8("Collection Two")));
  FcDefaultSubstitute(request.get());
  const std::string ttc = vx::test::fixture("collection-3.ttc");

  ASSERT_EQ(FcInit(), FcTrue);
  vx::test::FontSetPtr first(FcConfigGetFonts(nullptr, FcSetSystem));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->nfont, 4);
  std::vector<PatternPtr> kept;  // one match of each run that made one
  kept.reserve(10000);
  for_each_failure([&] {
    (void)FcInit();
    PatternPtr found(FcFontMatch(nullptr, request.get(), nullptr));
    (void)FcInit();
    g_countdown = -1;
    if (found != nullptr) {
      EXPECT_EQ(file_of(found.get()), ttc);
      kept.push_back(std::move(found));
    }
    EXPECT_NE(std::string(file_of(first->fonts[0])).find("helvetica"), std::string::npos);
    EXPECT_EQ(file_of(first->fonts[3]), ttc);
    for (const PatternPtr& p : kept) EXPECT_GT(p->build->holders, 0u);
  });
  ASSERT_FALSE(kept.empty());
  // Oldest first: each goes with the build it alone held.
  for (PatternPtr& p : kept) {
    EXPECT_EQ(file_of(p.get()), ttc);
    p.reset();
  }
  EXPECT_EQ(file_of(first->fonts[3]), ttc);
  first.reset();
  FcFini();
  EXPECT_EQ(vx::catalogue::g_state.build, nullptr);
}

}  // namespace
