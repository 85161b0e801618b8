/*
 * Allocates, fills and releases font sets, and allocates and releases object sets, which stay
 * empty. A font set starts without an array and gets one at the first add.
 */
#include "vx.hpp"

#include "pattern/font_set.hpp"

#include "pattern/pattern.hpp"

#include <cstring>

namespace vx::pattern {

FcFontSet* font_set_create() noexcept {
  void* block = allocate(sizeof(FcFontSet));
  if (block == nullptr) return nullptr;
  return new (block) FcFontSet{0, 0, nullptr};
}

void font_set_destroy(FcFontSet* s) noexcept {
  if (s == nullptr) return;
  // A pattern that is also referenced elsewhere survives this.
  for (int i = 0; i < s->nfont; ++i) destroy(s->fonts[i]);
  deallocate(s->fonts);
  deallocate(s);
}

bool font_set_add(FcFontSet* s, FcPattern* p) noexcept {
  if (s == nullptr) return false;
  // Capacity goes 0, 32, 64, so the 1st and the 33rd add allocate.
  if (s->nfont >= s->sfont) {
    // Grow by a step into a new array; on failure the old one is untouched.
    if (s->sfont > INT32_MAX - kFontSetStep) return false;
    const int grown = s->sfont + kFontSetStep;
    auto* fonts = static_cast<FcPattern**>(allocate(sizeof(FcPattern*) * grown));
    if (fonts == nullptr) return false;
    // A new set has a null array, which memcpy must not get.
    if (s->nfont > 0) std::memcpy(fonts, s->fonts, sizeof(FcPattern*) * s->nfont);
    deallocate(s->fonts);
    s->fonts = fonts;
    s->sfont = grown;
  }
  s->fonts[s->nfont++] = p;
  return true;
}

FcObjectSet* object_set_create() noexcept {
  void* block = allocate(sizeof(FcObjectSet));
  if (block == nullptr) return nullptr;
  return new (block) FcObjectSet{0, 0, nullptr};
}

void object_set_destroy(FcObjectSet* os) noexcept { deallocate(os); }

}  // namespace vx::pattern
