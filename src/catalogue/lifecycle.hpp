// Building, releasing and refreshing the catalogue.
#pragma once

#include "vx.hpp"

namespace vx::catalogue {

// Builds the catalogue of the installed faces: a new FreeType object, the
// scan through the cache profile, the pruning of unused records and the
// init marker. The list, FreeType object and marker of a previous build are
// kept (retired) until fini, as patterns may still refer to their entries.
// False when the FreeType object, the scan's key list or the record that
// keeps the previous build cannot be made.
[[nodiscard]] bool init() noexcept;

// Releases the FreeType object, the marker and the entries, then everything
// retired. Does nothing when there is nothing to release.
void fini() noexcept;

// fini, then init; the marker afterwards is a block allocated before fini.
// Returns init's result.
[[nodiscard]] bool reinitialize() noexcept;

// reinitialize when the last complete build is more than 30 seconds old,
// else true at once.
[[nodiscard]] bool bring_up_to_date() noexcept;

}  // namespace vx::catalogue
