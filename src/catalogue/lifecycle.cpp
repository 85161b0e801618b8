// The catalogue's lifecycle, in this order: releasing and retiring builds;
// init, fini and the rebuilds; the lazy start, the entries' holds, and the
// seam through which tests install a catalogue.
#include "vx.hpp"

#include "catalogue/lifecycle.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "catalogue/scan.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "platform/platform.hpp"

#include <ctime>
#include <utility>

namespace vx::catalogue {

namespace {

// Frees a build that is neither current nor held: its FreeType object, its
// marker, its entries (the blocks that hold them) and the record.
void release_build(Build* b) noexcept {
  if (b->ft_library != nullptr) FT_Done_FreeType(b->ft_library);
  deallocate(b->init_marker);
  EntryBlocks::release_entry_blocks(b->entry_blocks);
  deallocate(b);
}

// The release that the last pattern of a build that is no longer current
// runs (vx::drop).
void release_unheld(BuildHold* hold) noexcept {
  release_build(reinterpret_cast<Build*>(hold));  // hold is the record's first member
}

// The record of a list that tests install while no build is current: it
// owns nothing, counts no pattern and is never released.
constinit Build g_unowned{};

// Ends a build's time as current: it goes at once when no pattern holds it,
// else its last pattern releases it.
void retire(Build* b) noexcept {
  if (b == nullptr || b == &g_unowned) return;
  if (b->hold.holders == 0) {
    release_build(b);
    return;
  }
  b->hold.release_when_unheld = release_unheld;
}

void set_list(Build& b, EntryList list) noexcept {
  b.first_entry = list.first;
  b.last_entry = list.last;
  b.entry_count = count_entries(list.first);
}

}  // namespace

bool init() noexcept {
  // The new build's record comes first, so that failing to make it changes
  // nothing: without it there would be no telling when its entries may go.
  void* const block = allocate(sizeof(Build));
  if (block == nullptr) return false;
  auto* const fresh = new (block) Build{};
  LibraryPtr library = make_library();
  if (!library) {
    deallocate(fresh);
    return false;
  }
  fresh->ft_library = library.release();
  name_index_forget();  // it indexes the list that is about to change
  Build* const previous = g_state.build;
  g_state.build = fresh;

  EntryList list{nullptr, nullptr};
  EntryBlocks blocks;
  bool scanned = false;
  bool pruned = false;
  {
    OpenCache cache(fresh->ft_library);
    scanned = scan_installed_fonts(cache, list, blocks);
    pruned = scanned && cache.prune(list.first);
    fresh->cache_failure = cache.close();  // the build's records are committed
  }
  set_list(*fresh, list);
  fresh->entry_blocks = blocks.take();
  if (!scanned) {
    // The library stays initialised as it was: the previous build's marker
    // passes to this one, so the previous build goes without it.
    if (previous != nullptr && previous != &g_unowned)
      fresh->init_marker = std::exchange(previous->init_marker, nullptr);
    retire(previous);
    return false;
  }
  // What SQLite and the key lists hold served the scan; the catalogue
  // needs none of it.
  platform::profiles_release_memory(/*close_user_profile=*/false);
  // A prune that could not list the records leaves the scan time as it was.
  if (pruned) g_state.scan_time = platform::clock_now();
  // Allocated while the previous build's marker still lives, so that the
  // two addresses differ; without one the library stays uninitialised.
  fresh->init_marker = allocate(1);
  retire(previous);
  return true;
}

void fini() noexcept {
  name_index_forget();
  retire(std::exchange(g_state.build, nullptr));
  // The user profile's connection is opened again by the next build.
  platform::profiles_release_memory(/*close_user_profile=*/true);
}

bool reinitialize() noexcept {
  void* const marker = allocate(1);
  fini();
  const bool built = init();
  if (g_state.build != nullptr) {
    deallocate(g_state.build->init_marker);
    g_state.build->init_marker = marker;
  } else {
    deallocate(marker);  // init could not start: nothing to mark
  }
  return built;
}

bool bring_up_to_date() noexcept {
  if (std::difftime(platform::clock_now(), g_state.scan_time) > 30.0) return reinitialize();
  return true;
}

void start_if_needed() noexcept {
  if (!initialised()) (void)init();
}

void attach_entry(FcPattern& p, const FontEntry& e) noexcept {
  Build* const b = g_state.build;
  BuildHold* const current = b != nullptr && b != &g_unowned ? &b->hold : nullptr;
  hold(current);
  drop(p.build);
  // The pattern may write the entry's index (FC_INDEX), and the catalogue
  // that owns the entry lets it.
  p.entry = const_cast<FontEntry*>(&e);
  p.build = current;
}

EntryList entries_set_for_testing(EntryList list) noexcept {
  name_index_forget();
  if (g_state.build == nullptr) g_state.build = &g_unowned;
  Build& b = *g_state.build;
  const EntryList before{b.first_entry, b.last_entry};
  set_list(b, list);
  // Putting back the empty list of no build leaves no build.
  if (&b == &g_unowned && list.first == nullptr) g_state.build = nullptr;
  return before;
}

}  // namespace vx::catalogue
