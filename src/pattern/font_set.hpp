// Font sets (growable pattern lists) and object sets (always empty).
#pragma once

#include "vx.hpp"

#include <memory>

namespace vx::pattern {

constexpr int kFontSetStep = 32;

[[nodiscard]] FcFontSet* font_set_create() noexcept;
// Drops one reference of each pattern, then frees the array and the set.
void font_set_destroy(FcFontSet* s) noexcept;
// Appends p, taking over the caller's reference. False when the array cannot
// grow (the set is unchanged and the caller keeps p) or s is null.
[[nodiscard]] bool font_set_add(FcFontSet* s, FcPattern* p) noexcept;

[[nodiscard]] FcObjectSet* object_set_create() noexcept;
void object_set_destroy(FcObjectSet* os) noexcept;

struct FontSetDone {
  void operator()(FcFontSet* s) const noexcept { font_set_destroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDone>;

}  // namespace vx::pattern
