// Listing the catalogue and the one-element fallback sort.
#pragma once

#include "vx.hpp"

#include "select/match.hpp"

#include <optional>

namespace vx::select {

// Set of new patterns, one per catalogue entry whose family contains
// `family` (every entry when family is null), in list order; the first entry
// that is the substitute of family's generic group (monospace, sans, serif)
// and does not contain it is listed last and ends the walk. Each pattern only
// references its entry. Null when the set or any of its patterns cannot be
// made: never a partial list. Caller owns; release with font_set_destroy.
[[nodiscard]] FcFontSet* list_family(const char* family) noexcept;

// FcFontList: an empty set for a null request, else list_family of the
// request's family.
[[nodiscard]] FcFontSet* list(const FcPattern* request) noexcept;

// FcConfigGetFonts: every entry for the system set (0), null for any other
// set number.
[[nodiscard]] FcFontSet* config_fonts(int set_name) noexcept;

// The family retried by sort: "Times New Roman WT J" when lang contains "JA"
// (any case), otherwise "Times New Roman". lang may be null.
[[nodiscard]] const char* fallback_family(const char* lang) noexcept;

// The search FcFontSort runs: the request, then the request with the
// fallback family of `lang` (fallback_family; every other property kept),
// by the first three passes; only when both find nothing, both by the later
// two. The selection and the request that found it (`fallback` when the
// retry did), or nothing. The tool's show --sort runs it too.
struct SortSelection {
  Selection selection;
  Request request;
  bool fallback;
};
[[nodiscard]] std::optional<SortSelection> sort_select(const Request& request,
                                                       const char* lang) noexcept;

// FcFontSort: a set holding the best match, or else the best match of the
// request with its family replaced by fallback_family (tried once). An empty
// set with FcResultNoMatch when neither matches; an empty set with
// FcResultMatch for a null request; null with FcResultNoMatch when the set or
// the matched pattern cannot be allocated (a chosen face whose pattern cannot
// be made is never replaced by the fallback's). result may be null: nothing is
// stored then. Caller owns; release with font_set_destroy.
[[nodiscard]] FcFontSet* sort(const FcPattern* request, FcResult* result) noexcept;

}  // namespace vx::select
