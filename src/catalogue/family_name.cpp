/*
 * Turns one record of a face's SFNT name table into NUL-terminated UTF-8. A lookup settles the
 * language, scans the table for a record and its code set, then fetches that record again by
 * index, leaves out its zero bytes if asked and converts the rest. The choice carries an index,
 * not the bytes, so both steps must be given the same face. Converters passed in are opened at
 * first use and reused by later lookups.
 */
#include "vx.hpp"

#include "catalogue/family_name.hpp"

#include "platform/platform.hpp"

#include FT_SFNT_NAMES_H

#include <algorithm>
#include <array>

namespace vx::catalogue {

namespace {

NameRecord record_at(FT_Face face, std::size_t i) noexcept {
  FT_SfntName name{};
  // A record that FreeType cannot load keeps the zero length and null bytes.
  (void)FT_Get_Sfnt_Name(face, static_cast<FT_UInt>(i), &name);
  // The bytes stay in memory that the face owns. Forcing the length to 0 for a null string keeps
  // every bytes-to-bytes + length range empty and valid.
  return {name.platform_id, name.encoding_id, name.language_id,
          name.name_id,     name.string,      name.string != nullptr ? name.string_len : 0};
}

// Scratch room for a record with its 0x00 bytes left out: on the stack for
// the names that fonts carry, from the heap for the rare longer record (a
// name record may hold up to 65,535 bytes, too much for small stacks).
class Scratch {
 public:
  explicit Scratch(std::size_t n) noexcept
      : data_(n <= local_.size() ? local_.data() : static_cast<char*>(allocate(n))) {}
  ~Scratch() {
    // Only a heap block is released; data_ may point into this very object, which is also why
    // copying is deleted.
    if (data_ != local_.data()) deallocate(data_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  char* data() const noexcept { return data_; }

 private:
  std::array<char, 1024> local_;
  char* data_;
};

}  // namespace

// A converter that failed to open keeps its slot, so later calls for that code set return null
// without trying again.
platform::Converter* NameConverters::to_utf8(const char* code_set) noexcept {
  for (std::size_t i = 0; i < used_; ++i) {
    Slot& s = slots_[i];
    if (std::strcmp(s.code_set, code_set) == 0) return s.converter->ok() ? &*s.converter : nullptr;
  }
  if (used_ == kSlots) return nullptr;
  Slot& s = slots_[used_++];
  // Only the pointer is stored, so the code set's text must outlive this object; string literals
  // do.
  s.code_set = code_set;
  s.converter.emplace("UTF-8", code_set);
  return s.converter->ok() ? &*s.converter : nullptr;
}

Language preferred_language(const char* lang) noexcept {
  if (lang == nullptr) return Language::kNone;
  static constexpr struct {
    const char* prefix;
    Language language;
  } kPrefixes[] = {
      {"ko_KR", Language::kKorean},
      {"ja_JP", Language::kJapanese},
      {"zh_CN", Language::kSimplifiedChinese},
      {"zh_TW", Language::kTraditionalChinese},
  };
  for (const auto& p : kPrefixes)
    if (starts_with_ignore_case(lang, p.prefix)) return p.language;
  return Language::kNone;
}

namespace detail {

// For encodings 2 to 5 the bytes decide. With encoding 2, 83 6C keeps IBM-943, while 00 41 is
// taken as the single 16-bit unit 0041, whose zero byte must stay. An empty record passes the test
// and keeps its code page.
NameChoice code_set_of(std::size_t index, std::uint16_t encoding_id, const std::uint8_t* bytes,
                       std::size_t length) noexcept {
  const char* code_page = nullptr;
  switch (encoding_id) {
    case 2: code_page = "IBM-943"; break;
    case 3: code_page = "IBM-1381"; break;
    case 4: code_page = "IBM-950"; break;
    case 5: code_page = "IBM-949"; break;
    default: return {index, "", true};
  }
  const bool bytes_only =
      std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b != 0x00 && b != 0xFF; });
  if (bytes_only) return {index, code_page, true};
  return {index, "UCS-2BE", false};
}

}  // namespace detail

std::optional<NameChoice> choose_name_record(std::span<const NameRecord> records,
                                             std::uint16_t name_id, Language language) noexcept {
  return choose_name_record(
      records.size(), [&](std::size_t i) { return records[i]; }, name_id, language);
}

NameRecord name_record_at(FT_Face face, std::size_t i) noexcept { return record_at(face, i); }

Language preferred_language_now() noexcept { return preferred_language(platform::env_get("LANG")); }

int face_family_name(FT_Face face, std::uint16_t name_id, char* dest, int capacity,
                     NameConverters* converters) noexcept {
  return face_family_name(face, name_id, dest, capacity, preferred_language_now(), converters);
}

int face_family_name(FT_Face face, std::uint16_t name_id, char* dest, int capacity,
                     Language language, NameConverters* converters) noexcept {
  if (face == nullptr || dest == nullptr || capacity <= 0) return 0;
  const std::size_t count = FT_Get_Sfnt_Name_Count(face);
  if (count == 0) return 0;
  const auto choice = choose_name_record(
      count, [face](std::size_t i) { return record_at(face, i); }, name_id, language);
  if (!choice) return 0;
  return convert_name_record(face, *choice, dest, capacity, converters);
}

int convert_name_record(FT_Face face, const NameChoice& choice, char* dest, int capacity,
                        NameConverters* converters) noexcept {
  if (face == nullptr || dest == nullptr || capacity <= 0) return 0;
  // A record that fails to load here has length 0, so the result is an empty name and still 1.
  const NameRecord chosen = record_at(face, choice.index);
  const char* input = reinterpret_cast<const char*>(chosen.bytes);
  std::size_t input_length = chosen.length;
  const bool has_zero =
      choice.drop_zero_bytes &&
      std::find(chosen.bytes, chosen.bytes + chosen.length, 0) != chosen.bytes + chosen.length;
  // Leaving bytes out can only shorten the record, so its full length is always enough room.
  Scratch scratch(has_zero ? chosen.length : 0);
  if (has_zero) {
    if (scratch.data() == nullptr) return 0;
    char* out = scratch.data();
    for (std::size_t i = 0; i < chosen.length; ++i)
      if (chosen.bytes[i] != 0) *out++ = static_cast<char>(chosen.bytes[i]);
    input = scratch.data();
    input_length = static_cast<std::size_t>(out - scratch.data());
  }

  // The build's converter when it keeps them, else one for this call.
  std::optional<platform::Converter> own;
  platform::Converter* converter = nullptr;
  if (converters != nullptr) {
    converter = converters->to_utf8(choice.code_set);
  } else {
    // `own` is declared outside this branch because `converter` points into it until the
    // conversion below is done.
    own.emplace("UTF-8", choice.code_set);
    if (own->ok()) converter = &*own;
  }
  if (converter == nullptr) return 0;
  // One byte is held back for the NUL: capacity 128 gives room 127, so the terminator lands at
  // index 127 at the latest.
  const std::size_t room = static_cast<std::size_t>(capacity) - 1;
  const std::size_t produced =
      input_length == 0 ? 0 : converter->convert(input, input_length, dest, room);
  dest[std::min(produced, room)] = 0;
  return 1;
}

}  // namespace vx::catalogue
