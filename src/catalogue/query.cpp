/*
 * Describes a FreeType face as a new pattern, either one the caller has open or one opened here
 * from a file; the pattern keeps copies of the names.
 */
#include "vx.hpp"

#include "catalogue/query.hpp"

#include "catalogue/freetype.hpp"
#include "catalogue/state.hpp"
#include "pattern/pattern.hpp"

#include <climits>
#include <memory>

namespace vx::catalogue {

namespace {

using pattern::PatternPtr;

// A heap copy in `slot`; false when a present name cannot be copied.
bool copy_name(char*& slot, const char* name) noexcept {
  if (name == nullptr) return true;
  slot = copy_string(name);
  return slot != nullptr;
}

}  // namespace

FcPattern* query_file(const char* file, unsigned int index, int* count) noexcept {
  if (count != nullptr) *count = 0;
  const FacePtr face = open_face(current().ft_library, file, static_cast<FT_Long>(index));
  if (!face) return nullptr;
  // FT_Long can be wider than int, so a larger face count is stored as INT_MAX. It stays set even
  // if query_face then returns null.
  if (count != nullptr)
    *count = face->num_faces > INT_MAX ? INT_MAX : static_cast<int>(face->num_faces);
  return query_face(face.get());
}

FcPattern* query_face(FT_Face face) noexcept {
  if (face == nullptr) return nullptr;
  PatternPtr p(pattern::create());
  if (!p) return nullptr;
  pattern::default_substitute(p.get());
  // On failure p's destructor frees the pattern, along with a family copy already made.
  if (!copy_name(p->family, face->family_name) || !copy_name(p->style, face->style_name))
    return nullptr;
  return p.release();
}

FT_UInt char_index(FT_Face face, FcChar32 ucs4) noexcept {
  if (face == nullptr) return 0;
  return FT_Get_Char_Index(face, ucs4);
}

}  // namespace vx::catalogue
