// The process state of the catalogue: its builds and LibraryState. The
// entries themselves are the face records of font_entry.hpp.
#pragma once

#include "vx.hpp"

#include "font_entry.hpp"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <type_traits>

namespace vx::catalogue {

// One build of the catalogue (its FreeType object, entry list and marker) as
// the patterns that refer to its entries see it. While the build is current
// those three live in LibraryState and the fields here are null; when an
// init or a fini ends the build while patterns still refer to it, they move
// here and the record waits for the last such pattern, whose drop releases
// it. A build that no pattern refers to is released as soon as it stops
// being current.
struct Build {
  BuildHold hold;  // first: patterns hold &hold, which is the record's address
  FT_Library ft_library;
  FontEntry* first_entry;
  EntryBlock* entry_blocks;  // where the entries of the list lie
  void* init_marker;
};
// The release that a pattern's drop runs turns &hold back into the record.
static_assert(std::is_standard_layout_v<Build>);
static_assert(offsetof(Build, hold) == 0);

// The two ends of a catalogue list, linked through FontEntry::next; both
// null for an empty list.
struct EntryList {
  FontEntry* first;
  FontEntry* last;
};

// Every process has one, zero at load. Owns the FreeType library object and
// the entry list; patterns only borrow entries, and hold the Build that
// counts them. Only the lifecycle (lifecycle.cpp) writes it.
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
  // The blocks that hold the entries of the list (EntryBlocks), released
  // with it.
  EntryBlock* entry_blocks;
  // The number of entries in the list, counted whenever the list is set.
  std::size_t entry_count;
};
static_assert(std::is_trivially_destructible_v<LibraryState>);
static_assert(std::is_aggregate_v<LibraryState>);

extern constinit LibraryState g_state;

// The number of entries of the list from `first`.
[[nodiscard]] std::size_t count_entries(const FontEntry* first) noexcept;

}  // namespace vx::catalogue
