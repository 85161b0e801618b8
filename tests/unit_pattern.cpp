// The pattern record: defaults, reference counting, duplication, equality.
#include "vx.hpp"

#include "support/pattern_ptr.hpp"

#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using vx::test::PatternPtr;

using vx::test::u8;

TEST(PatternCreate, HoldsTheDefaults) {
  PatternPtr p(FcPatternCreate());
  ASSERT_NE(p, nullptr);
  // These defaults are also what the FieldByField rows start from: two fresh patterns compare
  // equal, so a row that changes one side tests just that field.
  EXPECT_EQ(p->hinting, FcTrue);
  EXPECT_EQ(p->antialias, FcTrue);
  EXPECT_EQ(p->embeddedbitmap, FcTrue);
  EXPECT_EQ(p->outline, FcTrue);
  EXPECT_EQ(p->embolden, FcFalse);
  EXPECT_EQ(p->verticallayout, FcFalse);
  EXPECT_EQ(p->autohint, FcFalse);
  EXPECT_EQ(p->slant, 0);
  EXPECT_EQ(p->weight, 0);
  EXPECT_EQ(p->hintstyle, 0);
  EXPECT_EQ(p->rgba, 0);
  EXPECT_EQ(p->pixelsize, 0.0);
  EXPECT_EQ(p->size, 0.0);
  EXPECT_EQ(p->family, nullptr);
  EXPECT_EQ(p->style, nullptr);
  EXPECT_EQ(p->lang, nullptr);
  EXPECT_EQ(p->ftface, nullptr);
  EXPECT_EQ(p->entry, nullptr);
  // The creator holds the first reference, so a single FcPatternDestroy is enough to free a
  // pattern nobody else has referenced.
  EXPECT_EQ(p->ref_count, 1);
}

TEST(PatternLifecycle, ReferenceKeepsThePatternAliveUntilTheLastDestroy) {
  FcPattern* p = FcPatternCreate();
  ASSERT_NE(p, nullptr);
  // The count goes from 1 to 2 here, and the first destroy takes it back to 1 without freeing.
  // Reading p->ref_count after that destroy is valid only because of this extra reference.
  FcPatternReference(p);
  FcPatternDestroy(p);
  EXPECT_EQ(p->ref_count, 1);
  // A write through the pattern shows that its memory is still usable, which the count alone would
  // not.
  EXPECT_EQ(FcPatternAddString(p, "family", u8("Still Here")), FcTrue);
  FcPatternDestroy(p);  // frees; ASan reports a leak or use otherwise
  // Both calls must accept null. There is no result to compare, so the check is that the test gets
  // past them.
  FcPatternReference(nullptr);
  FcPatternDestroy(nullptr);
}

TEST(PatternDuplicate, CopiesStringsAndSharesFaceAndEntry) {
  PatternPtr src(FcPatternCreate());
  // A local variable supplies the address for both entry and ftface. It goes out of scope before
  // src does, so this works only while destroying a pattern leaves both pointers alone.
  vx::FontEntry entry{};
  src->entry = &entry;
  src->ftface = reinterpret_cast<FT_Face>(&entry);
  src->weight = 200;
  ASSERT_TRUE(FcPatternAddString(src.get(), "family", u8("Helvetica")));
  ASSERT_TRUE(FcPatternAddString(src.get(), "lang", u8("ja")));
  // Raises the source's count to 2, so that the 1 expected of the duplicate shows a count started
  // anew and not one copied along. The explicit destroy near the end of the test gives this
  // reference back.
  FcPatternReference(src.get());

  PatternPtr dup(FcPatternDuplicate(src.get()));
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->ref_count, 1);
  EXPECT_EQ(dup->weight, 200);
  EXPECT_EQ(dup->ftface, src->ftface);
  EXPECT_EQ(dup->entry, &entry);
  // Different addresses mean that each pattern owns its family string. Replacing the duplicate's
  // family below must therefore leave "Helvetica" in the source.
  EXPECT_NE(dup->family, src->family);
  EXPECT_STREQ(dup->lang, "ja");
  // A string never set in the source stays null in the duplicate and does not become an empty
  // string.
  EXPECT_EQ(dup->style, nullptr);
  ASSERT_TRUE(FcPatternAddString(dup.get(), "family", u8("Courier")));
  EXPECT_STREQ(src->family, "Helvetica");
  FcPatternDestroy(src.get());
  EXPECT_EQ(FcPatternDuplicate(nullptr), nullptr);
}

TEST(PatternEqual, NullsAndIdentity) {
  PatternPtr a(FcPatternCreate());
  EXPECT_EQ(FcPatternEqual(nullptr, nullptr), FcTrue);
  EXPECT_EQ(FcPatternEqual(a.get(), a.get()), FcTrue);
  // Null equals only null, whichever side it is on.
  EXPECT_EQ(FcPatternEqual(a.get(), nullptr), FcFalse);
  EXPECT_EQ(FcPatternEqual(nullptr, a.get()), FcFalse);
}

// Each row sets up a and b from fresh patterns; `equal` is the expected answer.
TEST(PatternEqual, FieldByField) {
  using Set = void (*)(FcPattern*);
  const Set none = [](FcPattern*) {};
  // The pixelsize rows bracket the tolerance: a gap of 2^-52 (1.0 and the next double) is equal,
  // one of 2^-51 (2.0 and the next) is not. NaN equals 4.0, as a check of the form |a - b| > limit
  // would have it, since comparisons with NaN are false. Flags compare as numbers, so 2 differs
  // from 1 though both are true.
  const struct {
    const char* what;
    Set set_a, set_b;
    bool equal;
  } cases[] = {
      {"family case", [](FcPattern* p) { vx::pattern::set_string(p->family, "Courier"); },
       [](FcPattern* p) { vx::pattern::set_string(p->family, "COURIER"); }, true},
      {"family vs none", [](FcPattern* p) { vx::pattern::set_string(p->family, "Courier"); }, none,
       false},
      {"style differs", [](FcPattern* p) { vx::pattern::set_string(p->style, "Bold"); },
       [](FcPattern* p) { vx::pattern::set_string(p->style, "Italic"); }, false},
      {"lang ignored", [](FcPattern* p) { vx::pattern::set_string(p->lang, "ja"); }, none, true},
      {"ftface ignored", [](FcPattern* p) { p->ftface = reinterpret_cast<FT_Face>(p); }, none,
       true},
      {"entry ignored", [](FcPattern* p) { p->entry = reinterpret_cast<vx::FontEntry*>(p); }, none,
       true},
      {"weight", none, [](FcPattern* p) { p->weight = 1; }, false},
      {"slant", none, [](FcPattern* p) { p->slant = 100; }, false},
      {"rgba", none, [](FcPattern* p) { p->rgba = 1; }, false},
      {"flag 2 vs 1", none, [](FcPattern* p) { p->hinting = 2; }, false},
      {"outline", none, [](FcPattern* p) { p->outline = FcFalse; }, false},
      {"pixelsize 2^-52", [](FcPattern* p) { p->pixelsize = 1.0; },
       [](FcPattern* p) { p->pixelsize = std::nextafter(1.0, 2.0); }, true},
      {"pixelsize 2^-51", [](FcPattern* p) { p->pixelsize = 2.0; },
       [](FcPattern* p) { p->pixelsize = std::nextafter(2.0, 3.0); }, false},
      {"size NaN", [](FcPattern* p) { p->size = std::numeric_limits<double>::quiet_NaN(); },
       [](FcPattern* p) { p->size = 4.0; }, true},
      {"size", none, [](FcPattern* p) { p->size = 12.0; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New patterns for each row keep one row's settings out of the next.
    PatternPtr a(FcPatternCreate()), b(FcPatternCreate());
    c.set_a(a.get());
    c.set_b(b.get());
    EXPECT_EQ(FcPatternEqual(a.get(), b.get()), c.equal ? FcTrue : FcFalse);
    // The swapped call checks that equality is symmetric, also for the NaN and ignored-field rows.
    EXPECT_EQ(FcPatternEqual(b.get(), a.get()), c.equal ? FcTrue : FcFalse);
  }
}

TEST(Constants, AnswerWhateverTheArguments) {
  PatternPtr p(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(p.get(), "family", u8("Courier")));
  EXPECT_EQ(FcConfigSubstitute(nullptr, nullptr, FcMatchPattern), FcTrue);
  EXPECT_EQ(FcConfigSubstitute(nullptr, p.get(), FcMatchScan), FcTrue);
  EXPECT_EQ(FcConfigUptoDate(nullptr), FcTrue);
  EXPECT_EQ(FcPatternDel(nullptr, nullptr), FcTrue);
  // FcPatternDel answers FcTrue but removes nothing: the lookup that follows must still find
  // "Courier".
  EXPECT_EQ(FcPatternDel(p.get(), "family"), FcTrue);
  FcChar8* family = nullptr;
  ASSERT_EQ(FcPatternGetString(p.get(), "family", 0, &family), FcResultMatch);
  EXPECT_STREQ(reinterpret_cast<char*>(family), "Courier");
  EXPECT_EQ(FcLangSetHasLang(nullptr, nullptr), FcLangEqual);
  EXPECT_EQ(FcLangSetHasLang(nullptr, u8("ja")), FcLangEqual);
}

TEST(StrCmpIgnoreCase, AsciiCaseOnly) {
  const struct {
    // The last two rows fix the order of prefixes: a string sorts before any longer one that
    // begins with it, so "Sans" comes before "Sans " with its trailing space.
    const char *a, *b;
    int sign;
  } cases[] = {
      {"Courier", "COURIER", 0},
      {"Courier", "helvetica", -1},
      {"helvetica", "Courier", 1},
      {"", "", 0},
      {"a", "", 1},
      {"Sans", "Sans ", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    const int r = FcStrCmpIgnoreCase(u8(c.a), u8(c.b));
    // Reduces the result to -1, 0 or 1, because only its sign is promised. A result of -5, for
    // instance, gives 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  // Null is a valid argument here: it equals itself and sorts before a non-empty string.
  EXPECT_EQ(FcStrCmpIgnoreCase(nullptr, nullptr), 0);
  EXPECT_LT(FcStrCmpIgnoreCase(nullptr, u8("a")), 0);
}

// Taken while the test program starts, before any test has run the library.
const vx::catalogue::LibraryState kStateAtLoad = vx::catalogue::g_state;

TEST(LibraryState, IsEmptyAtLoad) {
  // Checks the copy taken at load, not g_state itself, which tests run earlier in the same program
  // may have changed.
  const auto& s = kStateAtLoad;
  EXPECT_EQ(s.scan_time, 0);
  EXPECT_EQ(s.build, nullptr);
}

}  // namespace
