// The face record: one face of one installed font file, as the catalogue
// builds it and patterns and selection read it, with the keywords of its
// style name. Plain data on the ground floor, below the platform layer, the
// catalogue and selection, so that each of them can stand on it.
#pragma once

#include "vx.hpp"

#include <cstddef>
#include <cstdint>

namespace vx {

constexpr std::size_t kPathSize = 260;    // a completed font path and its NUL
constexpr std::size_t kStatusSize = 108;  // the file-status block (platform::file_status)
constexpr std::size_t kNameSize = 128;    // a family or style name and its NUL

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

// One face of one installed font file. In memory it is a node of the
// catalogue list; on disk it is the 632-byte record of the cache profile,
// written and read field by field (never as this struct).
struct FontEntry {
  char file[kPathSize];                   // completed path, NUL-padded
  std::uint8_t file_status[kStatusSize];  // see platform::file_status
  char family[kNameSize];                 // UTF-8 or FreeType's name
  char style[kNameSize];                  // FreeType's style, or "Regular"
  std::uint32_t index;                    // face index within the file
  FontEntry* next;                        // catalogue link, null at the end
  std::uint8_t style_keys;                // StyleKey bits of `style`
};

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
