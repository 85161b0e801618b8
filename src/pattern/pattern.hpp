// The fixed pattern record and its lifecycle.
#pragma once

#include "vx.hpp"

#include "font_entry.hpp"

#include <cstdint>
#include <memory>

// The record behind the public opaque FcPattern: one slot per property.
// Numbers and flags always hold a value; the strings, the face and the
// entry may be null. family, style and lang are heap strings owned by the
// pattern; ftface is the application's; entry is borrowed from the catalogue
// build that `build` names, which the pattern holds (null: nothing to hold,
// as for an entry the pattern did not get from a catalogue query).
struct FcPattern {
  char* family;
  std::int32_t slant;
  std::int32_t weight;
  double pixelsize;
  FcBool hinting;
  FcBool antialias;
  FcBool embolden;
  FcBool verticallayout;
  std::int32_t hintstyle;
  FcBool autohint;
  FcBool embeddedbitmap;
  FcBool outline;
  std::int32_t rgba;
  double size;
  char* style;
  FT_Face ftface;
  std::int32_t ref_count;
  char* lang;
  vx::FontEntry* entry;
  vx::BuildHold* build;
};

namespace vx::pattern {

// New pattern with the defaults and one reference; null when memory is short.
[[nodiscard]] FcPattern* create() noexcept;
void reference(FcPattern* p) noexcept;
// Drops one reference; the last one frees the strings and the record, and
// drops the hold on the entry's build.
void destroy(FcPattern* p) noexcept;
// Field-by-field copy with fresh strings (a string that cannot be copied is
// absent) and one reference, holding the entry's build too; null for a null
// source or a failed record.
[[nodiscard]] FcPattern* duplicate(const FcPattern* p) noexcept;
[[nodiscard]] bool equal(const FcPattern* a, const FcPattern* b) noexcept;

// Fills an unset request: weight 0 becomes 100, pixel size 0.0 becomes 12.5,
// size 0.0 becomes 12.0. Nothing else changes; null is ignored.
void default_substitute(FcPattern* p) noexcept;

// Replaces *slot by a heap copy of value (null stays absent when the copy
// fails). The copy is taken before the old string is released, so value may
// be the slot's own string.
void set_string(char*& slot, const char* value) noexcept;

// Holds one reference of a pattern that is being built, until it is handed on.
struct PatternDone {
  void operator()(FcPattern* p) const noexcept { destroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDone>;

}  // namespace vx::pattern
