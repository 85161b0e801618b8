// The catalogue's lifecycle, in this order: releasing and retiring builds;
// init, fini and the rebuilds; the lazy start, the entries' holds, and the
// seam through which tests install a catalogue.
#include "vx.hpp"

#include "catalogue/lifecycle.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"
#include "catalogue/scan.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"
#include "platform/platform.hpp"

#include <ctime>

namespace vx::catalogue {

namespace {

void release_list(FontEntry* first) noexcept {
  while (first != nullptr) {
    FontEntry* const next = first->next;
    deallocate(first);
    first = next;
  }
}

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

// Ends a build's time as current, once what it owns is in the record: it
// goes at once when no pattern holds it, else its last pattern releases it.
void retire(Build* b) noexcept {
  if (b->hold.holders == 0) {
    release_build(b);
    return;
  }
  b->hold.release_when_unheld = release_unheld;
}

// The marker of a complete build. The one it replaces goes with the previous
// build, or is released when there is none; either way it is still held
// while the new block is allocated, so the two addresses differ.
void install_marker(Build* previous) noexcept {
  void* const marker = allocate(1);
  if (previous != nullptr)
    previous->init_marker = g_state.init_marker;
  else
    deallocate(g_state.init_marker);
  g_state.init_marker = marker;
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
  // The previous build takes its FreeType object and list along; whatever
  // state holds them belongs to g_state.build (null only when there are
  // none).
  name_index_forget();  // it indexes the list that is about to change
  Build* const previous = g_state.build;
  if (previous != nullptr) {
    previous->ft_library = g_state.ft_library;
    previous->first_entry = g_state.first_entry;
    previous->entry_blocks = g_state.entry_blocks;
  }
  g_state.build = fresh;
  g_state.ft_library = library.release();
  g_state.first_entry = nullptr;
  g_state.last_entry = nullptr;
  g_state.entry_blocks = nullptr;
  g_state.entry_count = 0;

  EntryList list{nullptr, nullptr};
  EntryBlocks blocks;
  bool scanned = false;
  bool pruned = false;
  {
    OpenCache cache(g_state.ft_library);
    g_state.cache_profile = cache.handle();
    scanned = scan_installed_fonts(cache, list, blocks);
    pruned = scanned && cache.prune(list.first);
  }  // closed: the build's records are committed
  g_state.cache_profile = platform::HINI_USERPROFILE;
  g_state.first_entry = list.first;
  g_state.last_entry = list.last;
  g_state.entry_blocks = blocks.take();
  g_state.entry_count = count_entries(list.first);
  if (!scanned) {
    // The marker stays the current one, so the previous build goes without it.
    if (previous != nullptr) retire(previous);
    return false;
  }
  // What SQLite and the key lists hold served the scan; the catalogue
  // needs none of it.
  platform::profiles_release_memory(/*close_user_profile=*/false);
  // A prune that could not list the records leaves the scan time as it was.
  if (pruned) g_state.scan_time = platform::clock_now();
  install_marker(previous);
  if (previous != nullptr) retire(previous);
  return true;
}

void fini() noexcept {
  name_index_forget();
  if (Build* const current = g_state.build) {
    current->ft_library = g_state.ft_library;
    current->first_entry = g_state.first_entry;
    current->entry_blocks = g_state.entry_blocks;
    current->init_marker = g_state.init_marker;
    g_state.build = nullptr;
    retire(current);
  } else {
    // No build, so nothing that patterns hold: at most the marker of a
    // reinitialize whose init could not start.
    if (g_state.ft_library != nullptr) FT_Done_FreeType(g_state.ft_library);
    deallocate(g_state.init_marker);
    release_list(g_state.first_entry);
    EntryBlocks::release_entry_blocks(g_state.entry_blocks);
  }
  g_state.ft_library = nullptr;
  g_state.init_marker = nullptr;
  g_state.first_entry = nullptr;
  g_state.last_entry = nullptr;
  g_state.entry_blocks = nullptr;
  g_state.entry_count = 0;
  // The user profile's connection is opened again by the next build.
  platform::profiles_release_memory(/*close_user_profile=*/true);
}

bool reinitialize() noexcept {
  void* const marker = allocate(1);
  fini();
  const bool built = init();
  deallocate(g_state.init_marker);
  g_state.init_marker = marker;
  return built;
}

bool bring_up_to_date() noexcept {
  if (std::difftime(platform::clock_now(), g_state.scan_time) > 30.0) return reinitialize();
  return true;
}

void start_if_needed() noexcept {
  if (g_state.init_marker == nullptr) (void)init();
}

void attach_entry(FcPattern& p, const FontEntry& e) noexcept {
  BuildHold* const current = g_state.build != nullptr ? &g_state.build->hold : nullptr;
  hold(current);
  drop(p.build);
  // The pattern may write the entry's index (FC_INDEX), and the catalogue
  // that owns the entry lets it.
  p.entry = const_cast<FontEntry*>(&e);
  p.build = current;
}

EntryList entries_set_for_testing(EntryList list) noexcept {
  name_index_forget();
  const EntryList before{g_state.first_entry, g_state.last_entry};
  g_state.first_entry = list.first;
  g_state.last_entry = list.last;
  g_state.entry_count = count_entries(list.first);
  return before;
}

}  // namespace vx::catalogue
