// Selection through the shared library, before any catalogue is built.
#include "vornelix.h"

#include "support/test_env.hpp"

#include <gtest/gtest.h>

namespace {

// The pattern sets only a family, so the weight, pixel size and size checked here come from
// FcDefaultSubstitute, which has to run before the getters.
TEST(ApiSelect, DefaultsThenNothingToChooseFrom) {
  vx::test::TestEnv env;
  FcPattern* p = FcPatternCreate();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("SANS")), FcTrue);
  FcDefaultSubstitute(p);
  int weight = 0;
  double pixelsize = 0, size = 0;
  EXPECT_EQ(FcPatternGetInteger(p, FC_WEIGHT, 0, &weight), FcResultMatch);
  EXPECT_EQ(FcPatternGetDouble(p, FC_PIXEL_SIZE, 0, &pixelsize), FcResultMatch);
  EXPECT_EQ(FcPatternGetDouble(p, FC_SIZE, 0, &size), FcResultMatch);
  EXPECT_EQ(weight, 100);
  EXPECT_EQ(pixelsize, 12.5);
  EXPECT_EQ(size, 12.0);

  // Starts as a match, so the no-match expected below shows that FcFontMatch wrote the code
  // itself.
  FcResult code = FcResultMatch;
  EXPECT_EQ(FcFontMatch(nullptr, p, &code), nullptr);
  EXPECT_EQ(code, FcResultNoMatch);

  // With no fonts, listing gives an empty set rather than null, and the test destroys it.
  FcFontSet* listed = FcFontList(nullptr, p, nullptr);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->nfont, 0);
  FcFontSetDestroy(listed);

  FcFontSet* all = FcConfigGetFonts(nullptr, FcSetSystem);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->nfont, 0);
  FcFontSetDestroy(all);
  EXPECT_EQ(FcConfigGetFonts(nullptr, FcSetApplication), nullptr);

  // Set back to a match, since the FcFontMatch check left no-match here and a stale value would
  // pass.
  code = FcResultMatch;
  FcFontSet* sorted = FcFontSort(nullptr, p, FcTrue, nullptr, &code);
  ASSERT_NE(sorted, nullptr);
  EXPECT_EQ(sorted->nfont, 0);
  EXPECT_EQ(code, FcResultNoMatch);
  FcFontSetDestroy(sorted);
  FcPatternDestroy(p);
}

}  // namespace
