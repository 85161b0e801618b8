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
  for (const auto& k : kKeywords)
    if (contains_ignore_case(style, k.keyword)) keys |= k.bit;
  return keys;
}

FontEntry* make_font_entry(const char* file, const char* family, const char* style,
                           std::uint32_t index) noexcept {
  const std::size_t family_length = std::strlen(family);
  if (family_length > UINT32_MAX) return nullptr;
  const std::size_t family_size = family_length + 1;
  const std::size_t style_size = std::strlen(style) + 1;
  const std::size_t file_size = std::strlen(file) + 1;
  void* const block = allocate(sizeof(FontEntry) + 2 * family_size + style_size + file_size);
  if (block == nullptr) return nullptr;
  char* const text = static_cast<char*>(block) + sizeof(FontEntry);
  std::memcpy(text, family, family_size);
  char* const folded = text + family_size;
  for (std::size_t i = 0; i < family_size; ++i)
    folded[i] = static_cast<char>(fold_case(static_cast<unsigned char>(family[i])));
  char* const style_text = folded + family_size;
  std::memcpy(style_text, style, style_size);
  std::memcpy(style_text + style_size, file, file_size);
  return new (block) FontEntry{nullptr,
                               text,
                               index,
                               style_keys_of(style),
                               style_text,
                               style_text + style_size,
                               static_cast<std::uint32_t>(family_length),
                               folded_hash(family, family_length)};
}

}  // namespace vx
