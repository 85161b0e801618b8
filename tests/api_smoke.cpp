// The public API through the shared library.
#include "vornelix.h"

#include "support/test_env.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ApiSmoke, PatternRoundTrip) {
  vx::test::TestEnv env;  // the build starts the library, which reads its profiles
  FcPattern* p = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, "Courier", FC_PIXEL_SIZE,
                                FcTypeDouble, 14.0, nullptr);
  ASSERT_NE(p, nullptr);
  FcChar8* family = nullptr;
  double px = 0;
  EXPECT_EQ(FcPatternGetString(p, FC_FAMILY, 0, &family), FcResultMatch);
  EXPECT_STREQ(reinterpret_cast<char*>(family), "Courier");
  EXPECT_EQ(FcPatternGetDouble(p, FC_PIXEL_SIZE, 0, &px), FcResultMatch);
  EXPECT_EQ(px, 14.0);
  FcPatternDestroy(p);
  FcFini();
}

}  // namespace
