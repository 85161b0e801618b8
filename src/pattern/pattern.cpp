/*
 * Manages pattern records: creation, counted references, copies, comparison and defaults. A
 * pattern owns its family, style and lang strings, but borrows its entry and keeps that entry
 * alive by counting itself in the build's hold. Each pattern with a build must therefore be
 * counted once and dropped once.
 */
#include "vx.hpp"

#include "pattern/pattern.hpp"

#include <cmath>

namespace vx::pattern {

FcPattern* create() noexcept {
  void* block = allocate(sizeof(FcPattern));
  if (block == nullptr) return nullptr;
  return new (block) FcPattern{
      .family = nullptr,
      .slant = 0,
      .weight = 0,
      .pixelsize = 0.0,
      .hinting = FcTrue,
      .antialias = FcTrue,
      .embolden = FcFalse,
      .verticallayout = FcFalse,
      .hintstyle = 0,
      .autohint = FcFalse,
      .embeddedbitmap = FcTrue,
      .outline = FcTrue,
      .rgba = 0,
      .size = 0.0,
      .style = nullptr,
      .ftface = nullptr,
      .ref_count = 1,
      .lang = nullptr,
      .entry = nullptr,
      .build = nullptr,
  };
}

void reference(FcPattern* p) noexcept {
  if (p != nullptr) ++p->ref_count;
}

void destroy(FcPattern* p) noexcept {
  if (p == nullptr) return;
  // Other references remain, so strings and build hold stay.
  if (--p->ref_count > 0) return;
  deallocate(p->family);
  deallocate(p->style);
  deallocate(p->lang);
  // If the build is retired and this was its last holder, this releases the build and its entries.
  drop(p->build);
  deallocate(p);
}

FcPattern* duplicate(const FcPattern* p) noexcept {
  if (p == nullptr) return nullptr;
  void* block = allocate(sizeof(FcPattern));
  if (block == nullptr) return nullptr;
  // Copies every field first; the count and the three owned strings still belong to p and are
  // replaced below.
  auto* copy = new (block) FcPattern(*p);
  copy->ref_count = 1;
  copy->family = p->family != nullptr ? copy_string(p->family) : nullptr;
  copy->style = p->style != nullptr ? copy_string(p->style) : nullptr;
  copy->lang = p->lang != nullptr ? copy_string(p->lang) : nullptr;
  // The copied pointer is a second holder; uncounted, the build could be released while one of the
  // two still uses its entry.
  hold(copy->build);
  return copy;
}

namespace {

bool same_name(const char* a, const char* b) noexcept {
  // A missing name equals only another missing name, not an empty one.
  if (a == nullptr || b == nullptr) return a == b;
  return equal_ignore_case(a, b);
}

// Absolute tolerance of one double epsilon; a NaN difference is not greater
// than it, so it counts as equal.
bool same_number(double a, double b) noexcept { return !(std::fabs(a - b) > 0x1p-52); }

}  // namespace

bool equal(const FcPattern* a, const FcPattern* b) noexcept {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  // lang, ftface, entry and build take no part, so patterns of different faces can be equal.
  return same_name(a->family, b->family) && same_name(a->style, b->style) &&
         a->weight == b->weight && a->slant == b->slant && a->hintstyle == b->hintstyle &&
         a->rgba == b->rgba && same_number(a->pixelsize, b->pixelsize) &&
         same_number(a->size, b->size) && a->hinting == b->hinting &&
         a->antialias == b->antialias && a->embolden == b->embolden &&
         a->verticallayout == b->verticallayout && a->autohint == b->autohint &&
         a->embeddedbitmap == b->embeddedbitmap && a->outline == b->outline;
}

void set_string(char*& slot, const char* value) noexcept {
  // Copied before the old string is released, so value may point into slot.
  char* fresh = copy_string(value);
  deallocate(slot);
  slot = fresh;
}

void default_substitute(FcPattern* p) noexcept {
  if (p == nullptr) return;
  // Zero means unset here, so an explicit weight of 0 also becomes 100.
  if (p->weight == 0) p->weight = 100;
  if (p->pixelsize == 0.0) p->pixelsize = 12.5;
  if (p->size == 0.0) p->size = 12.0;
}

}  // namespace vx::pattern
