// The catalogue's in-memory records: FontEntry and the process state.
#pragma once

#include "vx.hpp"

#include <cstdint>
#include <ctime>
#include <type_traits>

namespace vx::catalogue {

constexpr std::size_t kPathSize = 260;
constexpr std::size_t kStatusSize = 108;
constexpr std::size_t kNameSize = 128;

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

// One face of one installed font file. In memory it is a node of the
// catalogue list; on disk it is the 632-byte record of cache_profile.hpp,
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

// One build of the catalogue (its FreeType object, entry list and marker) as
// the patterns that refer to its entries see it. While the build is current
// those three live in LibraryState and the fields here are null; when an
// init or a fini ends the build while patterns still refer to it, they move
// here and the record joins the retired list until the last such pattern is
// destroyed. A build that no pattern refers to is released as soon as it
// stops being current, so every retired record has holders.
struct Build {
  std::size_t holders;  // live patterns whose entry belongs to this build
  FT_Library ft_library;
  FontEntry* first_entry;
  void* init_marker;
  Build* prev;  // retired list, linked both ways so a record leaves it at once
  Build* next;
};

// Every process has one, zero at load. Owns the FreeType library object and
// the entry list; patterns only borrow entries, and hold the Build that
// counts them.
struct LibraryState {
  FT_Library ft_library;
  std::int32_t cache_profile;  // 0 never opened, -1 closed or user profile
  FontEntry* first_entry;
  FontEntry* last_entry;
  std::time_t scan_time;  // end of the last complete build
  void* init_marker;      // non-null: the library is initialised
  // The record of the list above: set by every init that gets past the
  // FreeType object, null before the first and after fini.
  Build* build;
  // Earlier builds that patterns still refer to, newest first.
  Build* retired;
};
static_assert(std::is_trivially_destructible_v<LibraryState>);
static_assert(std::is_aggregate_v<LibraryState>);

extern constinit LibraryState g_state;

}  // namespace vx::catalogue
