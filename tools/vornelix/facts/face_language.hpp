// What a face says of the languages it is made for: the languages of its
// name table, its OS/2 code-page and Unicode-range bits, the language tags
// in its family name ("Noto Sans CJK JP", "AR PL UMing TW"), and whether it
// draws in colour (a CBDT, sbix, COLR or SVG table). Read once per face with
// its coverage; `text`, `list` and `show` use it to tell a Japanese face
// from a Chinese or Korean one where the characters they map are the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vx::cli {

// The language tags a family name may carry as a word of its own.
enum FamilyTag : std::uint32_t {
  kTagJP = 1u << 0,  // Japanese
  kTagKR = 1u << 1,  // Korean
  kTagSC = 1u << 2,  // simplified Chinese ("SC", "CN", "GB")
  kTagTC = 1u << 3,  // traditional Chinese ("TC", "TW", "Big5")
  kTagHK = 1u << 4,  // Hong Kong
};

// OS/2 ulCodePageRange1 bits that name an East Asian code page.
inline constexpr std::uint32_t kCodePageJapan = 1u << 17;               // 932, JIS
inline constexpr std::uint32_t kCodePageSimplifiedChinese = 1u << 18;   // 936, GBK
inline constexpr std::uint32_t kCodePageKorean = 1u << 19;              // 949, Wansung
inline constexpr std::uint32_t kCodePageTraditionalChinese = 1u << 20;  // 950, Big5
inline constexpr std::uint32_t kCodePageKoreanJohab = 1u << 21;         // 1361

struct FaceLanguage {
  // The languages of the name table's records, as BCP 47 tags ("en", "ja",
  // "zh-TW"), sorted, each once: Windows language ids, Macintosh language
  // codes and the language-tag records of a version 1 name table.
  std::vector<std::string> name_languages;
  bool has_os2 = false;                  // an OS/2 table (the bits below are 0 without)
  std::uint32_t code_pages[2] = {};      // ulCodePageRange1, 2 (version 1 and later)
  std::uint32_t unicode_ranges[4] = {};  // ulUnicodeRange1..4
  std::uint32_t family_tags = 0;         // FamilyTag bits of the family names
  bool color = false;                    // CBDT, sbix, COLR or SVG table
  friend bool operator==(const FaceLanguage&, const FaceLanguage&) = default;
};

// The language facts of an open face; all empty for a face without SFNT
// tables (Type 1) or a null face. Never fails.
[[nodiscard]] FaceLanguage face_language(FT_Face face);

// The languages of `family_tags`'s kind that a family name names as words
// of its own: "Noto Sans CJK KR" gives kTagKR, "Source Han Sans HW TC"
// kTagTC; "KRYPTON" and "Bigfoot" give nothing.
[[nodiscard]] std::uint32_t family_name_tags(std::string_view family);

// The East Asian language the face is made for, of "zh-CN", "zh-TW",
// "zh-HK", "ja" and "ko": the family name's tag when it has exactly one,
// else the one East Asian language of the name table, else the one East
// Asian code page of OS/2. Empty when the face says none or several
// (a pan-CJK face with no tag, a Latin face).
[[nodiscard]] std::string face_made_for(const FaceLanguage& language);

// Every East Asian language the face says it serves, the one it is made for
// first (face_made_for), then those of the name table and the code pages, in
// the order zh-CN, zh-TW, zh-HK, ja, ko. Empty for a face that says none.
[[nodiscard]] std::vector<std::string> face_serves(const FaceLanguage& language);

// A language as these functions name it: "zh-CN" for zh, zh_CN, zh-Hans,
// zh-SG; "zh-TW" for zh_TW, zh-Hant; "zh-HK" for zh_HK, zh-MO, zh-Hant-HK;
// otherwise the primary language subtag in lower case ("ja" for ja_JP.UTF-8,
// "ko", "hi"). Empty for "", "C", "POSIX" and what is no language tag.
[[nodiscard]] std::string language_of_tag(std::string_view tag);

// Whether `lang` (as language_of_tag gives it) is one of zh-CN, zh-TW,
// zh-HK, ja and ko, the languages whose Han forms differ.
[[nodiscard]] bool east_asian_language(std::string_view lang);

// How well the face suits `lang` (as language_of_tag gives it): 0 made for
// it, 1 made for a close relative (zh-HK for zh-TW, and zh-TW for zh-HK), 2
// it serves it among others (face_serves, or its name table carries it), 3
// it says nothing of it. Every face ranks 3 for an empty lang.
[[nodiscard]] int language_rank(const FaceLanguage& language, std::string_view lang);

// The stored form of `language` (for the coverage records): 29 bytes and
// the name languages, each a length byte and its tag; and reading it back,
// nullopt when `bytes` is not exactly such a form.
[[nodiscard]] std::string face_language_encode(const FaceLanguage& language);
[[nodiscard]] std::optional<FaceLanguage> face_language_decode(std::string_view bytes);

}  // namespace vx::cli
