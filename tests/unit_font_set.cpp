// Font sets, object sets and FcPatternBuild.
#include "vx.hpp"

#include "pattern/pattern.hpp"
#include "support/pattern_ptr.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vx::test::PatternPtr;
using vx::test::text;
using vx::test::u8;

// The array is made on demand: a new set has capacity 0 (sfont) and a null fonts pointer.
TEST(FontSet, NewSetIsEmpty) {
  FcFontSet* s = FcFontSetCreate();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nfont, 0);
  EXPECT_EQ(s->sfont, 0);
  EXPECT_EQ(s->fonts, nullptr);
  FcFontSetDestroy(s);
  FcFontSetDestroy(nullptr);
}

// 65 adds is two full blocks of 32 plus one, so the array has to grow from a non-empty state
// twice.
TEST(FontSet, GrowsBy32AndKeepsOrder) {
  FcFontSet* s = FcFontSetCreate();
  std::vector<FcPattern*> added;
  for (int i = 0; i < 65; ++i) {
    FcPattern* p = FcPatternCreate();
    p->weight = i;
    ASSERT_EQ(FcFontSetAdd(s, p), FcTrue);
    added.push_back(p);
    // Capacity after add i, in whole blocks: i = 31 still gives 32, i = 32 gives 64, i = 64 gives
    // 96.
    const int want_capacity = (i / 32 + 1) * 32;
    ASSERT_EQ(s->sfont, want_capacity) << "after add " << i + 1;
  }
  EXPECT_EQ(s->nfont, 65);
  // Compared by pointer after the last growth, so neither growing nor adding may copy or reorder
  // patterns.
  for (int i = 0; i < 65; ++i) EXPECT_EQ(s->fonts[i], added[static_cast<size_t>(i)]);
  FcFontSetDestroy(s);  // frees every pattern: ASan reports any leak
}

// An add takes over the caller's reference instead of raising the count. Destroying the set drops
// one per slot: both of twice's go, while kept falls from 2 to 1.
TEST(FontSet, HoldsOneReferencePerAdd) {
  FcFontSet* s = FcFontSetCreate();
  FcPattern* twice = FcPatternCreate();
  FcPatternReference(twice);  // one reference per add
  ASSERT_TRUE(FcFontSetAdd(s, twice));
  ASSERT_TRUE(FcFontSetAdd(s, twice));
  FcPattern* kept = FcPatternCreate();
  FcPatternReference(kept);  // outlives the set
  ASSERT_TRUE(FcFontSetAdd(s, kept));
  ASSERT_TRUE(FcFontSetAdd(s, nullptr));  // stored and counted like any pattern
  EXPECT_EQ(s->nfont, 4);
  EXPECT_EQ(s->fonts[3], nullptr);
  FcFontSetDestroy(s);
  EXPECT_EQ(kept->ref_count, 1);
  FcPatternDestroy(kept);
}

// A refused add must leave the reference with the caller, who still has to release it.
TEST(FontSet, NullSetRefused) {
  PatternPtr p(FcPatternCreate());
  EXPECT_EQ(FcFontSetAdd(nullptr, p.get()), FcFalse);
  EXPECT_EQ(p->ref_count, 1);
}

// The names passed in are dropped, and even an empty build returns an object that the caller must
// destroy.
TEST(ObjectSet, AlwaysEmpty) {
  for (FcObjectSet* os :
       {FcObjectSetBuild(nullptr), FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr)}) {
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->nobject, 0);
    EXPECT_EQ(os->sobject, 0);
    EXPECT_EQ(os->objects, nullptr);
    FcObjectSetDestroy(os);
  }
  FcObjectSetDestroy(nullptr);
}

// TearDown runs before env_ is destroyed, so the library shuts down while its test environment
// still exists.
class PatternBuild : public ::testing::Test {
 protected:
  vx::test::TestEnv env_;
  void TearDown() override { FcFini(); }
};

// Arguments come as name, type code, value, and a null in the place of a name ends the list. The
// boolean 2 is kept as given, not reduced to 1.
TEST_F(PatternBuild, NewPatternFromGroups) {
  PatternPtr p(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, "Helvetica", FC_PIXEL_SIZE,
                              FcTypeDouble, 14.0, FC_WEIGHT, FcTypeInteger, 200, FC_HINTING,
                              FcTypeBool, 2, nullptr));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->family, "Helvetica");
  EXPECT_EQ(p->pixelsize, 14.0);
  EXPECT_EQ(p->weight, 200);
  EXPECT_EQ(p->hinting, 2);
}

// The first null means that no pattern is supplied, the second ends the list at once.
TEST_F(PatternBuild, EmptyListGivesDefaults) {
  PatternPtr p(FcPatternBuild(nullptr, nullptr));
  PatternPtr fresh(FcPatternCreate());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(FcPatternEqual(p.get(), fresh.get()), FcTrue);
}

// The slant group comes last on purpose: had an earlier group consumed one argument too many or
// too few, the list would be misread and slant would not be 100.
TEST_F(PatternBuild, UnstorableCodesAreSkipped) {
  FcMatrix m{1, 0, 0, 1};
  // 5, 6 and 8 consume a pointer and store nothing; 9 consumes no value.
  PatternPtr p(FcPatternBuild(nullptr, "matrix", FcTypeMatrix, &m, "charset", FcTypeCharSet,
                              nullptr, "lang", FcTypeLangSet, nullptr, "whatever", 9, FC_SLANT,
                              FcTypeInteger, 100, nullptr));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->slant, 100);
}

TEST_F(PatternBuild, FailuresDestroyOnlyWhatItCreated) {
  EXPECT_EQ(FcPatternBuild(nullptr, FC_FAMILY, FcTypeVoid, nullptr), nullptr);
  // The first null after the type code is the string value, which is refused; the second ends the
  // list.
  EXPECT_EQ(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, nullptr, nullptr), nullptr);

  PatternPtr mine(FcPatternCreate());
  // Groups are applied in order and not rolled back: the family is stored, then an integer for the
  // same name fails the call.
  EXPECT_EQ(FcPatternBuild(mine.get(), FC_FAMILY, FcTypeString, "Kept", FC_FAMILY, FcTypeInteger, 1,
                           FC_WEIGHT, FcTypeInteger, 200, nullptr),
            nullptr);
  EXPECT_STREQ(mine->family, "Kept");
  EXPECT_EQ(mine->weight, 0);  // the group after the failure was not reached
  EXPECT_EQ(mine->ref_count, 1);

  // On success the caller's own pattern comes back, so the result is not a second object to
  // destroy.
  EXPECT_EQ(FcPatternBuild(mine.get(), FC_SIZE, FcTypeDouble, 10.0, nullptr), mine.get());
  EXPECT_EQ(mine->size, 10.0);
}

}  // namespace
