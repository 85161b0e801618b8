// FreeType objects owned by RAII handles, and the library object restricted
// to the font formats the catalogue serves.
#pragma once

#include "vx.hpp"

#include "platform/font_file.hpp"

#include <memory>
#include <type_traits>

namespace vx::catalogue {

struct LibraryDone {
  void operator()(FT_Library l) const noexcept { FT_Done_FreeType(l); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;

struct FaceDone {
  void operator()(FT_Face f) const noexcept { FT_Done_Face(f); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

// The FreeType modules the library keeps: TrueType outlines (collections
// included), Type 1 and CID-keyed Type 1, with their helpers and renderers.
inline constexpr const char* kKeptModules[] = {
    "autofitter", "truetype", "type1", "t1cid",  "psaux",      "psnames",
    "pshinter",   "raster1",  "sfnt",  "smooth", "smooth-lcd", "smooth-lcdv",
};
// Every module name that FreeType releases have registered by default and
// that is not kept. FreeType offers no way to list the modules of a library
// object, so the check runs over this list of names.
inline constexpr const char* kRemovedModules[] = {
    "bdf", "bsdf",    "cff", "gxvalid", "ot-svg", "otvalid",  "pcf",
    "pfr", "raster5", "sdf", "svg",     "type42", "winfonts",
};

// A new FreeType library object. Unless the build keeps every format
// (VORNELIX_ALL_FONT_FORMATS), the modules of kRemovedModules are removed,
// so that OpenType CFF, Type 42, PFR and bitmap font files do not open.
// Null when FreeType cannot create the object. Caller owns it.
[[nodiscard]] LibraryPtr make_library() noexcept;

// True when the build keeps every module of FreeType (VORNELIX_ALL_FONT_FORMATS).
[[nodiscard]] bool keeps_all_font_formats() noexcept;

// Face `index` of the file at `path` (taken as it stands, links followed),
// or null when it is not a regular file or FreeType cannot open it. The file
// is opened once (platform::FontFile) and FreeType reads that descriptor, so
// it never opens a FIFO or a device by itself. The face belongs to
// `library`, which must outlive it.
[[nodiscard]] FacePtr open_face(FT_Library library, const char* path, FT_Long index) noexcept;

// The number of faces of the file at `path`, learnt by opening it with face
// index -1; 0 when it is not a regular file or FreeType cannot open it.
[[nodiscard]] FT_Long count_faces(FT_Library library, const char* path) noexcept;

// Face `index` (-1: only the count) of an open font file, which must outlive
// the face.
[[nodiscard]] FacePtr open_file_face(FT_Library library, platform::FontFile& file,
                                     FT_Long index) noexcept;

// The number of faces of an open font file, as count_faces: the scan opens
// each font file once for its face count, its status and each face it reads
// afresh.
[[nodiscard]] FT_Long count_file_faces(FT_Library library, platform::FontFile& file) noexcept;

}  // namespace vx::catalogue
