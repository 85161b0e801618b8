// Choosing a face's family name from its name table by LANG, and its
// conversion to UTF-8.
#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "support/catalogue_env.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using vx::catalogue::Language;
using vx::catalogue::NameRecord;

// Only the first five characters count, so the ".SJIS" suffix changes nothing. The shorter "ja"
// and "ja_J" do not match, and null and empty both mean no preference.
TEST(PreferredLanguage, FirstFiveCharactersIgnoringCase) {
  const struct {
    const char* lang;
    Language want;
  } cases[] = {
      {"ko_KR", Language::kKorean},
      {"ja_JP.SJIS", Language::kJapanese},
      {"JA_jp", Language::kJapanese},
      {"zh_CN.UTF-8", Language::kSimplifiedChinese},
      {"zh_tw", Language::kTraditionalChinese},
      {"ja", Language::kNone},
      {"ja_J", Language::kNone},
      {"zh_HK", Language::kNone},
      {"en_US", Language::kNone},
      {"", Language::kNone},
      {nullptr, Language::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang != nullptr ? c.lang : "(unset)");
    EXPECT_EQ(vx::catalogue::preferred_language(c.lang), c.want);
  }
}

// Records are (platform, encoding, language, name id, bytes).
struct Rec {
  std::uint16_t platform, encoding, language, name_id;
  std::vector<std::uint8_t> bytes;
};
// The byte values matter for code-page encodings such as 2 and 3, where a 0x00 or 0xFF byte makes
// the name count as UCS-2BE. Encoding 1 gives UCS-2BE even for kAscii, which has neither byte.
const std::vector<std::uint8_t> kAscii = {'A', 'b'};
const std::vector<std::uint8_t> kWide = {0x00, 'A'};
const std::vector<std::uint8_t> kHasFF = {0xFF, 0x21};

// Only platform 3 records with the requested name id count. Those with encoding 1 come first,
// wherever they stand: the preferred language ends the search, else the last English (1033) record
// wins, else the first record. Without any of encoding 1, a Symbol record or a code page that fits
// the language ends the search, and otherwise the first record is taken.
TEST(ChooseNameRecord, PassesAndCodeSets) {
  const struct {
    const char* what;
    std::vector<Rec> records;
    Language language;
    int index;  // -1: no choice
    const char* code_set;
    bool drop_zero_bytes;
  } cases[] = {
      {"no records", {}, Language::kNone, -1, "", false},
      {"Macintosh and Unicode platforms only",
       {{1, 0, 0, 1, kAscii}, {0, 3, 0, 1, kAscii}},
       Language::kJapanese,
       -1,
       "",
       false},
      {"other name ids only",
       {{3, 1, 1033, 4, kAscii}, {3, 0, 1033, 2, kAscii}},
       Language::kNone,
       -1,
       "",
       false},
      {"preferred language at once, after English",
       {{3, 1, 1033, 1, kAscii}, {3, 1, 1041, 1, kAscii}, {3, 1, 1033, 1, kAscii}},
       Language::kJapanese,
       1,
       "UCS-2BE",
       false},
      {"no preferred language: English",
       {{3, 1, 1028, 1, kAscii}, {3, 1, 1033, 1, kAscii}, {3, 1, 1041, 1, kAscii}},
       Language::kNone,
       1,
       "UCS-2BE",
       false},
      {"the later of two English records",
       {{3, 1, 1033, 1, kAscii}, {3, 1, 1033, 1, kAscii}},
       Language::kKorean,
       1,
       "UCS-2BE",
       false},
      {"neither preferred nor English: the first",
       {{3, 1, 1028, 1, kAscii}, {3, 1, 2052, 1, kAscii}},
       Language::kNone,
       0,
       "UCS-2BE",
       false},
      {"preferred language of another name id is passed over",
       {{3, 1, 1041, 4, kAscii}, {3, 1, 1033, 1, kAscii}},
       Language::kJapanese,
       1,
       "UCS-2BE",
       false},
      {"Unicode records keep the other encodings out",
       {{3, 0, 1033, 1, kAscii}, {3, 1, 1042, 1, kAscii}},
       Language::kNone,
       1,
       "UCS-2BE",
       false},
      {"Big5 for Traditional Chinese",
       {{3, 2, 1033, 1, kAscii}, {3, 4, 1033, 1, kAscii}},
       Language::kTraditionalChinese,
       1,
       "IBM-950",
       true},
      {"code page of another language: the first",
       {{3, 2, 1033, 1, kAscii}, {3, 4, 1033, 1, kAscii}},
       Language::kKorean,
       0,
       "IBM-943",
       true},
      {"Wansung for Korean", {{3, 5, 1033, 1, kAscii}}, Language::kKorean, 0, "IBM-949", true},
      {"PRC for Simplified Chinese",
       {{3, 3, 1033, 1, kAscii}},
       Language::kNone,
       0,
       "IBM-1381",
       true},
      {"a 0x00 byte fails the byte test",
       {{3, 2, 1033, 1, kWide}},
       Language::kJapanese,
       0,
       "UCS-2BE",
       false},
      {"a 0xFF byte fails the byte test",
       {{3, 3, 1033, 1, kHasFF}},
       Language::kNone,
       0,
       "UCS-2BE",
       false},
      {"an empty code-page record passes",
       {{3, 4, 1033, 1, {}}},
       Language::kNone,
       0,
       "IBM-950",
       true},
      {"Symbol at once, whatever the language",
       {{3, 10, 1033, 1, kAscii}, {3, 0, 1033, 1, kWide}, {3, 2, 1033, 1, kAscii}},
       Language::kJapanese,
       1,
       "",
       true},
      {"another encoding remembered first: the default code set",
       {{3, 10, 1033, 1, kWide}, {3, 2, 1033, 1, kAscii}},
       Language::kNone,
       0,
       "",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A NameRecord holds only a pointer and a length into bytes owned by the table row, which
    // outlives the call. An empty record is passed as null with length 0; it has no byte that
    // could fail the byte test, so it keeps its code page.
    std::vector<NameRecord> records;
    for (const auto& r : c.records)
      records.push_back({r.platform, r.encoding, r.language, r.name_id,
                         r.bytes.empty() ? nullptr : r.bytes.data(), r.bytes.size()});
    const auto choice = vx::catalogue::choose_name_record(records, 1, c.language);
    // Rows without a choice end here. Their code set and flag are not compared, and the cast below
    // would turn -1 into a huge index.
    if (c.index < 0) {
      EXPECT_FALSE(choice.has_value());
      continue;
    }
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->index, static_cast<std::size_t>(c.index));
    EXPECT_STREQ(choice->code_set, c.code_set);
    EXPECT_EQ(choice->drop_zero_bytes, c.drop_zero_bytes);
  }
}

// The fill constructor of std::string repeats a single char, which cannot hold a character of
// several UTF-8 bytes, hence the loop.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The fixtures' name tables through FreeType and the converter.
TEST(FaceFamilyName, FixturesByLang) {
  const struct {
    const char* file;
    const char* lang;  // null: unset
    // 1 means that a record was used, even an empty one as in names-empty-family.ttf. 0 means that
    // none was found, and the destination must then keep its old text.
    int result;
    // The long name ends at 125 bytes: 5 for "Long " and 3 for each of 40 characters. One more
    // would make 128 and leave no room for the NUL.
    std::string name;  // the destination afterwards
  } cases[] = {
      {"names-lang.ttf", "ja_JP.SJIS", 1, "日本語名"},
      {"names-lang.ttf", "JA_jp", 1, "日本語名"},
      {"names-lang.ttf", "ko_KR", 1, "한국어"},
      {"names-lang.ttf", "zh_CN", 1, "简体名"},
      {"names-lang.ttf", "zh_TW.Big5", 1, "繁體名"},
      {"names-lang.ttf", "ja", 1, "Lang English"},
      {"names-lang.ttf", nullptr, 1, "Lang English"},
      {"names-1028-2052.ttf", "C", 1, "繁體名"},
      {"names-1028-2052.ttf", "zh_CN", 1, "简体名"},
      {"names-2052-1028-unsorted.ttf", "C", 1, "简体名"},
      {"names-2052-1028-unsorted.ttf", "zh_TW", 1, "繁體名"},
      {"names-two-english.ttf", "ja_JP", 1, "Second English"},
      {"names-symbol.ttf", "ko_KR", 1, "Symbol Test"},
      {"names-sjis.ttf", "C", 1, "日本語名"},
      {"names-gb.ttf", "C", 1, "简体名"},
      {"names-big5.ttf", "zh_TW", 1, "繁體名"},
      {"names-wansung.ttf", "C", 1, "한국어"},
      {"names-cjk-encodings.ttf", "C", 1, "日本語名"},
      {"names-cjk-encodings.ttf", "zh_CN", 1, "简体名"},
      {"names-cjk-encodings.ttf", "zh_TW", 1, "繁體名"},
      {"names-cjk-encodings.ttf", "ko_KR", 1, "한국어"},
      {"names-enc2-utf16.ttf", "ja_JP", 1, "UCS2 日本"},
      {"names-enc2-fullwidth.ttf", "C", 1, "ＡＢ"},
      {"names-empty-family.ttf", "C", 1, ""},
      {"names-long.ttf", "C", 1, "Long " + repeat("名", 40)},
      {"names-mac-only.ttf", "ja_JP", 0, "untouched"},
      {"names-no-family.ttf", "C", 0, "untouched"},
      {"type1.pfb", "C", 0, "untouched"},
  };
  vx::test::TestEnv env;
  const auto library = vx::catalogue::make_library();
  ASSERT_TRUE(library);
  // Each name with a converter of its own, then every name through the
  // converters that one build keeps from face to face.
  for (const bool shared : {false, true}) {
    // The converters live outside the case loop, so in the second round a face meets converters
    // already used for other code sets, and state left over from one name would spoil the next. In
    // the first round they are not passed at all.
    vx::catalogue::NameConverters converters;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.file) + " LANG=" + (c.lang != nullptr ? c.lang : "(unset)") +
                   (shared ? ", shared converters" : ""));
      // face_family_name takes no language argument, so LANG has to be set before the call and
      // stay set until it returns.
      vx::test::ScopedEnv lang("LANG", c.lang);
      const auto face =
          vx::catalogue::open_face(library.get(), vx::test::fixture(c.file).c_str(), 0);
      ASSERT_TRUE(face);
      char dest[vx::kNameSize];
      std::memset(dest, 0, sizeof dest);
      std::strcpy(dest, "untouched");
      EXPECT_EQ(vx::catalogue::face_family_name(face.get(), 1, dest, sizeof dest,
                                                shared ? &converters : nullptr),
                c.result);
      EXPECT_EQ(std::string(dest), c.name);
    }
  }
}

TEST(FaceFamilyName, CutsAtAWholeCharacterWithinTheCapacity) {
  vx::test::TestEnv env;
  const auto library = vx::catalogue::make_library();
  const auto face =
      vx::catalogue::open_face(library.get(), vx::test::fixture("names-long.ttf").c_str(), 0);
  ASSERT_TRUE(face);
  // "Long " then three-byte characters: capacity 11 leaves room for 10
  // bytes, "Long " and one character; capacity 1 for the NUL alone.
  const struct {
    // The capacity includes the NUL. 12 holds 5 + 3 + 3 bytes and the NUL, and 9 is exact for one
    // wide character. At 8 two bytes stay unused, because the next character needs three.
    int capacity;
    std::string name;
  } cases[] = {{12, "Long 名名"}, {11, "Long 名"}, {9, "Long 名"}, {8, "Long "}, {1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    char dest[16];
    // The buffer starts without a NUL, so a missing terminator would show up as x characters
    // behind the name.
    std::memset(dest, 'x', sizeof dest);
    ASSERT_EQ(vx::catalogue::face_family_name(face.get(), 1, dest, c.capacity), 1);
    EXPECT_EQ(std::string(dest), c.name);
  }
  // With capacity 0 there is no room even for the NUL, so the call reports 0 and writes nothing,
  // although the same face succeeds with capacity 1.
  char dest[4] = "abc";
  EXPECT_EQ(vx::catalogue::face_family_name(face.get(), 1, dest, 0), 0);
  EXPECT_STREQ(dest, "abc");
}

// FreeType's own family name, when the name table offers none, is cut to
// the field before a character that would not fit whole.
TEST(CopyFamilyField, CutsBeforeASplitCharacter) {
  // The field takes 127 bytes and a NUL. The two-byte é after 126 letters would end at 128 and is
  // dropped whole; after 125 it fits, and the b behind it is dropped. By the same limit the
  // three-byte 名 fits after 124 letters but not 125, and the four-byte 😀 after 123 but not 124.
  const struct {
    std::string name;
    std::string want;
  } cases[] = {
      {"Short", "Short"},
      {std::string(127, 'a'), std::string(127, 'a')},
      {std::string(130, 'a'), std::string(127, 'a')},
      {std::string(126, 'a') + "é", std::string(126, 'a')},
      {std::string(125, 'a') + "é" + "b", std::string(125, 'a') + "é"},
      {std::string(124, 'a') + "名", std::string(124, 'a') + "名"},
      {std::string(125, 'a') + "名", std::string(125, 'a')},
      {std::string(124, 'a') + "😀", std::string(124, 'a')},
      {std::string(123, 'a') + "😀", std::string(123, 'a') + "😀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    char field[vx::kNameSize];
    std::memset(field, 'x', sizeof field);
    vx::catalogue::copy_family_field(field, c.name.c_str());
    EXPECT_EQ(std::string(field), c.want);
    // The whole rest of the field must be zero, not just the terminator, and the x fill exposes a
    // byte left unwritten. ASSERT stops at the first wrong byte instead of reporting each one.
    for (std::size_t i = c.want.size(); i < sizeof field; ++i) ASSERT_EQ(field[i], 0) << i;
  }
}

}  // namespace
