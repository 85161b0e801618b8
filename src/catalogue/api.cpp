// C entry points of the catalogue: lifecycle and FreeType queries.
#include "vx.hpp"

#include "catalogue/state.hpp"

using namespace vx;

extern "C" {

// Placeholders: they return their failure result until the catalogue lands.
VX_API FcBool FcInit(void) VX_NOTHROW { return FcFalse; }
VX_API void FcFini(void) VX_NOTHROW {}
VX_API FcBool FcInitReinitialize(void) VX_NOTHROW { return FcFalse; }
VX_API FcBool FcInitBringUptoDate(void) VX_NOTHROW { return FcFalse; }
VX_API FcPattern* FcFreeTypeQuery(const FcChar8*, unsigned int, FcBlanks*,
                                  int* count) VX_NOTHROW {
  if (count != nullptr) *count = 0;
  return nullptr;
}
VX_API FcPattern* FcFreeTypeQueryFace(const FT_Face, const FcChar8*, unsigned int,
                                      FcBlanks*) VX_NOTHROW {
  return nullptr;
}
VX_API FT_UInt FcFreeTypeCharIndex(FT_Face, FcChar32) VX_NOTHROW { return 0; }

}  // extern "C"
