// C entry points of the catalogue: lifecycle and FreeType queries.
#include "vx.hpp"

#include "catalogue/lifecycle.hpp"
#include "catalogue/query.hpp"

using namespace vx;

extern "C" {

// The internal bool becomes FcTrue or FcFalse, so a C caller learns that initialisation failed but
// not why.
VX_API FcBool FcInit(void) VX_NOTHROW { return catalogue::init() ? FcTrue : FcFalse; }

VX_API void FcFini(void) VX_NOTHROW { catalogue::fini(); }

VX_API FcBool FcInitReinitialize(void) VX_NOTHROW {
  return catalogue::reinitialize() ? FcTrue : FcFalse;
}

VX_API FcBool FcInitBringUptoDate(void) VX_NOTHROW {
  return catalogue::bring_up_to_date() ? FcTrue : FcFalse;
}

// The blanks argument is unnamed and ignored; count goes to query_file unchecked, null included.
VX_API FcPattern* FcFreeTypeQuery(const FcChar8* file, unsigned int id, FcBlanks*,
                                  int* count) VX_NOTHROW {
  return catalogue::query_file(as_text(file), id, count);
}

// Only the face reaches the query: the file name, the index and the blanks are dropped, so passing
// different ones cannot alter the pattern.
VX_API FcPattern* FcFreeTypeQueryFace(const FT_Face face, const FcChar8*, unsigned int,
                                      FcBlanks*) VX_NOTHROW {
  return catalogue::query_face(face);
}

VX_API FT_UInt FcFreeTypeCharIndex(FT_Face face, FcChar32 ucs4) VX_NOTHROW {
  return catalogue::char_index(face, ucs4);
}

}  // extern "C"
