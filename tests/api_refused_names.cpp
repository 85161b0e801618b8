// Published property names that the library declares but refuses: every
// adder and getter turns them away, FcPatternBuild fails on them, and a
// refused add leaves the pattern as it was.
#include "vornelix.h"

#include "support/pattern_ptr.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

namespace {

using vx::test::PatternPtr;
using vx::test::u8;

struct Refused {
  const char* name;       // the header's macro
  const char* published;  // the value programs expect it to have
};

constexpr Refused kRefused[] = {
    {FC_WIDTH, "width"},
    {FC_DPI, "dpi"},
    {FC_SCALABLE, "scalable"},
    {FC_FULLNAME, "fullname"},
    {FC_POSTSCRIPT_NAME, "postscriptname"},
    {FC_SPACING, "spacing"},
    {FC_FONTFORMAT, "fontformat"},
    {FC_CHARSET, "charset"},
    {FC_COLOR, "color"},
};

// A pattern with a value in every kind of slot, so that a refused name that
// wrote into some slot by mistake would change it.
PatternPtr filled_pattern() {
  PatternPtr p(FcPatternCreate());
  if (p == nullptr) return p;
  EXPECT_TRUE(FcPatternAddString(p.get(), FC_FAMILY, u8("Courier")));
  EXPECT_TRUE(FcPatternAddString(p.get(), FC_STYLE, u8("Bold")));
  EXPECT_TRUE(FcPatternAddInteger(p.get(), FC_WEIGHT, FC_WEIGHT_BOLD));
  EXPECT_TRUE(FcPatternAddDouble(p.get(), FC_PIXEL_SIZE, 14.0));
  EXPECT_TRUE(FcPatternAddBool(p.get(), FC_EMBOLDEN, FcTrue));
  return p;
}

TEST(RefusedNames, HaveThePublishedValues) {
  for (const Refused& r : kRefused) EXPECT_STREQ(r.name, r.published);
  // The value constants of refused properties, which programs pass to
  // other libraries as they are.
  const struct {
    int macro, published;
  } values[] = {
      {FC_WIDTH_ULTRACONDENSED, 50},
      {FC_WIDTH_EXTRACONDENSED, 63},
      {FC_WIDTH_CONDENSED, 75},
      {FC_WIDTH_SEMICONDENSED, 87},
      {FC_WIDTH_NORMAL, 100},
      {FC_WIDTH_SEMIEXPANDED, 113},
      {FC_WIDTH_EXPANDED, 125},
      {FC_WIDTH_EXTRAEXPANDED, 150},
      {FC_WIDTH_ULTRAEXPANDED, 200},
      {FC_PROPORTIONAL, 0},
      {FC_DUAL, 90},
      {FC_MONO, 100},
      {FC_CHARCELL, 110},
  };
  for (const auto& v : values) EXPECT_EQ(v.macro, v.published);
}

TEST(RefusedNames, AddersRefuseAndLeaveThePatternUnchanged) {
  const PatternPtr p = filled_pattern();
  ASSERT_NE(p, nullptr);
  const PatternPtr before(FcPatternDuplicate(p.get()));
  ASSERT_NE(before, nullptr);
  int dummy = 0;
  const FT_Face face = reinterpret_cast<FT_Face>(&dummy);  // stored only, never opened
  for (const Refused& r : kRefused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FcPatternAddInteger(p.get(), r.name, 3), FcFalse);
    EXPECT_EQ(FcPatternAddDouble(p.get(), r.name, 3.0), FcFalse);
    EXPECT_EQ(FcPatternAddString(p.get(), r.name, u8("x")), FcFalse);
    EXPECT_EQ(FcPatternAddBool(p.get(), r.name, FcFalse), FcFalse);
    EXPECT_EQ(FcPatternAddFTFace(p.get(), r.name, face), FcFalse);

    FcValue v{};
    v.type = FcTypeInteger;
    v.u.i = 3;
    EXPECT_EQ(FcPatternAdd(p.get(), r.name, v, FcTrue), FcFalse);
    v.type = FcTypeString;
    v.u.s = u8("x");
    EXPECT_EQ(FcPatternAddWeak(p.get(), r.name, v, FcFalse), FcFalse);
  }
  EXPECT_TRUE(FcPatternEqual(p.get(), before.get()));
  FT_Face got = nullptr;
  EXPECT_EQ(FcPatternGetFTFace(p.get(), FC_FT_FACE, 0, &got), FcResultNoMatch);
}

TEST(RefusedNames, GettersFindNothing) {
  const PatternPtr p = filled_pattern();
  ASSERT_NE(p, nullptr);
  for (const Refused& r : kRefused) {
    SCOPED_TRACE(r.name);
    int i = -7;
    double d = -7.0;
    FcChar8* s = nullptr;
    FcBool b = -7;
    FT_Face f = nullptr;
    FcValue v{};
    EXPECT_EQ(FcPatternGetInteger(p.get(), r.name, 0, &i), FcResultNoMatch);
    EXPECT_EQ(FcPatternGetDouble(p.get(), r.name, 0, &d), FcResultNoMatch);
    EXPECT_EQ(FcPatternGetString(p.get(), r.name, 0, &s), FcResultNoMatch);
    EXPECT_EQ(FcPatternGetBool(p.get(), r.name, 0, &b), FcResultNoMatch);
    EXPECT_EQ(FcPatternGetFTFace(p.get(), r.name, 0, &f), FcResultNoMatch);
    EXPECT_EQ(FcPatternGet(p.get(), r.name, 0, &v), FcResultNoMatch);
    // Nothing was written on the way.
    EXPECT_EQ(i, -7);
    EXPECT_EQ(d, -7.0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(b, -7);
    EXPECT_EQ(f, nullptr);
  }
}

TEST(RefusedNames, BuildFailsOnEveryStoredType) {
  vx::test::TestEnv env;  // the first build starts the library, which reads its profiles
  for (const Refused& r : kRefused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(FcPatternBuild(nullptr, r.name, FcTypeInteger, 3, nullptr), nullptr);
    EXPECT_EQ(FcPatternBuild(nullptr, r.name, FcTypeDouble, 3.0, nullptr), nullptr);
    EXPECT_EQ(FcPatternBuild(nullptr, r.name, FcTypeString, "x", nullptr), nullptr);
    EXPECT_EQ(FcPatternBuild(nullptr, r.name, FcTypeBool, FcTrue, nullptr), nullptr);
    EXPECT_EQ(FcPatternBuild(nullptr, r.name, FcTypeFTFace, nullptr, nullptr), nullptr);

    // A caller's pattern survives the failure and keeps the groups before it.
    const PatternPtr mine(FcPatternCreate());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(FcPatternBuild(mine.get(), FC_FAMILY, FcTypeString, "Courier", r.name, FcTypeInteger,
                             3, FC_WEIGHT, FcTypeInteger, FC_WEIGHT_BOLD, nullptr),
              nullptr);
    FcChar8* family = nullptr;
    int weight = -1;
    EXPECT_EQ(FcPatternGetString(mine.get(), FC_FAMILY, 0, &family), FcResultMatch);
    EXPECT_STREQ(vx::test::text(family), "Courier");
    EXPECT_EQ(FcPatternGetInteger(mine.get(), FC_WEIGHT, 0, &weight), FcResultMatch);
    EXPECT_EQ(weight, 0);  // the group after the refused one was never reached
  }
  // A value of a type that is never stored is ignored for every name, the
  // refused ones included, as the header says.
  const PatternPtr ignored(FcPatternBuild(nullptr, FC_CHARSET, FcTypeCharSet,
                                          static_cast<FcCharSet*>(nullptr), nullptr));
  EXPECT_NE(ignored, nullptr);
  FcFini();
}

}  // namespace
