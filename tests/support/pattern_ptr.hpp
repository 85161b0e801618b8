// RAII holders for what the API hands out, for tests.
#pragma once

#include "vornelix.h"

#include <memory>

namespace vx::test {

struct PatternDone {
  void operator()(FcPattern* p) const noexcept { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDone>;

struct FontSetDone {
  void operator()(FcFontSet* s) const noexcept { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDone>;

inline const FcChar8* u8(const char* s) { return reinterpret_cast<const FcChar8*>(s); }
inline const char* text(const FcChar8* s) { return reinterpret_cast<const char*>(s); }

}  // namespace vx::test
