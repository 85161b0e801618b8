// Building, releasing and refreshing the catalogue, and the lifetime of its
// builds.
#pragma once

#include "vx.hpp"

#include "catalogue/state.hpp"
#include "font_entry.hpp"
#include "pattern/pattern.hpp"

namespace vx::catalogue {

// Builds the catalogue of the installed faces: a record that counts the
// patterns of the new build, a new FreeType object, the scan through the
// cache profile, the pruning of unused records and the init marker. The
// FreeType object, list and marker of the previous build are released once
// the new marker is in place, or, while patterns still refer to its entries,
// retired until the last of them is destroyed. False, with nothing changed,
// when the record or the FreeType object cannot be made; false, with the new
// build current and its list empty, when the scan's key list cannot be
// allocated.
[[nodiscard]] bool init() noexcept;

// Releases the FreeType object, the marker and the entries of the current
// build, or retires them while patterns still refer to its entries. Builds
// retired before stay until their own last pattern goes. Does nothing when
// there is nothing to release.
void fini() noexcept;

// fini, then init; the marker afterwards is a block allocated before fini.
// Returns init's result.
[[nodiscard]] bool reinitialize() noexcept;

// reinitialize when the last complete build is more than 30 seconds old,
// else true at once.
[[nodiscard]] bool bring_up_to_date() noexcept;

// The lazy start of FcPatternBuild: init when the library is not
// initialised. A failed start is retried by the next call; the caller goes
// on either way.
void start_if_needed() noexcept;

// The one seam through which tests and benchmarks make a catalogue of their
// own: makes `list` (the caller's, alive until it is put back) the current
// list, with no build behind it, and returns the list it replaces, which
// the caller restores the same way before the next init or fini.
EntryList entries_set_for_testing(EntryList list) noexcept;

// Makes p refer to e, an entry of the current list, holding the current
// build (see build_hold) instead of any build p held before. Costs one
// counter step: selection calls it for every result pattern it makes.
void attach_entry(FcPattern& p, const FontEntry& e) noexcept;

}  // namespace vx::catalogue
