// Property access by published name, in this order: the names and each
// type's slots; the getters; the adders; build, the argument list of
// FcPatternBuild.
#include "vx.hpp"

#include "pattern/properties.hpp"

#include "font_entry.hpp"
#include "pattern/pattern.hpp"

#include <cstring>

namespace vx::pattern {

namespace {

struct Named {
  const char* name;
  Prop prop;
};

// Each name appears once, so the order of the rows has no effect on a lookup. A property missing
// from this table is unknown to the getters and adders alike, even if a slot helper has a case for
// it.
constexpr Named kProperties[] = {
    {"family", Prop::kFamily},
    {"style", Prop::kStyle},
    {"lang", Prop::kLang},
    {"file", Prop::kFile},
    {"index", Prop::kIndex},
    {"slant", Prop::kSlant},
    {"weight", Prop::kWeight},
    {"hintstyle", Prop::kHintStyle},
    {"rgba", Prop::kRgba},
    {"pixelsize", Prop::kPixelSize},
    {"size", Prop::kSize},
    {"hinting", Prop::kHinting},
    {"antialias", Prop::kAntialias},
    {"embolden", Prop::kEmbolden},
    {"verticallayout", Prop::kVerticalLayout},
    {"autohint", Prop::kAutohint},
    {"embeddedbitmap", Prop::kEmbeddedBitmap},
    {"outline", Prop::kOutline},
    {"ftface", Prop::kFtFace},
};

// Null means either an unknown name or a property of another type, and callers treat both alike.
// kIndex is left out because its value lives in the catalogue entry, not in the record, so
// get_integer and add_integer must handle it before they come here.
std::int32_t* integer_slot(FcPattern* p, Prop prop) noexcept {
  switch (prop) {
    case Prop::kSlant: return &p->slant;
    case Prop::kWeight: return &p->weight;
    case Prop::kHintStyle: return &p->hintstyle;
    case Prop::kRgba: return &p->rgba;
    default: return nullptr;
  }
}

// Nothing converts between number types: "size" added with FcTypeInteger reaches integer_slot,
// finds no slot and is refused, although 12 would fit a double.
double* double_slot(FcPattern* p, Prop prop) noexcept {
  switch (prop) {
    case Prop::kPixelSize: return &p->pixelsize;
    case Prop::kSize: return &p->size;
    default: return nullptr;
  }
}

// "hintstyle" is absent although it sits among the flags in the record: it is an integer, and
// reading it through get_bool gives FcResultNoMatch.
FcBool* bool_slot(FcPattern* p, Prop prop) noexcept {
  switch (prop) {
    case Prop::kHinting: return &p->hinting;
    case Prop::kAntialias: return &p->antialias;
    case Prop::kEmbolden: return &p->embolden;
    case Prop::kVerticalLayout: return &p->verticallayout;
    case Prop::kAutohint: return &p->autohint;
    case Prop::kEmbeddedBitmap: return &p->embeddedbitmap;
    case Prop::kOutline: return &p->outline;
    default: return nullptr;
  }
}

// The getters never change the pattern; the slot helpers serve both sides.
FcPattern* mut(const FcPattern* p) noexcept { return const_cast<FcPattern*>(p); }

// The checks every typed getter makes first, in their fixed order: null
// pattern, value number, then (our choice) a null name or destination.
// Returns FcResultMatch when the getter may go on.
FcResult precheck(const FcPattern* p, int id, const void* out) noexcept {
  if (p == nullptr) return FcResultNoMatch;
  // A property holds a single value here, so 0 is the one valid id. For a null pattern with id 1
  // the earlier test wins and the answer is FcResultNoMatch.
  if (id != 0) return FcResultNoId;
  if (out == nullptr) return FcResultNoMatch;
  return FcResultMatch;
}

}  // namespace

Prop find_property(const char* name) noexcept {
  if (name == nullptr) return Prop::kNone;
  for (const Named& n : kProperties)
    if (std::strcmp(n.name, name) == 0) return n.prop;
  return Prop::kNone;
}

FcResult get_integer(const FcPattern* p, const char* name, int id, int* out) noexcept {
  if (FcResult r = precheck(p, id, out); r != FcResultMatch) return r;
  const Prop prop = find_property(name);
  if (prop == Prop::kIndex) {
    if (p->entry == nullptr) return FcResultNoMatch;
    *out = static_cast<int>(p->entry->index);
    return FcResultMatch;
  }
  // Number slots always hold something, so a known name matches even when nobody added it; the
  // caller then gets the value the pattern was created with. The same holds for get_double and
  // get_bool.
  const std::int32_t* slot = integer_slot(mut(p), prop);
  if (slot == nullptr) return FcResultNoMatch;
  *out = *slot;
  return FcResultMatch;
}

FcResult get_double(const FcPattern* p, const char* name, int id, double* out) noexcept {
  if (FcResult r = precheck(p, id, out); r != FcResultMatch) return r;
  const double* slot = double_slot(mut(p), find_property(name));
  if (slot == nullptr) return FcResultNoMatch;
  *out = *slot;
  return FcResultMatch;
}

// The result is a pointer into the pattern or its entry, not a copy. The caller must not free or
// write it, and a later add of the same property or the end of the pattern can invalidate it. On
// any failure *out is left as it was.
FcResult get_string(const FcPattern* p, const char* name, int id, FcChar8** out) noexcept {
  if (FcResult r = precheck(p, id, out); r != FcResultMatch) return r;
  const vx::FontEntry* entry = p->entry;
  const char* value = nullptr;
  switch (find_property(name)) {
    // The pattern's own string wins; the entry's serves only while the pattern has none. An added
    // family therefore hides the catalogue's without changing it.
    case Prop::kFamily:
      value = p->family != nullptr ? p->family : entry != nullptr ? entry->family : nullptr;
      break;
    case Prop::kStyle:
      value = p->style != nullptr ? p->style : entry != nullptr ? entry->style : nullptr;
      break;
    // The file comes from the entry alone, and add_string has no case for it, so it can be read
    // but not set.
    case Prop::kFile: value = entry != nullptr ? entry->file : nullptr; break;
    default:  // "lang" has no getter
      break;
  }
  if (value == nullptr) return FcResultNoMatch;
  *out = reinterpret_cast<FcChar8*>(const_cast<char*>(value));
  return FcResultMatch;
}

FcResult get_bool(const FcPattern* p, const char* name, int id, FcBool* out) noexcept {
  if (FcResult r = precheck(p, id, out); r != FcResultMatch) return r;
  const FcBool* slot = bool_slot(mut(p), find_property(name));
  if (slot == nullptr) return FcResultNoMatch;
  *out = *slot;
  return FcResultMatch;
}

FcResult get_face(const FcPattern* p, const char* name, int id, FT_Face* out) noexcept {
  if (FcResult r = precheck(p, id, out); r != FcResultMatch) return r;
  // A null face counts as absent, so adding a null face makes this getter answer FcResultNoMatch
  // again.
  if (find_property(name) != Prop::kFtFace || p->ftface == nullptr) return FcResultNoMatch;
  *out = p->ftface;
  return FcResultMatch;
}

// Answers one fixed question without looking at any pattern.
FcResult get_value(const char* name, int id, FcValue* out) noexcept {
  // The order differs from precheck: a null destination is tested before the id, so null with id 1
  // gives FcResultNoMatch here but FcResultNoId in the typed getters.
  if (out == nullptr) return FcResultNoMatch;
  if (id != 0) return FcResultNoId;
  if (find_property(name) != Prop::kAntialias) return FcResultNoMatch;
  out->type = FcTypeBool;
  out->u.b = FcTrue;
  return FcResultMatch;
}

bool add_integer(FcPattern* p, const char* name, int value) noexcept {
  if (p == nullptr) return false;
  const Prop prop = find_property(name);
  if (prop == Prop::kIndex) {
    // The index lives in the catalogue entry that every pattern of this face
    // shares; a pattern without an entry has nowhere to put it.
    if (p->entry == nullptr) return false;
    // The cast wraps negative values modulo 2^32: -1 is stored as 4294967295.
    p->entry->index = static_cast<std::uint32_t>(value);
    return true;
  }
  std::int32_t* slot = integer_slot(p, prop);
  if (slot == nullptr) return false;
  *slot = value;
  return true;
}

bool add_double(FcPattern* p, const char* name, double value) noexcept {
  if (p == nullptr) return false;
  double* slot = double_slot(p, find_property(name));
  if (slot == nullptr) return false;
  *slot = value;
  return true;
}

bool add_string(FcPattern* p, const char* name, const FcChar8* value) noexcept {
  // A null value is refused before the name is looked up, so a string already set cannot be
  // cleared this way.
  if (p == nullptr || value == nullptr) return false;
  char** slot = nullptr;
  switch (find_property(name)) {
    case Prop::kFamily: slot = &p->family; break;
    case Prop::kStyle: slot = &p->style; break;
    case Prop::kLang: slot = &p->lang; break;
    default: return false;
  }
  // A failed copy leaves the property absent; the add still succeeds.
  set_string(*slot, as_text(value));
  return true;
}

// The value is stored as given, not reduced to 0 or 1.
bool add_bool(FcPattern* p, const char* name, FcBool value) noexcept {
  if (p == nullptr) return false;
  FcBool* slot = bool_slot(p, find_property(name));
  if (slot == nullptr) return false;
  *slot = value;
  return true;
}

bool add_face(FcPattern* p, const char* name, FT_Face value) noexcept {
  if (p == nullptr || find_property(name) != Prop::kFtFace) return false;
  // Only the handle is stored and no FreeType reference is taken, so the application must keep the
  // face alive while the pattern may still hand it out.
  p->ftface = value;
  return true;
}

bool add_value(FcPattern* p, const char* name, const FcValue& value) noexcept {
  // Callers may pass any code; read it as the int it is, not as the enum.
  int type = 0;
  std::memcpy(&type, &value.type, sizeof type);
  switch (type) {
    case FcTypeInteger: return add_integer(p, name, value.u.i);
    case FcTypeDouble: return add_double(p, name, value.u.d);
    case FcTypeString: return add_string(p, name, value.u.s);
    case FcTypeBool: return add_bool(p, name, value.u.b);
    case FcTypeFTFace: return add_face(p, name, static_cast<FT_Face>(value.u.f));
    default: return true;  // stores nothing and examines nothing
  }
}

FcPattern* build(FcPattern* p, va_list args) noexcept {
  // Stays null when the caller supplied p. The failure paths below pass it to destroy, which must
  // therefore accept null; the caller's pattern is never destroyed here.
  FcPattern* const created = p == nullptr ? create() : nullptr;
  FcPattern* const target = p != nullptr ? p : created;
  if (target == nullptr) return nullptr;
  while (const char* name = va_arg(args, const char*)) {
    const int type = va_arg(args, int);
    FcValue value{};
    // Each case must read exactly the type the caller passed, or every later group is read out of
    // step. Flags travel as int, and a float argument arrives promoted to double.
    switch (type) {
      case FcTypeVoid: destroy(created); return nullptr;
      case FcTypeInteger:
      case FcTypeBool: value.u.i = va_arg(args, int); break;
      case FcTypeDouble: value.u.d = va_arg(args, double); break;
      case FcTypeString:
      // add_value stores nothing for matrices, character sets and language sets, but their pointer
      // must still be consumed so that the next read finds a name.
      case FcTypeMatrix:
      case FcTypeCharSet:
      case FcTypeFTFace:
      case FcTypeLangSet: value.u.f = va_arg(args, void*); break;
      // This continues the while loop: after "size" with an unknown code, the very next argument
      // is read as a property name.
      default: continue;  // an unknown code carries no value
    }
    value.type = static_cast<FcType>(type);
    // The pointer was read as void* through u.f, while add_value takes strings from u.s, so it is
    // moved to that member first.
    if (type == FcTypeString) value.u.s = static_cast<const FcChar8*>(value.u.f);
    if (!add_value(target, name, value)) {
      destroy(created);
      return nullptr;
    }
  }
  return target;
}

}  // namespace vx::pattern
