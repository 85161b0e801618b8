// The family name of a face, chosen from its SFNT name table by the user's
// language and converted to UTF-8.
#pragma once

#include "vx.hpp"

#include "platform/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vx::catalogue {

// The languages whose names a font may carry and the user may prefer.
enum class Language : std::uint8_t {
  kNone,
  kKorean,
  kJapanese,
  kSimplifiedChinese,
  kTraditionalChinese,
};

// The preferred language of a LANG value: its first five characters,
// ignoring ASCII case, are "ko_KR", "ja_JP", "zh_CN" or "zh_TW". kNone for
// anything else, a shorter value or null.
[[nodiscard]] Language preferred_language(const char* lang) noexcept;

// One record of a name table, as FreeType reports it.
struct NameRecord {
  std::uint16_t platform_id;
  std::uint16_t encoding_id;
  std::uint16_t language_id;
  std::uint16_t name_id;
  const std::uint8_t* bytes;  // not terminated; may be null when length is 0
  std::size_t length;
};

// The record chosen for a name and how its bytes are converted: from
// `code_set` to UTF-8, with every 0x00 byte left out first when
// `drop_zero_bytes` is set.
struct NameChoice {
  std::size_t index;
  const char* code_set;
  bool drop_zero_bytes;
};

// Chooses the Windows-platform record of `name_id` for `language` from
// `count` records that `fetch(i)` returns in table order. Two passes at
// most: the Unicode records (encoding 1) first, the other encodings only
// when there is none. nullopt when no platform 3 record has the name id.
template <class Fetch>
[[nodiscard]] std::optional<NameChoice> choose_name_record(std::size_t count, Fetch&& fetch,
                                                           std::uint16_t name_id,
                                                           Language language) noexcept;

[[nodiscard]] std::optional<NameChoice> choose_name_record(std::span<const NameRecord> records,
                                                           std::uint16_t name_id,
                                                           Language language) noexcept;

class NameConverters;

// Writes the chosen family-type name `name_id` of `face` into dest as
// NUL-terminated UTF-8, at most capacity - 1 bytes, cut after a whole
// character. 1 when a record was chosen and converted (the name may be
// empty); 0, with dest untouched, when the face has no platform 3 record
// of the id, when the converter for its code set cannot be opened, or when
// capacity is not positive. Chooses for `language`. The converter comes
// from `converters` when given (borrowed), else is opened for this call.
[[nodiscard]] int face_family_name(FT_Face face, std::uint16_t name_id, char* dest, int capacity,
                                   Language language,
                                   NameConverters* converters = nullptr) noexcept;
// The same for the language that LANG names, read on every call.
[[nodiscard]] int face_family_name(FT_Face face, std::uint16_t name_id, char* dest, int capacity,
                                   NameConverters* converters = nullptr) noexcept;

// Record i of the face's name table (zero length and null bytes when
// FreeType cannot load it).
[[nodiscard]] NameRecord name_record_at(FT_Face face, std::size_t i) noexcept;

// The preferred language of the LANG environment variable now.
[[nodiscard]] Language preferred_language_now() noexcept;

// Converts record `choice.index` of `face` as `choice` says into dest, as
// face_family_name does. 1 when converted, 0 (dest untouched) when the
// converter cannot be opened, scratch memory is short or capacity is not
// positive.
[[nodiscard]] int convert_name_record(FT_Face face, const NameChoice& choice, char* dest,
                                      int capacity, NameConverters* converters) noexcept;

// The converters of one catalogue build: each code set's converter is opened
// once, at its first face, and kept for the next faces, instead of one per
// face_family_name call.
class NameConverters {
 public:
  NameConverters() noexcept = default;
  NameConverters(const NameConverters&) = delete;
  NameConverters& operator=(const NameConverters&) = delete;

  // The converter from `code_set` to UTF-8, opened on first use; null when
  // it cannot be opened.
  [[nodiscard]] platform::Converter* to_utf8(const char* code_set) noexcept;

 private:
  // One per code set that choose_name_record names (six), and room to spare.
  static constexpr std::size_t kSlots = 8;
  struct Slot {
    const char* code_set;
    std::optional<platform::Converter> converter;
  };
  Slot slots_[kSlots];
  std::size_t used_ = 0;
};

// ---- details ---------------------------------------------------------------

namespace detail {

struct LanguageRule {
  std::uint16_t language_id;  // taken at once among the Unicode records
  std::uint16_t encoding_id;  // taken at once among the other encodings
};

constexpr LanguageRule rule_of(Language language) noexcept {
  switch (language) {
    case Language::kKorean: return {0x0412, 5};
    case Language::kJapanese: return {0x0411, 2};
    case Language::kSimplifiedChinese: return {0x0804, 3};
    case Language::kTraditionalChinese: return {0x0404, 4};
    case Language::kNone: break;
  }
  return {0xFFFF, 0xFFFF};  // matches no record
}

// The conversion of a record found among the non-Unicode encodings. The
// multi-byte encodings keep their code page only when no byte is 0x00 or
// 0xFF; otherwise the bytes are 16-bit data and convert as they stand.
NameChoice code_set_of(std::size_t index, std::uint16_t encoding_id, const std::uint8_t* bytes,
                       std::size_t length) noexcept;

}  // namespace detail

template <class Fetch>
std::optional<NameChoice> choose_name_record(std::size_t count, Fetch&& fetch,
                                             std::uint16_t name_id, Language language) noexcept {
  constexpr std::uint16_t kWindows = 3;
  constexpr std::uint16_t kUnicodeBmp = 1;
  constexpr std::uint16_t kEnglishUs = 0x0409;
  const detail::LanguageRule rule = detail::rule_of(language);

  // Unicode records: the preferred language at once; else the last US
  // English record, else the first one.
  std::optional<std::size_t> remembered;
  for (std::size_t i = 0; i < count; ++i) {
    const NameRecord r = fetch(i);
    if (r.name_id != name_id || r.platform_id != kWindows || r.encoding_id != kUnicodeBmp) continue;
    if (!remembered || r.language_id == kEnglishUs) remembered = i;
    if (r.language_id == rule.language_id) return NameChoice{i, "UCS-2BE", false};
  }
  if (remembered) return NameChoice{*remembered, "UCS-2BE", false};

  // Other encodings: Symbol at once, the preferred language's code page at
  // once, else the first record.
  for (std::size_t i = 0; i < count; ++i) {
    const NameRecord r = fetch(i);
    if (r.name_id != name_id || r.platform_id != kWindows) continue;
    if (!remembered) remembered = i;
    if (r.encoding_id == 0 || r.encoding_id == rule.encoding_id)
      return detail::code_set_of(i, r.encoding_id, r.bytes, r.length);
  }
  if (!remembered) return std::nullopt;
  const NameRecord r = fetch(*remembered);
  return detail::code_set_of(*remembered, r.encoding_id, r.bytes, r.length);
}

}  // namespace vx::catalogue
