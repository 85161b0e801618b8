// The scan of the installed-font list into the catalogue.
#pragma once

#include "vx.hpp"

#include "catalogue/cache_profile.hpp"
#include "catalogue/state.hpp"

namespace vx::catalogue {

inline constexpr const char kInstalledFontsApp[] = "PM_Fonts";

// The boot drive's letter ('C' should the system not say).
[[nodiscard]] char boot_drive_letter() noexcept;

// The font file path of a "PM_Fonts" value: a value that starts with a
// backslash is completed with `boot_drive` and a colon, and a name ending in
// ".OFM" (any case) ends in "P?B" instead, the middle letter kept. False,
// with path untouched, when the value or the result would not fit.
[[nodiscard]] bool complete_font_path(const char* value, char boot_drive,
                                      char (&path)[kPathSize]) noexcept;

// Makes `list` (its previous entries left to the caller) one entry per
// usable face of every file that "PM_Fonts" of the user profile lists, in
// key order and then by face index, taking each face's record from the open
// cache profile (stored while valid, else read afresh with the cache's
// FreeType library). The entries are made in `blocks`, which the caller
// owns. False, with an empty list, when the key list cannot be allocated.
[[nodiscard]] bool scan_installed_fonts(OpenCache& cache, EntryList& list,
                                        EntryBlocks& blocks) noexcept;

}  // namespace vx::catalogue
