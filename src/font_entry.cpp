/*
 * Makes and copies face records and links them for sweeps. A record and its texts share one heap
 * block, so one deallocate of the record releases them together. make_font_entry and
 * copy_font_entry must lay the texts out alike, because folded_family finds the folded name by its
 * offset from the family.
 */
#include "vx.hpp"

#include "font_entry.hpp"

namespace vx {

std::uint8_t style_keys_of(const char* style) noexcept {
  static constexpr struct {
    const char* keyword;
    StyleKey bit;
  } kKeywords[] = {
      {"BOLD", kStyleBold},     {"HEAVY", kStyleHeavy},     {"BLACK", kStyleBlack},
      {"LIGHT", kStyleLight},   {"THIN", kStyleThin},       {"HAIRLINE", kStyleHairline},
      {"ITALIC", kStyleItalic}, {"OBLIQUE", kStyleOblique},
  };
  std::uint8_t keys = 0;
  // Keywords are matched anywhere in the style, and several can apply: "Heavy Oblique" gives 2 +
  // 128 = 130.
  for (const auto& k : kKeywords)
    if (contains_ignore_case(style, k.keyword)) keys |= k.bit;
  return keys;
}

FontEntry* make_font_entry(const char* file, const char* family, const char* style,
                           std::uint32_t index) noexcept {
  const std::size_t family_length = std::strlen(family);
  // family_length has 32 bits; a cut length would misplace the folded copy.
  if (family_length > UINT32_MAX) return nullptr;
  const std::size_t family_size = family_length + 1;
  const std::size_t style_size = std::strlen(style) + 1;
  const std::size_t file_size = std::strlen(file) + 1;
  // Family "Arial" and style "Bold" take 6 + 6 + 5 bytes, so the folded name starts at text + 6,
  // the style at 12 and the file at 17.
  void* const block = allocate(sizeof(FontEntry) + 2 * family_size + style_size + file_size);
  if (block == nullptr) return nullptr;
  char* const text = static_cast<char*>(block) + sizeof(FontEntry);
  std::memcpy(text, family, family_size);
  char* const folded = text + family_size;
  // Runs over the NUL too, which folds to itself and ends the folded copy.
  for (std::size_t i = 0; i < family_size; ++i)
    folded[i] = static_cast<char>(fold_case(static_cast<unsigned char>(family[i])));
  char* const style_text = folded + family_size;
  std::memcpy(style_text, style, style_size);
  std::memcpy(style_text + style_size, file, file_size);
  return new (block) FontEntry{nullptr,
                               nullptr,
                               static_cast<std::uint32_t>(family_length),
                               folded_hash(family, family_length),
                               style_keys_of(style),
                               index,
                               text,
                               style_text,
                               style_text + style_size};
}

void link_ahead(FontEntry* first) noexcept {
  FontEntry* lead = first;
  // In a list of ten, lead starts at entry 8: entries 0 and 1 get 8 and 9, the rest null. A list
  // of eight or fewer gets only nulls.
  for (std::size_t i = 0; i < kAheadStep && lead != nullptr; ++i) lead = lead->next;
  for (FontEntry* e = first; e != nullptr; e = e->next) {
    e->ahead = lead;
    if (lead != nullptr) lead = lead->next;
  }
}

FontEntry* copy_font_entry(const FontEntry& e) noexcept {
  // The names follow the record in the order that make_font_entry writes.
  const std::size_t family_size = std::size_t{e.family_length} + 1;
  const std::size_t style_size = std::strlen(e.style) + 1;
  const std::size_t file_size = std::strlen(e.file) + 1;
  const std::size_t text_size = 2 * family_size + style_size + file_size;
  void* const block = allocate(sizeof(FontEntry) + text_size);
  if (block == nullptr) return nullptr;
  char* const text = static_cast<char*>(block) + sizeof(FontEntry);
  // Takes the family and its folded copy in one go, as they are adjacent.
  std::memcpy(text, e.family, 2 * family_size);
  std::memcpy(text + 2 * family_size, e.style, style_size);
  std::memcpy(text + 2 * family_size + style_size, e.file, file_size);
  return new (block) FontEntry{nullptr,
                               nullptr,
                               e.family_length,
                               e.family_hash,
                               e.style_keys,
                               e.index,
                               text,
                               text + 2 * family_size,
                               text + 2 * family_size + style_size};
}

}  // namespace vx
