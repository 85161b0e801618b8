// C entry points of font selection.
#include "vx.hpp"

using namespace vx;

extern "C" {

// Placeholders: they return their failure result until selection lands.
VX_API void FcDefaultSubstitute(FcPattern*) VX_NOTHROW {}
VX_API FcPattern* FcFontMatch(FcConfig*, FcPattern*, FcResult* result) VX_NOTHROW {
  if (result != nullptr) *result = FcResultNoMatch;
  return nullptr;
}
VX_API FcFontSet* FcFontList(FcConfig*, FcPattern*, FcObjectSet*) VX_NOTHROW {
  return nullptr;
}
VX_API FcFontSet* FcFontSort(FcConfig*, FcPattern*, FcBool, FcCharSet**,
                             FcResult* result) VX_NOTHROW {
  if (result != nullptr) *result = FcResultNoMatch;
  return nullptr;
}
VX_API FcFontSet* FcConfigGetFonts(FcConfig*, FcSetName) VX_NOTHROW { return nullptr; }

}  // extern "C"
