#include "vx.hpp"

#include "catalogue/state.hpp"

#include "catalogue/catalogue.hpp"

namespace vx::catalogue {

constinit LibraryState g_state{};

EntryRange entries() noexcept { return EntryRange{g_state.first_entry}; }

std::size_t entry_count() noexcept { return g_state.entry_count; }

std::size_t count_entries(const FontEntry* first) noexcept {
  std::size_t n = 0;
  for (const FontEntry* e = first; e != nullptr; e = e->next) ++n;
  return n;
}

bool initialised() noexcept { return g_state.init_marker != nullptr; }

}  // namespace vx::catalogue
