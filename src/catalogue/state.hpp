// The process state of the catalogue: its builds and LibraryState. The
// entries themselves are the face records of font_entry.hpp.
#pragma once

#include "vx.hpp"

#include "font_entry.hpp"
#include "platform/profile_failure.hpp"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <type_traits>

namespace vx::catalogue {

// One build of the catalogue: its FreeType object, its entry list (the
// blocks the entries lie in) and, once complete, its init marker, owned by
// the record for its whole life. While the build is current LibraryState
// points at it; when an init or a fini ends it while patterns still refer
// to its entries, it waits for the last such pattern, whose drop releases
// it. A build that no pattern refers to is released as soon as it stops
// being current.
struct Build {
  BuildHold hold;  // first: patterns hold &hold, which is the record's address
  FT_Library ft_library;
  FontEntry* first_entry;
  FontEntry* last_entry;
  EntryBlock* entry_blocks;  // where the entries of the list lie
  std::size_t entry_count;   // counted whenever the list is set
  void* init_marker;         // non-null: a complete build, the library is initialised
  // Why the records this build made could not be committed to its cache
  // (kNone when they were): the tool tells why a rebuild kept nothing.
  platform::ProfileFailure cache_failure;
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

// Every process has one, zero at load. Patterns only borrow entries, and
// hold the Build that counts them. Only the lifecycle (lifecycle.cpp)
// writes it.
struct LibraryState {
  // The current build: set by every init that gets past the record and
  // the FreeType object, null before the first and after fini.
  Build* build;
  std::time_t scan_time;  // end of the last complete build
};
static_assert(std::is_trivially_destructible_v<LibraryState>);
static_assert(std::is_aggregate_v<LibraryState>);

extern constinit LibraryState g_state;

// The number of entries of the list from `first`.
[[nodiscard]] std::size_t count_entries(const FontEntry* first) noexcept;

// The current build, or an empty record (every field null) when there is
// none; borrowed, valid until the next init or fini.
[[nodiscard]] const Build& current() noexcept;

}  // namespace vx::catalogue
