// The library's own pieces that the floors above use as they are: FreeType
// handles that release themselves, the catalogue's size, what this build
// reads and the ASCII case folding. Named here, in the one floor that opens
// the library, so that the list of what the tool takes from it stays short
// and in one place.
#pragma once

#include "catalogue/cache_profile.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/query.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "vx.hpp"

#include <optional>
#include <string>

namespace vx::cli {

using catalogue::count_faces;
using catalogue::entry_count;
using catalogue::FacePtr;
using catalogue::kCacheApp;
using catalogue::keeps_all_font_formats;
using catalogue::LibraryPtr;
using catalogue::make_library;
using catalogue::open_face;
using catalogue::query_face;
using pattern::FontSetPtr;
using pattern::PatternPtr;
using vx::contains_ignore_case;
using vx::equal_ignore_case;
using vx::FontEntry;

// The catalogue's entries, in catalogue order.
inline catalogue::EntryRange catalogue_entries() { return catalogue::entries(); }

// `s` with ASCII letters folded to lower case, as the library compares names.
inline std::string folded(std::string s) {
  for (char& c : s) c = static_cast<char>(fold_case(static_cast<unsigned char>(c)));
  return s;
}

// The FreeType library that this run's questions share (coverage, duplicate
// faces, file trouble, generic families, LANG drift), with the modules the
// library keeps: made on first use, done when the process ends; null when
// FreeType cannot make one (the next use tries again). Faces opened from it
// must not outlive the run's questions.
FT_Library run_library();

// As run_library, with every module of FreeType: only to name the format of
// a file that this build leaves out.
FT_Library every_format_library();

// FreeType's version as "major.minor.patch" ("0.0.0" when no FreeType
// library can be made).
std::string freetype_version();

// The catalogue's family name for face `index` of the registered file
// `path` (as the catalogue completed it); nullopt when it has no such face.
std::optional<std::string> catalogue_family_of(const std::string& path, int index);

}  // namespace vx::cli
