// Property access against a real catalogue: the lazy start of FcPatternBuild,
// and what listed and matched patterns read through their entries.
#include "vx.hpp"

#include "catalogue/state.hpp"
#include "support/catalogue_env.hpp"
#include "support/pattern_ptr.hpp"

#include <gtest/gtest.h>

namespace {

using vx::test::FontSetPtr;
using vx::test::PatternPtr;
using vx::test::text;
using vx::test::u8;

// Each test starts with the library stopped and two Helvetica faces installed, regular before
// bold, so a test decides itself which call starts the library.
class PropertiesCatalogue : public vx::test::CatalogueTest {
 protected:
  void SetUp() override {
    // Without this stop, a library already running would keep its init marker, and the null check
    // that opens the first test would fail.
    FcFini();
    helv_ = copy_fixture("family-helvetica-regular.ttf", "helv.ttf");
    bold_ = copy_fixture("family-helvetica-bold.ttf", "helv-bold.ttf");
    install("HELV", helv_);
    install("HELVB", bold_);
  }
  // The path in helv_ is what FC_FILE must give back for the regular face.
  std::string helv_, bold_;
};

TEST_F(PropertiesCatalogue, BuildStartsTheLibraryOnce) {
  ASSERT_EQ(vx::catalogue::current().init_marker, nullptr);
  PatternPtr first(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, "Helvetica", nullptr));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(vx::catalogue::current().init_marker, nullptr);
  ASSERT_NE(vx::catalogue::current().first_entry, nullptr);
  const void* marker = vx::catalogue::current().init_marker;
  const auto* entry = vx::catalogue::current().first_entry;
  // The first null asks for a new pattern and the second ends the property list at once, so even
  // an empty build goes through the start check.
  PatternPtr second(FcPatternBuild(nullptr, nullptr));
  EXPECT_EQ(vx::catalogue::current().init_marker, marker);  // no second build
  EXPECT_EQ(vx::catalogue::current().first_entry, entry);
}

TEST_F(PropertiesCatalogue, ListedPatternsReadThroughTheirEntry) {
  ASSERT_EQ(FcInit(), FcTrue);
  // A request with no properties rules out no face, hence the count of 2 below.
  PatternPtr request(FcPatternCreate());
  FontSetPtr listed(FcFontList(nullptr, request.get(), nullptr));
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->nfont, 2);
  // Position 0 is the regular face, as HELV was installed before HELVB.
  FcPattern* regular = listed->fonts[0];
  FcChar8* s = nullptr;
  int index = -1;
  ASSERT_EQ(FcPatternGetString(regular, FC_FAMILY, 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "Helvetica");
  ASSERT_EQ(FcPatternGetString(regular, FC_STYLE, 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "Regular");
  ASSERT_EQ(FcPatternGetString(regular, FC_FILE, 0, &s), FcResultMatch);
  EXPECT_EQ(text(s), helv_);
  ASSERT_EQ(FcPatternGetInteger(regular, FC_INDEX, 0, &index), FcResultMatch);
  EXPECT_EQ(index, 0);

  // "index" belongs to the face: a later match of that face answers it too.
  ASSERT_EQ(FcPatternAddInteger(regular, FC_INDEX, 3), FcTrue);
  // The request was empty for the listing; the family now steers the match to Helvetica.
  ASSERT_TRUE(FcPatternAddString(request.get(), FC_FAMILY, u8("Helvetica")));
  FcDefaultSubstitute(request.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, request.get(), &result));
  ASSERT_NE(match, nullptr);
  ASSERT_EQ(FcPatternGetString(match.get(), FC_FILE, 0, &s), FcResultMatch);
  // The same file proves that the match is the face changed above, so the index of 3 read next, no
  // longer 0, came through the shared entry and not from the listed pattern.
  EXPECT_EQ(text(s), helv_);
  ASSERT_EQ(FcPatternGetInteger(match.get(), FC_INDEX, 0, &index), FcResultMatch);
  EXPECT_EQ(index, 3);
}

}  // namespace
