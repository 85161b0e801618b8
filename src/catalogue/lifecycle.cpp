#include "vx.hpp"

#include "catalogue/lifecycle.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/scan.hpp"
#include "catalogue/state.hpp"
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

// The marker of a complete build; the one it replaces is retired with the
// previous list, or released when nothing was retired.
void install_marker(Retired* retired) noexcept {
  void* const marker = allocate(1);
  if (retired != nullptr)
    retired->init_marker = g_state.init_marker;
  else
    deallocate(g_state.init_marker);
  g_state.init_marker = marker;
}

}  // namespace

bool init() noexcept {
  // Keeping what a previous build left needs one record; without it the
  // build would have to free entries that patterns may hold.
  Retired* retired = nullptr;
  if (g_state.ft_library != nullptr || g_state.first_entry != nullptr ||
      g_state.init_marker != nullptr) {
    retired = static_cast<Retired*>(allocate(sizeof(Retired)));
    if (retired == nullptr) return false;
  }
  LibraryPtr library = make_library();
  if (!library) {
    deallocate(retired);
    return false;
  }
  if (retired != nullptr) {
    *retired = Retired{g_state.ft_library, g_state.first_entry, nullptr, g_state.retired};
    g_state.retired = retired;
  }
  g_state.ft_library = library.release();

  cache_open();
  if (!scan_installed_fonts()) {
    cache_close();
    return false;
  }
  if (!cache_prune()) {
    cache_close();
    install_marker(retired);
    return true;
  }
  cache_close();
  g_state.scan_time = platform::clock_now();
  install_marker(retired);
  return true;
}

void fini() noexcept {
  if (g_state.ft_library != nullptr) {
    FT_Done_FreeType(g_state.ft_library);
    g_state.ft_library = nullptr;
  }
  deallocate(g_state.init_marker);
  g_state.init_marker = nullptr;
  release_list(g_state.first_entry);
  g_state.first_entry = nullptr;
  g_state.last_entry = nullptr;
  while (Retired* const r = g_state.retired) {
    g_state.retired = r->next;
    if (r->ft_library != nullptr) FT_Done_FreeType(r->ft_library);
    deallocate(r->init_marker);
    release_list(r->first_entry);
    deallocate(r);
  }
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

}  // namespace vx::catalogue
