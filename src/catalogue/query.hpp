// Describing a font file or an open FreeType face as a pattern, past the
// catalogue.
#pragma once

#include "vx.hpp"

namespace vx::catalogue {

// Opens face `index` of `file` with the library's FreeType object and
// describes it as query_face does; stores the file's face count in *count.
// Null with a count of 0 when the library is not initialised or the face
// cannot be opened (missing file, unsupported format, index past the last
// face). Caller owns the result; release with FcPatternDestroy.
[[nodiscard]] FcPattern* query_file(const char* file, unsigned int index, int* count) noexcept;

// A new pattern with the defaults filled in and heap copies of the face's
// family and style names; a name the face lacks stays absent. Null for a
// null face or when the pattern or a copy cannot be allocated. The face
// stays the caller's. Caller owns the result.
[[nodiscard]] FcPattern* query_face(FT_Face face) noexcept;

// The glyph of `ucs4` in the face's selected character map; 0 for none or
// a null face.
[[nodiscard]] FT_UInt char_index(FT_Face face, FcChar32 ucs4) noexcept;

}  // namespace vx::catalogue
