// Reading and writing pattern properties by name.
#include "vx.hpp"

#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "support/pattern_ptr.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::test::PatternPtr;
using vx::test::text;
using vx::test::u8;

// Selects the typed getter for a table row. The trace prints it as a number, from 0 for kInteger
// to 4 for kFace.
enum class Getter { kInteger, kDouble, kString, kBool, kFace };

// Calls one typed getter and passes on only its result code; the values go to throwaway locals,
// since the table tests acceptance and not content.
FcResult get(Getter g, const FcPattern* p, const char* name, int id) {
  int i = -7;
  double d = -7;
  FcChar8* s = nullptr;
  FcBool b = -7;
  FT_Face f = nullptr;
  switch (g) {
    case Getter::kInteger: return FcPatternGetInteger(p, name, id, &i);
    case Getter::kDouble: return FcPatternGetDouble(p, name, id, &d);
    case Getter::kString: return FcPatternGetString(p, name, id, &s);
    case Getter::kBool: return FcPatternGetBool(p, name, id, &b);
    case Getter::kFace: return FcPatternGetFTFace(p, name, id, &f);
  }
  // Reached only for a value outside the enumeration. No row expects this result, so such a row
  // would fail.
  return FcResultTypeMismatch;
}

// (getter, name, id) against a fresh pattern with no entry.
TEST(PropertyGet, NewPatternTable) {
  PatternPtr p(FcPatternCreate());
  // Numeric and boolean properties match even though nothing was set, because the pattern always
  // has a value for them. Strings, the face and the entry's "index" need something stored first,
  // so they report no match here.
  const struct {
    Getter g;
    const char* name;
    int id;
    FcResult want;
  } cases[] = {
      {Getter::kInteger, "weight", 0, FcResultMatch},
      {Getter::kInteger, "slant", 0, FcResultMatch},
      {Getter::kInteger, "hintstyle", 0, FcResultMatch},
      {Getter::kInteger, "rgba", 0, FcResultMatch},
      {Getter::kInteger, "index", 0, FcResultNoMatch},  // no entry
      {Getter::kDouble, "pixelsize", 0, FcResultMatch},
      {Getter::kDouble, "size", 0, FcResultMatch},
      {Getter::kString, "family", 0, FcResultNoMatch},
      {Getter::kString, "style", 0, FcResultNoMatch},
      {Getter::kString, "file", 0, FcResultNoMatch},
      {Getter::kString, "lang", 0, FcResultNoMatch},
      {Getter::kBool, "hinting", 0, FcResultMatch},
      {Getter::kBool, "outline", 0, FcResultMatch},
      {Getter::kBool, "embeddedbitmap", 0, FcResultMatch},
      {Getter::kFace, "ftface", 0, FcResultNoMatch},  // no face stored
      // Value numbers other than 0 are refused before the name is looked at.
      {Getter::kInteger, "weight", 1, FcResultNoId},
      {Getter::kInteger, "no-such-name", 1, FcResultNoId},
      {Getter::kDouble, "pixelsize", -1, FcResultNoId},
      {Getter::kString, "family", 2, FcResultNoId},
      {Getter::kBool, "hinting", 1, FcResultNoId},
      {Getter::kFace, "ftface", 1, FcResultNoId},
      // Exact, case-sensitive names; each getter knows only its own type.
      {Getter::kInteger, "Weight", 0, FcResultNoMatch},
      {Getter::kInteger, "weight ", 0, FcResultNoMatch},
      {Getter::kInteger, "weigh", 0, FcResultNoMatch},
      {Getter::kInteger, "pixelsize", 0, FcResultNoMatch},
      {Getter::kDouble, "weight", 0, FcResultNoMatch},
      {Getter::kBool, "family", 0, FcResultNoMatch},
      {Getter::kString, "antialias", 0, FcResultNoMatch},
      {Getter::kInteger, nullptr, 0, FcResultNoMatch},
  };
  for (const auto& c : cases) {
    // The name can be null in one row, and building a std::string from a null pointer is
    // undefined.
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " id " + std::to_string(c.id) +
                 " getter " + std::to_string(static_cast<int>(c.g)));
    EXPECT_EQ(get(c.g, p.get(), c.name, c.id), c.want);
    // A null pattern is refused first, even with a value number.
    EXPECT_EQ(get(c.g, nullptr, c.name, c.id), FcResultNoMatch);
  }
}

// Each destination starts with a value the property cannot have here, so a match is seen to write
// and a refusal to leave it alone.
TEST(PropertyGet, DestinationWrittenOnlyOnMatch) {
  PatternPtr p(FcPatternCreate());
  int weight = -1;
  ASSERT_EQ(FcPatternGetInteger(p.get(), "weight", 0, &weight), FcResultMatch);
  EXPECT_EQ(weight, 0);
  double px = -1;
  ASSERT_EQ(FcPatternGetDouble(p.get(), "pixelsize", 0, &px), FcResultMatch);
  EXPECT_EQ(px, 0.0);
  int untouched = 42;
  // One variable goes through two different refusals, no entry and a bad value number, and must
  // still hold 42 after both.
  EXPECT_EQ(FcPatternGetInteger(p.get(), "index", 0, &untouched), FcResultNoMatch);
  EXPECT_EQ(FcPatternGetInteger(p.get(), "weight", 1, &untouched), FcResultNoId);
  EXPECT_EQ(untouched, 42);
  // Null destinations are refused rather than written through.
  EXPECT_EQ(FcPatternGetInteger(p.get(), "weight", 0, nullptr), FcResultNoMatch);
  EXPECT_EQ(FcPatternGetString(p.get(), "family", 0, nullptr), FcResultNoMatch);
}

TEST(PropertyAdd, StoresAndReplaces) {
  PatternPtr p(FcPatternCreate());
  EXPECT_EQ(FcPatternAddInteger(p.get(), "weight", 200), FcTrue);
  EXPECT_EQ(FcPatternAddInteger(p.get(), "slant", 110), FcTrue);
  EXPECT_EQ(FcPatternAddDouble(p.get(), "size", 9.5), FcTrue);
  EXPECT_EQ(FcPatternAddBool(p.get(), "hinting", 2), FcTrue);
  EXPECT_EQ(FcPatternAddString(p.get(), "family", u8("First")), FcTrue);
  // A second add under the same name replaces the first instead of appending to a list, so value
  // number 0 gives "Second" below.
  EXPECT_EQ(FcPatternAddString(p.get(), "family", u8("Second")), FcTrue);
  EXPECT_EQ(FcPatternAddString(p.get(), "lang", u8("ja")), FcTrue);
  int i = 0;
  double d = 0;
  FcBool b = 0;
  FcChar8* s = nullptr;
  EXPECT_EQ(FcPatternGetInteger(p.get(), "weight", 0, &i), FcResultMatch);
  EXPECT_EQ(i, 200);
  EXPECT_EQ(FcPatternGetDouble(p.get(), "size", 0, &d), FcResultMatch);
  EXPECT_EQ(d, 9.5);
  EXPECT_EQ(FcPatternGetBool(p.get(), "hinting", 0, &b), FcResultMatch);
  EXPECT_EQ(b, 2);  // kept as given
  EXPECT_EQ(FcPatternGetString(p.get(), "family", 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "Second");
  // "lang" can be set by name but not read by name; the stored text is reachable only through the
  // field, as the next check shows.
  EXPECT_EQ(FcPatternGetString(p.get(), "lang", 0, &s), FcResultNoMatch);
  EXPECT_STREQ(p->lang, "ja");
}

// Adders refuse a null pattern, an unknown name, a name of another type and a null string. The two
// checks at the end show that no refused call left anything in the pattern.
TEST(PropertyAdd, RefusesWhatItCannotStore) {
  PatternPtr p(FcPatternCreate());
  EXPECT_EQ(FcPatternAddInteger(nullptr, "weight", 1), FcFalse);
  EXPECT_EQ(FcPatternAddInteger(p.get(), "Weight", 1), FcFalse);
  EXPECT_EQ(FcPatternAddInteger(p.get(), "pixelsize", 1), FcFalse);
  EXPECT_EQ(FcPatternAddInteger(p.get(), "index", 3), FcFalse);  // no entry to hold it
  EXPECT_EQ(FcPatternAddDouble(p.get(), "weight", 1.0), FcFalse);
  // "file" is readable when an entry is attached, but it cannot be set by name.
  EXPECT_EQ(FcPatternAddString(p.get(), "file", u8("/x.ttf")), FcFalse);
  EXPECT_EQ(FcPatternAddString(p.get(), "family", nullptr), FcFalse);
  EXPECT_EQ(FcPatternAddString(p.get(), nullptr, u8("x")), FcFalse);
  EXPECT_EQ(FcPatternAddBool(p.get(), "ftface", FcTrue), FcFalse);
  EXPECT_EQ(FcPatternAddFTFace(p.get(), "family", nullptr), FcFalse);
  EXPECT_EQ(p->weight, 0);
  EXPECT_EQ(p->family, nullptr);
}

// The getter hands out the pattern's own storage, so the adder receives the very string it is
// about to replace. It must copy the new text before it frees the old, or it would copy from freed
// memory.
TEST(PropertyAdd, OwnStringGivenBackIsCopiedFirst) {
  PatternPtr p(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddString(p.get(), "family", u8("Same Again")));
  FcChar8* own = nullptr;
  ASSERT_EQ(FcPatternGetString(p.get(), "family", 0, &own), FcResultMatch);
  EXPECT_EQ(FcPatternAddString(p.get(), "family", own), FcTrue);
  // Compared through the field because "own" may point to freed storage once the add has returned.
  EXPECT_STREQ(p->family, "Same Again");  // ASan catches a read of freed memory
}

// The address of an int stands in for a face, so the pattern may store and return the pointer but
// must not follow it. As p is declared first it is destroyed last, when dummy is already gone;
// destroying the pattern must not touch the face either.
TEST(PropertyFace, StoredAsPointerOnly) {
  PatternPtr p(FcPatternCreate());
  int dummy = 0;
  auto* face = reinterpret_cast<FT_Face>(&dummy);
  EXPECT_EQ(FcPatternAddFTFace(p.get(), "ftface", face), FcTrue);
  FT_Face out = nullptr;
  EXPECT_EQ(FcPatternGetFTFace(p.get(), "ftface", 0, &out), FcResultMatch);
  EXPECT_EQ(out, face);
}

TEST(PropertyEntry, FileIndexAndFallbacksComeFromTheEntry) {
  // Declared before the patterns, which hold plain pointers to it, so that it outlives them. The
  // length and the hash must both cover the same 9 characters of the family name.
  vx::FontEntry entry{};
  entry.family = "Helvetica";
  entry.family_length = 9;
  entry.family_hash = vx::folded_hash("Helvetica", 9);
  entry.index = 1;
  entry.style = "Bold";
  entry.file = "C:\\FONTS\\HELV.TTF";
  // Two patterns share one entry, which is how the change of "index" below can be seen from the
  // other side.
  PatternPtr a(FcPatternCreate()), b(FcPatternCreate());
  a->entry = &entry;
  b->entry = &entry;

  FcChar8* s = nullptr;
  int i = 0;
  ASSERT_EQ(FcPatternGetString(a.get(), "file", 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "C:\\FONTS\\HELV.TTF");
  ASSERT_EQ(FcPatternGetString(a.get(), "family", 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "Helvetica");
  ASSERT_EQ(FcPatternGetString(a.get(), "style", 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "Bold");
  ASSERT_EQ(FcPatternGetInteger(a.get(), "index", 0, &i), FcResultMatch);
  EXPECT_EQ(i, 1);

  // The pattern's own family wins over the entry's.
  ASSERT_TRUE(FcPatternAddString(a.get(), "family", u8("Own")));
  ASSERT_EQ(FcPatternGetString(a.get(), "family", 0, &s), FcResultMatch);
  EXPECT_STREQ(text(s), "Own");

  // "index" lives in the shared entry: every pattern of the face sees it.
  EXPECT_EQ(FcPatternAddInteger(a.get(), "index", 3), FcTrue);
  ASSERT_EQ(FcPatternGetInteger(b.get(), "index", 0, &i), FcResultMatch);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(entry.index, 3u);
}

// The untyped getter does not look at the pattern for this name: it answers true although FcFalse
// is stored, and even for a null pattern. The typed getter returns what was stored, so the two may
// disagree.
TEST(PropertyGetValue, AlwaysAnswersAntialiasTrue) {
  PatternPtr p(FcPatternCreate());
  ASSERT_TRUE(FcPatternAddBool(p.get(), "antialias", FcFalse));
  FcBool b = -1;
  ASSERT_EQ(FcPatternGetBool(p.get(), "antialias", 0, &b), FcResultMatch);
  EXPECT_EQ(b, FcFalse);
  for (const FcPattern* which :
       {static_cast<const FcPattern*>(nullptr), static_cast<const FcPattern*>(p.get())}) {
    FcValue v{};
    // Starts as another type, to show that the call sets the type as well as the value.
    v.type = FcTypeVoid;
    ASSERT_EQ(FcPatternGet(which, "antialias", 0, &v), FcResultMatch);
    EXPECT_EQ(v.type, FcTypeBool);
    EXPECT_EQ(v.u.b, FcTrue);
  }
  FcValue v{};
  EXPECT_EQ(FcPatternGet(p.get(), "antialias", 1, &v), FcResultNoId);
  // A name the typed getter would match on this pattern; the untyped one serves "antialias" alone
  // among the names tried here.
  EXPECT_EQ(FcPatternGet(p.get(), "hinting", 0, &v), FcResultNoMatch);
  EXPECT_EQ(FcPatternGet(p.get(), "antialias", 0, nullptr), FcResultNoMatch);
  EXPECT_EQ(FcPatternGet(p.get(), nullptr, 0, &v), FcResultNoMatch);
}

// FcPatternAdd passes each type code on to its typed adder.
TEST(PropertyAddValue, ByTypeCode) {
  // Copies the raw integer into the type field, because converting a number outside the
  // enumeration's range with a cast is undefined. The rest of the value is zero, so each case sets
  // only the union member that belongs to its type.
  const auto value = [](int type) {
    FcValue v{};
    std::memcpy(&v.type, &type, sizeof type);  // any int, as a C caller may pass
    return v;
  };
  PatternPtr p(FcPatternCreate());
  FcValue v = value(FcTypeInteger);
  v.u.i = 200;
  EXPECT_EQ(FcPatternAdd(p.get(), "weight", v, FcTrue), FcTrue);
  EXPECT_EQ(p->weight, 200);
  // v still carries the integer 200: the type code picks the adder, and that adder then rejects a
  // string property.
  EXPECT_EQ(FcPatternAdd(p.get(), "family", v, FcTrue), FcFalse);  // integer adder refuses
  v = value(FcTypeDouble);
  v.u.d = 7.25;
  // The weak variant stores in the same way. The last argument is FcTrue in some calls and FcFalse
  // in others, and a valid value is stored under both.
  EXPECT_EQ(FcPatternAddWeak(p.get(), "pixelsize", v, FcFalse), FcTrue);
  EXPECT_EQ(p->pixelsize, 7.25);
  v = value(FcTypeString);
  v.u.s = u8("Courier");
  EXPECT_EQ(FcPatternAdd(p.get(), "family", v, FcFalse), FcTrue);
  EXPECT_STREQ(p->family, "Courier");
  v.u.s = nullptr;
  // The type is still string, so the string adder refuses the null, and "Courier" stays in place
  // for the checks in the loop below.
  EXPECT_EQ(FcPatternAdd(p.get(), "family", v, FcFalse), FcFalse);
  v = value(FcTypeBool);
  v.u.b = 2;
  EXPECT_EQ(FcPatternAdd(p.get(), "autohint", v, FcFalse), FcTrue);
  EXPECT_EQ(p->autohint, 2);
  v = value(FcTypeFTFace);
  // Any non-null address will do, as the pointer is only stored and compared, never followed.
  v.u.f = p.get();
  EXPECT_EQ(FcPatternAdd(p.get(), "ftface", v, FcFalse), FcTrue);
  EXPECT_EQ(p->ftface, reinterpret_cast<FT_Face>(p.get()));
  // Codes that carry no storable value: FcTrue, nothing examined or stored.
  for (int type : {0, 5, 6, 8, -1, 9, 1000}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(FcPatternAdd(p.get(), "family", value(type), FcTrue), FcTrue);
    // The code is examined before the pattern: a typed adder would refuse a null pattern, so
    // FcTrue shows that none was called.
    EXPECT_EQ(FcPatternAdd(nullptr, "family", value(type), FcTrue), FcTrue);
    EXPECT_STREQ(p->family, "Courier");
  }
}

}  // namespace
