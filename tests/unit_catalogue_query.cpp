// Describing files and faces straight from FreeType, and the formats the
// library's FreeType object opens.
#include "vx.hpp"

#include "catalogue/freetype.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "support/catalogue_env.hpp"
#include "support/pattern_ptr.hpp"

#include <gtest/gtest.h>

#include FT_MODULE_H

#include <string>

namespace {

using vx::test::CatalogueTest;
using vx::test::PatternPtr;
using vx::test::text;
using vx::test::u8;

// Any result other than a match becomes a marker string, so a test can expect an absent name with
// the same comparison it uses for a present one. The returned string is a copy and outlives the
// pattern.
std::string string_of(const FcPattern* p, const char* name) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, name, 0, &s) != FcResultMatch) return "(absent)";
  return text(s);
}

TEST(FontFormats, OnlyTheKeptModulesRemain) {
  if (vx::catalogue::keeps_all_font_formats()) GTEST_SKIP() << "built with every format";
  const auto library = vx::catalogue::make_library();
  ASSERT_TRUE(library);
  // FreeType returns null for a module name that is not registered in the library.
  for (const char* name : vx::catalogue::kRemovedModules)
    EXPECT_EQ(FT_Get_Module(library.get(), name), nullptr) << name;
  // Every kept module that FreeType registers by default stays.
  FT_Library full = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&full), 0);
  // Presence is compared with a default library instead of being required, so a kept name that the
  // linked FreeType does not register passes when both lack it.
  for (const char* name : vx::catalogue::kKeptModules)
    EXPECT_EQ(FT_Get_Module(library.get(), name) != nullptr, FT_Get_Module(full, name) != nullptr)
        << name;
  FT_Done_FreeType(full);
  // The loop above would also pass if both libraries lacked this module, so it is required
  // outright.
  EXPECT_NE(FT_Get_Module(library.get(), "truetype"), nullptr);
  const struct {
    const char* file;
    FT_Long faces;  // 0: does not open
  } cases[] = {{"family-helvetica-regular.ttf", 1},
               {"collection-3.ttc", 3},
               {"type1.pfb", 1},
               {"cff-outlines.otf", 0},
               {"bitmap.bdf", 0}};
  // The module list alone does not prove what opens, so real files are tried as well; a count of 0
  // stands for a failed open.
  for (const auto& c : cases)
    EXPECT_EQ(vx::catalogue::count_faces(library.get(), vx::test::fixture(c.file).c_str()), c.faces)
        << c.file;
}

TEST_F(CatalogueTest, FreeTypeQueryNeedsTheLibraryAndAFaceThatOpens) {
  const std::string ttc = vx::test::fixture("collection-3.ttc");
  // Starting from -1 shows that a failing call really writes 0 and does not just leave the count
  // alone.
  int count = -1;
  EXPECT_EQ(FcFreeTypeQuery(u8(ttc.c_str()), 0, nullptr, &count), nullptr);  // before init
  EXPECT_EQ(count, 0);

  ASSERT_EQ(FcInit(), FcTrue);
  {
    // This block destroys its patterns before the FcFini below.
    count = -1;
    // The id counts from 0, so 2 picks the third face, while the count reports all 3 faces of the
    // file.
    PatternPtr third(FcFreeTypeQuery(u8(ttc.c_str()), 2, nullptr, &count));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(string_of(third.get(), FC_FAMILY), "Collection Three");
    EXPECT_EQ(string_of(third.get(), FC_STYLE), "Italic");
    EXPECT_EQ(string_of(third.get(), FC_FILE), "(absent)");
    int index = -1;
    EXPECT_EQ(FcPatternGetInteger(third.get(), FC_INDEX, 0, &index), FcResultNoMatch);
    // Numbers are the defaults, whatever the style says.
    PatternPtr defaults(FcPatternCreate());
    FcDefaultSubstitute(defaults.get());
    // The two weights start at different values, so two failed reads cannot compare equal.
    int weight = -1, slant = -1, want_weight = -2;
    EXPECT_EQ(FcPatternGetInteger(third.get(), FC_WEIGHT, 0, &weight), FcResultMatch);
    EXPECT_EQ(FcPatternGetInteger(defaults.get(), FC_WEIGHT, 0, &want_weight), FcResultMatch);
    EXPECT_EQ(weight, want_weight);
    EXPECT_EQ(FcPatternGetInteger(third.get(), FC_SLANT, 0, &slant), FcResultMatch);
    // The style of this face is Italic, yet its slant stays 0.
    EXPECT_EQ(slant, 0);
    EXPECT_EQ(third->ftface, nullptr);
    EXPECT_EQ(third->entry, nullptr);
  }
  const struct {
    const char* what;
    std::string file;
    unsigned id;
    bool unsupported_format;  // opens when the build keeps every format
  } failing[] = {
      {"past the last face", ttc, 3, false},
      {"CFF outlines", vx::test::fixture("cff-outlines.otf"), 0, true},
      {"bitmap font", vx::test::fixture("bitmap.bdf"), 0, true},
      {"missing file", env_.dir().str("missing.ttf"), 0, false},
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(c.what);
    if (c.unsupported_format && vx::catalogue::keeps_all_font_formats()) continue;
    count = -1;
    EXPECT_EQ(FcFreeTypeQuery(u8(c.file.c_str()), c.id, nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
  }
  count = -1;
  EXPECT_EQ(FcFreeTypeQuery(nullptr, 0, nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);

  FcFini();
  count = -1;
  // The same file and id fail again because the library went with the catalogue.
  EXPECT_EQ(FcFreeTypeQuery(u8(ttc.c_str()), 0, nullptr, &count), nullptr);  // after fini
  EXPECT_EQ(count, 0);
}

// The application's own face: names copied (absent when FreeType has
// none), the face left open, the library not needed.
TEST(FreeTypeQueryFace, NamesOfTheApplicationsFace) {
  // The test owns this library and never calls FcInit, so the queries can rely only on the face
  // passed in.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const struct {
    const char* file;
    const char* family;
    const char* style;
  } cases[] = {
      {"family-helvetica-bold.ttf", "Helvetica", "Bold"},
      {"names-no-style.ttf", "No Style", "(absent)"},
      {"names-no-family.ttf", "(absent)", "Regular"},
      {"cff-outlines.otf", "CFF Outlines", "Regular"},  // any face the application opened
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, vx::test::fixture(c.file).c_str(), 0, &face), 0);
    PatternPtr a(FcFreeTypeQueryFace(face, nullptr, 0, nullptr));
    PatternPtr b(FcFreeTypeQueryFace(face, nullptr, 0, nullptr));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Destroying one pattern before reading the other shows that they do not share name storage.
    a.reset();
    EXPECT_EQ(string_of(b.get(), FC_FAMILY), c.family);
    EXPECT_EQ(string_of(b.get(), FC_STYLE), c.style);
    EXPECT_EQ(FcFreeTypeCharIndex(face, 'A'), 1u);
    // Glyph 0 means the face has no mapping for the character.
    EXPECT_EQ(FcFreeTypeCharIndex(face, 'B'), 0u);
    EXPECT_EQ(face->num_glyphs, 2);  // still open and usable
    // The face must close before its library does; the second pattern outlives it until the end of
    // the pass.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  EXPECT_EQ(FcFreeTypeQueryFace(nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(FcFreeTypeCharIndex(nullptr, 'A'), 0u);
}

}  // namespace
