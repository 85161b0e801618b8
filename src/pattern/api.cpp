// C entry points of the pattern subsystem: constants, the pattern record,
// property access, font sets and object sets.
#include "vx.hpp"

#include "catalogue/lifecycle.hpp"
#include "pattern/font_set.hpp"
#include "pattern/pattern.hpp"
#include "pattern/properties.hpp"

#include <cstdarg>

#include <strings.h>

using namespace vx;

extern "C" {

// Both the configuration and the pattern are ignored, so the pattern keeps its values.
VX_API FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) VX_NOTHROW { return FcTrue; }

// A constant answer that does not consult the age of the catalogue; bring_up_to_date is what
// compares that.
VX_API FcBool FcConfigUptoDate(FcConfig*) VX_NOTHROW { return FcTrue; }

// Neither argument is read, so the answer is the same for every set and language, null included.
VX_API FcLangResult FcLangSetHasLang(const FcLangSet*, const FcChar8*) VX_NOTHROW {
  return FcLangEqual;
}

VX_API FcBool FcPatternDel(FcPattern*, const char*) VX_NOTHROW { return FcTrue; }

// A null string sorts before every string, so that a caller's mistake gives
// an answer rather than a crash.
VX_API int FcStrCmpIgnoreCase(const FcChar8* s1, const FcChar8* s2) VX_NOTHROW {
  // Each test counts as 0 or 1: null against a string gives 0 - 1 = -1, the reverse gives 1, and
  // two nulls give 0.
  if (s1 == nullptr || s2 == nullptr) return (s1 != nullptr) - (s2 != nullptr);
  return compare_ignore_case(as_text(s1), as_text(s2));
}

// The new pattern carries one reference, which belongs to the caller.
VX_API FcPattern* FcPatternCreate(void) VX_NOTHROW { return pattern::create(); }

// Gives up one reference; the memory goes only with the last one.
VX_API void FcPatternDestroy(FcPattern* p) VX_NOTHROW { pattern::destroy(p); }

// Each call needs one more FcPatternDestroy to balance it.
VX_API void FcPatternReference(FcPattern* p) VX_NOTHROW { pattern::reference(p); }

// The copy has a count of 1 whatever the original's count is, so the two are destroyed
// independently.
VX_API FcPattern* FcPatternDuplicate(const FcPattern* p) VX_NOTHROW {
  return pattern::duplicate(p);
}

VX_API FcBool FcPatternEqual(const FcPattern* pa, const FcPattern* pb) VX_NOTHROW {
  return pattern::equal(pa, pb) ? FcTrue : FcFalse;
}

// The typed getters, from here to FcPatternGetFTFace, hand the FcResult on unchanged.
VX_API FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int id,
                                    int* i) VX_NOTHROW {
  return pattern::get_integer(p, object, id, i);
}
VX_API FcResult FcPatternGetDouble(const FcPattern* p, const char* object, int id,
                                   double* d) VX_NOTHROW {
  return pattern::get_double(p, object, id, d);
}
VX_API FcResult FcPatternGetString(const FcPattern* p, const char* object, int id,
                                   FcChar8** s) VX_NOTHROW {
  return pattern::get_string(p, object, id, s);
}
VX_API FcResult FcPatternGetBool(const FcPattern* p, const char* object, int id,
                                 FcBool* b) VX_NOTHROW {
  return pattern::get_bool(p, object, id, b);
}
VX_API FcResult FcPatternGetFTFace(const FcPattern* p, const char* object, int id,
                                   FT_Face* f) VX_NOTHROW {
  return pattern::get_face(p, object, id, f);
}
// The pattern is not passed on, so the result depends on the object name and id alone.
VX_API FcResult FcPatternGet(const FcPattern*, const char* object, int id, FcValue* v) VX_NOTHROW {
  return pattern::get_value(object, id, v);
}

// The adders return bool inside the library; the C interface needs FcBool, hence the conversion in
// each of them.
VX_API FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i) VX_NOTHROW {
  return pattern::add_integer(p, object, i) ? FcTrue : FcFalse;
}
VX_API FcBool FcPatternAddDouble(FcPattern* p, const char* object, double d) VX_NOTHROW {
  return pattern::add_double(p, object, d) ? FcTrue : FcFalse;
}
VX_API FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s) VX_NOTHROW {
  return pattern::add_string(p, object, s) ? FcTrue : FcFalse;
}
VX_API FcBool FcPatternAddBool(FcPattern* p, const char* object, FcBool b) VX_NOTHROW {
  return pattern::add_bool(p, object, b) ? FcTrue : FcFalse;
}
VX_API FcBool FcPatternAddFTFace(FcPattern* p, const char* object, const FT_Face f) VX_NOTHROW {
  return pattern::add_face(p, object, f) ? FcTrue : FcFalse;
}
// The last argument, append in the Fontconfig interface, has no effect here.
VX_API FcBool FcPatternAdd(FcPattern* p, const char* object, FcValue value, FcBool) VX_NOTHROW {
  return pattern::add_value(p, object, value) ? FcTrue : FcFalse;
}
// Takes the same path as FcPatternAdd, so a weak value is stored no differently from a strong one.
VX_API FcBool FcPatternAddWeak(FcPattern* p, const char* object, FcValue value, FcBool) VX_NOTHROW {
  return pattern::add_value(p, object, value) ? FcTrue : FcFalse;
}

VX_API FcPattern* FcPatternBuild(FcPattern* p, ...) VX_NOTHROW {
  // Comes before the build and reports nothing back, so the pattern is built even when the
  // catalogue could not start.
  catalogue::start_if_needed();
  va_list args;
  va_start(args, p);
  // Kept in a local because va_end has to run before the function returns.
  FcPattern* const built = pattern::build(p, args);
  va_end(args);
  return built;
}

VX_API FcFontSet* FcFontSetCreate(void) VX_NOTHROW { return pattern::font_set_create(); }
VX_API void FcFontSetDestroy(FcFontSet* s) VX_NOTHROW { pattern::font_set_destroy(s); }
// A pattern added twice needs two references, since destroying the set drops one for each slot.
VX_API FcBool FcFontSetAdd(FcFontSet* s, FcPattern* font) VX_NOTHROW {
  return pattern::font_set_add(s, font) ? FcTrue : FcFalse;
}
// The names are never read, so no va_list is opened and the caller gets an empty set.
VX_API FcObjectSet* FcObjectSetBuild(const char*, ...) VX_NOTHROW {
  return pattern::object_set_create();
}
VX_API void FcObjectSetDestroy(FcObjectSet* os) VX_NOTHROW { pattern::object_set_destroy(os); }

}  // extern "C"
