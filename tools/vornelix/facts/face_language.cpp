// A face's language facts: reading them from FreeType (name table, OS/2,
// colour tables, family names), deciding which East Asian language the face
// is made for, and their stored form.
#include "facts/face_language.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace vx::cli {

// ---- Reading a face -------------------------------------------------------

namespace {

// Windows language ids by their primary language (the low ten bits); the
// Chinese ones by their full id, as the region is what tells them apart.
struct WindowsLanguage {
  // Holds the full id in kWindowsChinese but only the low ten bits in kWindowsPrimary, so the two
  // tables are searched with different keys.
  unsigned short id;
  const char* tag;
};
constexpr WindowsLanguage kWindowsChinese[] = {
    {0x0404, "zh-TW"}, {0x0804, "zh-CN"}, {0x0C04, "zh-HK"}, {0x1004, "zh-SG"}, {0x1404, "zh-MO"}};
constexpr WindowsLanguage kWindowsPrimary[] = {
    {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"},
    {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"},
    {0x0E, "hu"}, {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"},
    {0x14, "nb"}, {0x15, "pl"}, {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"},
    {0x1B, "sk"}, {0x1C, "sq"}, {0x1D, "sv"}, {0x1E, "th"}, {0x1F, "tr"}, {0x20, "ur"},
    {0x21, "id"}, {0x22, "uk"}, {0x23, "be"}, {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"},
    {0x27, "lt"}, {0x29, "fa"}, {0x2A, "vi"}, {0x2B, "hy"}, {0x2D, "eu"}, {0x2F, "mk"},
    {0x36, "af"}, {0x37, "ka"}, {0x39, "hi"}, {0x3E, "ms"}, {0x41, "sw"}, {0x45, "bn"},
    {0x46, "pa"}, {0x47, "gu"}, {0x49, "ta"}, {0x4A, "te"}, {0x4B, "kn"}, {0x4C, "ml"},
    {0x4E, "mr"}, {0x4F, "sa"}, {0x50, "mn"}, {0x53, "km"}, {0x54, "lo"}, {0x5B, "si"},
    {0x61, "ne"}, {0x63, "ps"},
};
// Macintosh language codes.
constexpr const char* kMacLanguages[] = {"en", "fr",    "de", "it", "nl", "sv", "es",   "da", "pt",
                                         "nb", "he",    "ja", "ar", "fi", "el", "is",   "mt", "tr",
                                         "hr", "zh-TW", "ur", "hi", "th", "ko", "lt",   "pl", "hu",
                                         "et", "lv",    "",   "fo", "fa", "ru", "zh-CN"};

// Full Chinese ids go first, because their low ten bits are all 0x04 and would lose the region.
// 0x0C04 gives zh-HK, another id ending in those bits, such as 0x7C04, gives plain zh, and 0x0411
// is cut to 0x11 and gives ja. An id in neither table gives null.
const char* windows_language(unsigned id) {
  for (const WindowsLanguage& w : kWindowsChinese)
    if (w.id == id) return w.tag;
  if ((id & 0x3FF) == 0x04) return "zh";
  for (const WindowsLanguage& w : kWindowsPrimary)
    if (w.id == (id & 0x3FF)) return w.tag;
  return nullptr;
}

// The ASCII letters and digits of a name record (UTF-16BE, or a single-byte
// encoding), anything else as a blank: enough to find the tags.
std::string ascii_of(const FT_SfntName& name) {
  std::string out;
  // Platform 0 is the Unicode platform, whose strings are UTF-16BE like Microsoft's.
  const bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == 0;
  if (wide) {
    // Testing i + 1 drops an odd last byte and is also right for an empty string, where length
    // minus one would wrap around.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      // The two bytes are joined before the test, so U+4A50 becomes one blank and is not mistaken
      // for the letters J and P, which are 0x4A and 0x50.
      const unsigned c = (name.string[i] << 8) | name.string[i + 1];
      out += c > 0x20 && c < 0x7F ? static_cast<char>(c) : ' ';
    }
  } else {
    for (FT_UInt i = 0; i < name.string_len; ++i) {
      const unsigned c = name.string[i];
      out += c > 0x20 && c < 0x7F ? static_cast<char>(c) : ' ';
    }
  }
  return out;
}

// A language-tag record's tag (UTF-16BE), ASCII only; empty when it holds
// anything else.
std::string lang_tag_of(const FT_SfntLangTag& tag) {
  std::string out;
  for (FT_UInt i = 0; i + 1 < tag.string_len; i += 2) {
    const unsigned c = (tag.string[i] << 8) | tag.string[i + 1];
    // One character outside printable ASCII discards the whole tag, since a shortened tag could
    // name a different language.
    if (c <= 0x20 || c >= 0x7F) return {};
    out += static_cast<char>(c);
  }
  return out;
}

bool has_table(FT_Face face, FT_ULong tag) {
  // With no buffer and a length of 0, FreeType only reports the table's size and loads no data. An
  // empty table counts as absent.
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

}  // namespace

// Finds region tags as whole words in exact case: "Sans CJK JP" and "Sans-JP" give kTagJP, while
// "SansJP" and "Sans jp" give nothing. Several words may each add a bit.
std::uint32_t family_name_tags(std::string_view family) {
  static constexpr struct {
    const char* word;
    std::uint32_t tag;
  } kWords[] = {{"JP", kTagJP}, {"KR", kTagKR}, {"SC", kTagSC},   {"CN", kTagSC}, {"GB", kTagSC},
                {"TC", kTagTC}, {"TW", kTagTC}, {"Big5", kTagTC}, {"HK", kTagHK}};
  std::uint32_t tags = 0;
  std::size_t at = 0;
  // Each round skips separators, takes one word and moves past it. Bytes of non-ASCII characters
  // count as separators. Trailing separators leave an empty last word, which equals no entry, and
  // the loop then ends.
  while (at < family.size()) {
    const auto word_char = [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    while (at < family.size() && !word_char(family[at])) ++at;
    std::size_t end = at;
    while (end < family.size() && word_char(family[end])) ++end;
    const std::string_view word = family.substr(at, end - at);
    for (const auto& w : kWords)
      if (word == w.word) tags |= w.tag;
    at = end;
  }
  return tags;
}

// Gathers evidence only and decides nothing; face_made_for and face_serves weigh it later. A null
// face gives the default value.
FaceLanguage face_language(FT_Face face) {
  FaceLanguage out;
  if (face == nullptr) return out;
  if (face->family_name != nullptr) out.family_tags |= family_name_tags(face->family_name);
  // The name records, OS/2 and colour tables below exist only in SFNT fonts, so other formats keep
  // just the tags of their family name.
  if (!FT_IS_SFNT(face)) return out;

  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    // A record that cannot be read is passed over; the others still count.
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    std::string language;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
      // Ids from 0x8000 up are not Windows languages but refer to the name table's own
      // language-tag records, so they are looked up in the face.
      if (name.language_id >= 0x8000) {
        FT_SfntLangTag tag{};
        if (FT_Get_Sfnt_LangTag(face, name.language_id, &tag) == 0) language = lang_tag_of(tag);
      } else if (const char* l = windows_language(name.language_id)) {
        language = l;
      }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH &&
               name.language_id < std::size(kMacLanguages)) {
      language = kMacLanguages[name.language_id];
    }
    // A record of unknown language adds nothing here, yet its family name is still searched for
    // tags below.
    if (!language.empty()) out.name_languages.push_back(std::move(language));
    // Family (1) and typographic family (16) names carry the tags.
    if (name.name_id == TT_NAME_ID_FONT_FAMILY || name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY)
      out.family_tags |= family_name_tags(ascii_of(name));
  }
  // std::unique removes only neighbouring equals, so the sort has to come first. It also makes the
  // stored form independent of the order of the name records.
  std::sort(out.name_languages.begin(), out.name_languages.end());
  out.name_languages.erase(std::unique(out.name_languages.begin(), out.name_languages.end()),
                           out.name_languages.end());

  // The table belongs to the face and is not freed here. FreeType marks a missing OS/2 table with
  // version 0xFFFF, so a non-null pointer alone is not enough.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 != nullptr && os2->version != 0xFFFF) {
    out.has_os2 = true;
    out.unicode_ranges[0] = static_cast<std::uint32_t>(os2->ulUnicodeRange1);
    out.unicode_ranges[1] = static_cast<std::uint32_t>(os2->ulUnicodeRange2);
    out.unicode_ranges[2] = static_cast<std::uint32_t>(os2->ulUnicodeRange3);
    out.unicode_ranges[3] = static_cast<std::uint32_t>(os2->ulUnicodeRange4);
    // Version 0 of OS/2 has no code page fields, so they are read from version 1 on.
    if (os2->version >= 1) {
      out.code_pages[0] = static_cast<std::uint32_t>(os2->ulCodePageRange1);
      out.code_pages[1] = static_cast<std::uint32_t>(os2->ulCodePageRange2);
    }
  }
  out.color = has_table(face, TTAG_CBDT) || has_table(face, TTAG_sbix) ||
              has_table(face, TTAG_COLR) || has_table(face, TTAG_SVG);
  return out;
}

// ---- Which language ---------------------------------------------------------

namespace {

// The East Asian languages in the order that decides ties in listings.
constexpr std::array<const char*, 5> kEastAsian = {"zh-CN", "zh-TW", "zh-HK", "ja", "ko"};

bool east_asian(std::string_view lang) {
  return std::find(kEastAsian.begin(), kEastAsian.end(), lang) != kEastAsian.end();
}

// ASCII only and independent of the locale, so a tag folds the same way everywhere.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// The one language of `langs` (in kEastAsian order), or empty when there are
// none or several.
std::string only_one(const std::vector<std::string>& langs) {
  // Several candidates count as no answer, so the caller can turn to weaker evidence or give up.
  return langs.size() == 1 ? langs.front() : std::string();
}

// The tests follow the order of kEastAsian, which face_serves passes on in its result.
std::vector<std::string> tag_languages(std::uint32_t tags) {
  std::vector<std::string> out;
  if (tags & kTagSC) out.emplace_back("zh-CN");
  if (tags & kTagTC) out.emplace_back("zh-TW");
  if (tags & kTagHK) out.emplace_back("zh-HK");
  if (tags & kTagJP) out.emplace_back("ja");
  if (tags & kTagKR) out.emplace_back("ko");
  return out;
}

std::vector<std::string> name_table_languages(const FaceLanguage& l) {
  std::vector<std::string> out;
  // Looping over kEastAsian outside fixes the order of the result, and the break adds each
  // language once. Tags are normalised first, so zh-SG counts as zh-CN and zh-MO as zh-HK.
  for (const char* ea : kEastAsian)
    for (const std::string& n : l.name_languages)
      if (language_of_tag(n) == ea) {
        out.emplace_back(ea);
        break;
      }
  return out;
}

// No bit here yields zh-HK, so code pages alone never mark a face for it. Either Korean bit gives
// the same single entry, which keeps only_one working when both are set.
std::vector<std::string> code_page_languages(const FaceLanguage& l) {
  std::vector<std::string> out;
  const std::uint32_t cp = l.code_pages[0];
  if (cp & kCodePageSimplifiedChinese) out.emplace_back("zh-CN");
  if (cp & kCodePageTraditionalChinese) out.emplace_back("zh-TW");
  if (cp & kCodePageJapan) out.emplace_back("ja");
  if (cp & (kCodePageKorean | kCodePageKoreanJohab)) out.emplace_back("ko");
  return out;
}

}  // namespace

// Reduces a tag or locale name to its primary language, or for Chinese to one of zh-CN, zh-TW and
// zh-HK. "ja_JP.UTF-8" gives ja and "zh_MO" gives zh-HK; "C" gives an empty string, as a primary
// subtag needs two or three letters.
std::string language_of_tag(std::string_view tag) {
  // Subtags, split at '-' and '_', up to a code set (".UTF-8") or modifier.
  const std::size_t stop = tag.find_first_of(".@");
  if (stop != std::string_view::npos) tag = tag.substr(0, stop);
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The bound includes tag.size(), so even an empty tag yields one empty part and parts.front()
  // below is valid.
  while (at <= tag.size()) {
    const std::size_t end = std::min(tag.find_first_of("-_", at), tag.size());
    parts.push_back(lowered(tag.substr(at, end - at)));
    at = end + 1;
  }
  const std::string& primary = parts.front();
  if (primary.size() < 2 || primary.size() > 3 ||
      !std::all_of(primary.begin(), primary.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return {};
  if (primary != "zh") return primary;
  std::string script, region;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // Length tells the subtags apart: four characters are a script, two or three a region, and the
    // first of each kind wins.
    if (parts[i].size() == 4 && script.empty()) script = parts[i];
    if ((parts[i].size() == 2 || parts[i].size() == 3) && region.empty()) region = parts[i];
  }
  // Region goes before script: zh-Hant-HK gives zh-HK, although hant alone would give zh-TW.
  if (region == "hk" || region == "mo") return "zh-HK";
  if (region == "tw" || script == "hant") return "zh-TW";
  return "zh-CN";  // zh, zh-Hans, zh-CN, zh-SG
}

bool east_asian_language(std::string_view lang) { return east_asian(lang); }

// Goes from the strongest evidence to the weakest: tags in the family name, languages of the name
// table, then code pages. Each step answers only when it names exactly one language; an empty
// result means undecided.
std::string face_made_for(const FaceLanguage& language) {
  if (std::string l = only_one(tag_languages(language.family_tags)); !l.empty()) return l;
  // Without this stop, a family tagged both JP and KR could still be settled by its name table and
  // lose one of its languages.
  if (language.family_tags != 0) return {};  // several tags: a face for all of them
  if (std::string l = only_one(name_table_languages(language)); !l.empty()) return l;
  return only_one(code_page_languages(language));
}

// Joins all three kinds of evidence without repeats. The language the face is made for goes first,
// and the rest follow in order of evidence.
std::vector<std::string> face_serves(const FaceLanguage& language) {
  std::vector<std::string> out;
  const auto add = [&out](const std::vector<std::string>& langs) {
    for (const std::string& l : langs)
      if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
  };
  if (std::string made = face_made_for(language); !made.empty()) out.push_back(made);
  add(tag_languages(language.family_tags));
  add(name_table_languages(language));
  add(code_page_languages(language));
  return out;
}

// Lower is better: 0 made for lang, 1 made for the other of zh-TW and zh-HK, 2 serves lang in some
// way, 3 no evidence or no language asked. lang is compared as it stands, so it should be in the
// form language_of_tag returns.
int language_rank(const FaceLanguage& language, std::string_view lang) {
  if (lang.empty()) return 3;
  const std::string made = face_made_for(language);
  if (!made.empty() && made == lang) return 0;
  if (!made.empty() &&
      ((lang == "zh-HK" && made == "zh-TW") || (lang == "zh-TW" && made == "zh-HK")))
    return 1;
  if (east_asian(lang)) {
    const std::vector<std::string> serves = face_serves(language);
    if (std::find(serves.begin(), serves.end(), lang) != serves.end()) return 2;
    return 3;
  }
  // For other languages the name table is the only evidence; family tags and code pages are read
  // for East Asian ones alone.
  for (const std::string& n : language.name_languages)
    if (language_of_tag(n) == lang) return 2;
  return 3;
}

// ---- The stored form --------------------------------------------------------

namespace {

// Flags, two code page words, four Unicode range words and the family tags: 29 bytes.
// face_language_decode reads them at offsets 0, 1, 9 and 25, so a change of layout must be made in
// both functions.
constexpr std::size_t kFixedSize = 1 + 8 + 16 + 4;

void put32(std::string& out, std::uint32_t v) {
  // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint32_t get32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the rest
  // of the value. The caller must make sure that four bytes are there.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + i]);
  return v;
}

}  // namespace

// Writes the fixed part, then each language as a length byte and its text, up to the end of the
// string. A face whose only name language is ja takes 29 + 3 = 32 bytes.
std::string face_language_encode(const FaceLanguage& language) {
  std::string out;
  out.push_back(static_cast<char>((language.has_os2 ? 1 : 0) | (language.color ? 2 : 0)));
  put32(out, language.code_pages[0]);
  put32(out, language.code_pages[1]);
  for (std::uint32_t r : language.unicode_ranges) put32(out, r);
  put32(out, language.family_tags);
  // Tags are short; one longer than a length byte holds is left out.
  for (const std::string& l : language.name_languages)
    if (l.size() < 256) out.push_back(static_cast<char>(l.size())), out += l;
  return out;
}

// Reads what face_language_encode wrote. Damaged input gives nullopt as a whole, never a partly
// filled value.
std::optional<FaceLanguage> face_language_decode(std::string_view bytes) {
  if (bytes.size() < kFixedSize) return std::nullopt;
  FaceLanguage out;
  const auto flags = static_cast<unsigned char>(bytes[0]);
  // Only the two low bits are in use, so a value above 3 cannot come from face_language_encode.
  if (flags > 3) return std::nullopt;
  out.has_os2 = (flags & 1) != 0;
  out.color = (flags & 2) != 0;
  out.code_pages[0] = get32(bytes, 1);
  out.code_pages[1] = get32(bytes, 5);
  for (int i = 0; i < 4; ++i) out.unicode_ranges[i] = get32(bytes, 9 + 4 * i);
  out.family_tags = get32(bytes, 25);
  for (std::size_t at = kFixedSize; at < bytes.size();) {
    const auto n = static_cast<unsigned char>(bytes[at++]);
    // n is compared with the bytes left, counted after the length byte, so the subtraction cannot
    // wrap and substr stays within the input. A zero length is refused as damage.
    if (n == 0 || n > bytes.size() - at) return std::nullopt;
    out.name_languages.emplace_back(bytes.substr(at, n));
    at += n;
  }
  return out;
}

}  // namespace vx::cli
