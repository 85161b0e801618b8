// Reading and writing pattern properties by their published names.
#pragma once

#include "vx.hpp"

#include <cstdarg>

namespace vx::pattern {

// The properties, each known to the functions of one type only.
enum class Prop {
  kNone,
  // strings
  kFamily,
  kStyle,
  kLang,
  kFile,
  // integers
  kIndex,
  kSlant,
  kWeight,
  kHintStyle,
  kRgba,
  // doubles
  kPixelSize,
  kSize,
  // booleans
  kHinting,
  kAntialias,
  kEmbolden,
  kVerticalLayout,
  kAutohint,
  kEmbeddedBitmap,
  kOutline,
  // faces
  kFtFace,
};

// The property named exactly (case-sensitively) `name`; kNone for a null or
// unknown name.
[[nodiscard]] Prop find_property(const char* name) noexcept;

FcResult get_integer(const FcPattern* p, const char* name, int id, int* out) noexcept;
FcResult get_double(const FcPattern* p, const char* name, int id, double* out) noexcept;
FcResult get_string(const FcPattern* p, const char* name, int id, FcChar8** out) noexcept;
FcResult get_bool(const FcPattern* p, const char* name, int id, FcBool* out) noexcept;
FcResult get_face(const FcPattern* p, const char* name, int id, FT_Face* out) noexcept;
FcResult get_value(const char* name, int id, FcValue* out) noexcept;

bool add_integer(FcPattern* p, const char* name, int value) noexcept;
bool add_double(FcPattern* p, const char* name, double value) noexcept;
bool add_string(FcPattern* p, const char* name, const FcChar8* value) noexcept;
bool add_bool(FcPattern* p, const char* name, FcBool value) noexcept;
bool add_face(FcPattern* p, const char* name, FT_Face value) noexcept;
bool add_value(FcPattern* p, const char* name, const FcValue& value) noexcept;

// Adds the groups of `args` to p, or to a new pattern when p is null: each
// group a property name, a type code and a value of that type, the list
// ended by a null name. A group of an unknown type code carries no value
// and is skipped. A group of FcTypeVoid, or one that add_value refuses,
// ends the list with a failure: null, a new pattern destroyed, p keeping the
// groups added before. Returns the pattern otherwise; the caller owns a new
// one, and ends `args`.
[[nodiscard]] FcPattern* build(FcPattern* p, va_list args) noexcept;

}  // namespace vx::pattern
