// Why nothing matched a request or a listing, and what to try, in words.
#pragma once

#include "vornelix.h"

#include <optional>
#include <string>

namespace vx::cli {

// When the catalogue is empty, says why on standard error (nothing is
// registered, or no registered file can be read) and what to do.
void hint_if_empty_catalogue();

// Why nothing matched `request` (after the defaults were filled; `sort`:
// FcFontSort's fallback was tried too) and what to try, in one sentence: what
// a generic name stands for here and the installed families that would
// serve, names the cache kept from another LANG, files that give no face.
std::string no_match_reason(const FcPattern* request, bool sort);
// Prints that line (or why the catalogue is empty); returns kNothing.
int report_no_match(const FcPattern* request, bool sort);
// Why a listing of `family` (none: every face) holds no face of a catalogue
// that is not empty, and what to try: what a generic name stands for here,
// else that no family contains it; the same further hints as a match.
std::string list_no_match_reason(const std::optional<std::string>& family);

}  // namespace vx::cli
