// C entry points of font selection. Nothing below them throws: the internals
// are noexcept and allocate through the nothrow seam.
#include "vx.hpp"

#include "pattern/pattern.hpp"
#include "select/list.hpp"
#include "select/match.hpp"
#include "select/names.hpp"

#include <cstring>

using namespace vx;

extern "C" {

VX_API void FcDefaultSubstitute(FcPattern* pattern) VX_NOTHROW {
  pattern::default_substitute(pattern);
}

VX_API FcPattern* FcFontMatch(FcConfig*, FcPattern* p, FcResult* result) VX_NOTHROW {
  return select::match(p, result);
}

VX_API FcFontSet* FcFontList(FcConfig*, FcPattern* p, FcObjectSet*) VX_NOTHROW {
  return select::list(p);
}

VX_API FcFontSet* FcFontSort(FcConfig*, FcPattern* p, FcBool, FcCharSet**,
                             FcResult* result) VX_NOTHROW {
  return select::sort(p, result);
}

VX_API FcFontSet* FcConfigGetFonts(FcConfig*, FcSetName set) VX_NOTHROW {
  // A C caller may pass any int here; read it as one, not as the enum.
  static_assert(sizeof(FcSetName) == sizeof(int));
  int name = 0;
  std::memcpy(&name, &set, sizeof name);
  return select::config_fonts(name);
}

}  // extern "C"
