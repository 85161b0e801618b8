// The face record: one face of one installed font file, as the catalogue
// builds it and patterns and selection read it, with the keywords of its
// style name. Plain data on the ground floor, below the platform layer, the
// catalogue and selection, so that each of them can stand on it.
#pragma once

#include "vx.hpp"

#include <cstddef>
#include <cstdint>

namespace vx {

constexpr std::size_t kPathSize = 260;  // a completed font path and its NUL
constexpr std::size_t kNameSize = 128;  // a family or style name and its NUL

// Bits of a style name's keywords, found once when the entry is made so that
// selection does not search the style text on every request.
enum StyleKey : std::uint8_t {
  kStyleBold = 1u << 0,
  kStyleHeavy = 1u << 1,
  kStyleBlack = 1u << 2,
  kStyleLight = 1u << 3,
  kStyleThin = 1u << 4,
  kStyleHairline = 1u << 5,
  kStyleItalic = 1u << 6,
  kStyleOblique = 1u << 7,
};

// The StyleKey bits of the keywords that a style name contains, ignoring
// ASCII case ("Bold Italic", "ExtraLight", "HeavyOblique").
[[nodiscard]] std::uint8_t style_keys_of(const char* style) noexcept;

// One face of one installed font file, a node of the catalogue list. Only
// what is read after the scan is kept, compactly: the names sit in the same
// heap block right behind the record, the family first, so that a sweep of
// the list touches the link, the family and its text together. On disk a
// face is the 632-byte record of the cache profile, with fixed fields.
struct FontEntry {
  FontEntry* next;          // catalogue link, null at the end
  const char* family;       // UTF-8 or FreeType's name, at most kNameSize - 1 bytes
  std::uint32_t index;      // face index within the file
  std::uint8_t style_keys;  // StyleKey bits of `style`
  const char* style;        // FreeType's style, or "Regular"
  const char* file;         // completed path, at most kPathSize - 1 bytes
};

// A new entry with copies of the three names in its own block and the style
// keys of `style`; `next` is null. Null when it cannot be allocated. Release
// with vx::deallocate.
[[nodiscard]] FontEntry* make_font_entry(const char* file, const char* family, const char* style,
                                         std::uint32_t index) noexcept;

// What a pattern holds of the catalogue build that its entry belongs to: how
// many live patterns refer to its entries, and, once the build is no longer
// the current one, the catalogue's own release of it, which the last such
// pattern runs. The pattern record stands below the catalogue, so the
// catalogue hands its release down here rather than the pattern calling up.
struct BuildHold {
  std::size_t holders;
  void (*release_when_unheld)(BuildHold*) noexcept;  // null while current
};

inline void hold(BuildHold* b) noexcept {
  if (b != nullptr) ++b->holders;
}
inline void drop(BuildHold* b) noexcept {
  if (b != nullptr && --b->holders == 0 && b->release_when_unheld != nullptr)
    b->release_when_unheld(b);
}

}  // namespace vx
