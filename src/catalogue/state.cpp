/*
 * Reads the catalogue state through current(), whose all-null fallback makes the accessors report
 * an empty, uninitialised catalogue when no build exists.
 */
#include "vx.hpp"

#include "catalogue/state.hpp"

#include "catalogue/catalogue.hpp"

namespace vx::catalogue {

constinit LibraryState g_state{};

namespace {
constexpr Build kNoBuild{};
}  // namespace

const Build& current() noexcept { return g_state.build != nullptr ? *g_state.build : kNoBuild; }

EntryRange entries() noexcept { return EntryRange{current().first_entry}; }

std::size_t entry_count() noexcept { return current().entry_count; }

std::size_t count_entries(const FontEntry* first) noexcept {
  std::size_t n = 0;
  for (const FontEntry* e = first; e != nullptr; e = e->next) ++n;
  return n;
}

// A current build that has no marker yet is incomplete and still counts as uninitialised.
bool initialised() noexcept { return current().init_marker != nullptr; }

}  // namespace vx::catalogue
