// Pattern input: the input is a small program of pattern, font-set and
// query operations, run through the public C API.
//
// The program works on a few pattern slots and font sets. Each operation
// checks what the API promises about it: an adder accepts exactly the names
// of its type and a getter then answers the stored value while every other
// property stays as it was; a refused add, FcPatternAdd of a type that
// stores nothing and FcPatternDel change nothing; getters write their
// destination only on a match; a duplicate equals its source; equality is
// symmetric and agrees with what the getters see; FcPatternBuild does what
// the same groups do through FcPatternAdd; font sets keep their patterns in
// order and grow 32 entries at a time. References are counted alongside the
// library: every pattern the program lets go must be freed (the leak checker
// sees the rest) and none may be freed while the program still holds it.
//
// The catalogue holds a few of the test fonts, so that query results (which
// reference catalogue entries) take part too.
#include "fuzz_support.hpp"

#include "vornelix.h"

#include "platform/platform.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using vx::fuzz::Reader;

// ---- Property names --------------------------------------------------------

enum class Kind { kInteger, kDouble, kString, kBool, kFace };

struct Property {
  const char* name;
  Kind kind;
  bool settable;  // "file" has no adder
  bool gettable;  // "lang" has no getter
};

constexpr Property kProperties[] = {
    {"family", Kind::kString, true, true},       {"style", Kind::kString, true, true},
    {"lang", Kind::kString, true, false},        {"file", Kind::kString, false, true},
    {"index", Kind::kInteger, true, true},       {"slant", Kind::kInteger, true, true},
    {"weight", Kind::kInteger, true, true},      {"hintstyle", Kind::kInteger, true, true},
    {"rgba", Kind::kInteger, true, true},        {"pixelsize", Kind::kDouble, true, true},
    {"size", Kind::kDouble, true, true},         {"hinting", Kind::kBool, true, true},
    {"antialias", Kind::kBool, true, true},      {"embolden", Kind::kBool, true, true},
    {"verticallayout", Kind::kBool, true, true}, {"autohint", Kind::kBool, true, true},
    {"embeddedbitmap", Kind::kBool, true, true}, {"outline", Kind::kBool, true, true},
    {"ftface", Kind::kFace, true, true},
};
constexpr std::size_t kPropertyCount = std::size(kProperties);
constexpr std::size_t kFile = 3;
constexpr std::size_t kIndex = 4;

// The real names, then near misses that no function may accept.
constexpr const char* kNames[] = {
    "family",    "style",     "lang",           "file",         "index",          "slant",
    "weight",    "hintstyle", "rgba",           "pixelsize",    "size",           "hinting",
    "antialias", "embolden",  "verticallayout", "autohint",     "embeddedbitmap", "outline",
    "ftface",    "Family",    "FAMILY",         "family ",      " family",        "famil",
    "familyx",   "Weight",    "weigh",          "weight\t",     "pixel_size",     "pixelSize",
    "ftFace",    "files",     "indexes",        "antialiasing", "Style",          "lang_",
    "sizes",     "",          nullptr,
};

// The property named exactly `name`, as a position in kProperties.
int find_property(const char* name) {
  if (name == nullptr) return -1;
  for (std::size_t i = 0; i < kPropertyCount; ++i)
    if (std::strcmp(kProperties[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

// ---- What the getters see --------------------------------------------------

// Stand-ins for faces: the library stores face pointers without ever
// reading through them.
FT_FaceRec g_faces[3];
FT_Face face_at(std::uint8_t b) { return b % 4 == 3 ? nullptr : &g_faces[b % 4]; }

struct Seen {
  FcResult result = FcResultNoMatch;
  std::int64_t integer = 0;  // integers and FcBools
  std::uint64_t bits = 0;    // doubles, compared bit for bit
  std::string text;
  const FcChar8* pointer = nullptr;
  FT_Face face = nullptr;
};

// A value that a getter found.
Seen found() {
  Seen s;
  s.result = FcResultMatch;
  return s;
}

constexpr int kIntSentinel = 0x5a5a5a5a;
constexpr double kDoubleSentinel = -7.25e99;

// Reads property i of p through its getter. Every getter writes its
// destination only when it answers FcResultMatch.
Seen read_property(const FcPattern* p, std::size_t i) {
  const char* name = kProperties[i].name;
  Seen s;
  switch (kProperties[i].kind) {
    case Kind::kInteger: {
      int v = kIntSentinel;
      s.result = FcPatternGetInteger(p, name, 0, &v);
      VX_FUZZ_CHECK(s.result == FcResultMatch || v == kIntSentinel);
      s.integer = v;
      break;
    }
    case Kind::kBool: {
      FcBool v = kIntSentinel;
      s.result = FcPatternGetBool(p, name, 0, &v);
      VX_FUZZ_CHECK(s.result == FcResultMatch || v == kIntSentinel);
      s.integer = v;
      break;
    }
    case Kind::kDouble: {
      double v = kDoubleSentinel;
      s.result = FcPatternGetDouble(p, name, 0, &v);
      VX_FUZZ_CHECK(s.result == FcResultMatch || v == kDoubleSentinel);
      std::memcpy(&s.bits, &v, sizeof v);
      break;
    }
    case Kind::kString: {
      FcChar8* v = reinterpret_cast<FcChar8*>(&s);  // any pointer the getter will not give
      s.result = FcPatternGetString(p, name, 0, &v);
      if (s.result == FcResultMatch) {
        VX_FUZZ_CHECK(v != nullptr);
        s.text = vx::as_text(v);
        s.pointer = v;
      } else {
        VX_FUZZ_CHECK(v == reinterpret_cast<FcChar8*>(&s));
      }
      break;
    }
    case Kind::kFace: {
      FT_Face v = &g_faces[2];
      s.result = FcPatternGetFTFace(p, name, 0, &v);
      if (s.result == FcResultMatch) {
        VX_FUZZ_CHECK(v != nullptr);
        s.face = v;
      } else {
        VX_FUZZ_CHECK(v == &g_faces[2]);
      }
      break;
    }
  }
  VX_FUZZ_CHECK(s.result == FcResultMatch || s.result == FcResultNoMatch);
  return s;
}

bool same(const Seen& a, const Seen& b) {
  return a.result == b.result && a.integer == b.integer && a.bits == b.bits && a.text == b.text &&
         a.face == b.face;
}

using Snapshot = std::array<Seen, kPropertyCount>;

// Every property of p as the getters answer it, with the rules that hold for
// any pattern: a null pattern has nothing; numbers and flags are always
// found; "lang" is never read back; "index" is there exactly when "file" is
// (both live in the catalogue entry).
Snapshot snapshot(const FcPattern* p) {
  Snapshot snap;
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    snap[i] = read_property(p, i);
    const Property& prop = kProperties[i];
    if (p == nullptr || !prop.gettable) {
      VX_FUZZ_CHECK(snap[i].result == FcResultNoMatch);
    } else if ((prop.kind == Kind::kInteger && i != kIndex) || prop.kind == Kind::kDouble ||
               prop.kind == Kind::kBool) {
      VX_FUZZ_CHECK(snap[i].result == FcResultMatch);
    }
  }
  VX_FUZZ_CHECK(snap[kIndex].result == snap[kFile].result);
  return snap;
}

bool has_entry(const Snapshot& s) { return s[kFile].result == FcResultMatch; }

// Equal apart from property `except` (-1: none).
bool same_except(const Snapshot& a, const Snapshot& b, int except) {
  for (std::size_t i = 0; i < kPropertyCount; ++i)
    if (static_cast<int>(i) != except && !same(a[i], b[i])) return false;
  return true;
}

double as_double(const Seen& s) {
  double d;
  std::memcpy(&d, &s.bits, sizeof d);
  return d;
}

int sign(int v) { return (v > 0) - (v < 0); }

// strcasecmp in the C locale: bytes compared unsigned after ASCII folding.
int expected_compare(const std::string& a, const std::string& b) {
  const char* x = a.c_str();
  const char* y = b.c_str();
  for (;; ++x, ++y) {
    auto fold = [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 'A' && u <= 'Z' ? u + 32 : u;
    };
    const int d = static_cast<int>(fold(*x)) - static_cast<int>(fold(*y));
    if (d != 0 || *x == '\0') return sign(d);
  }
}

// What FcPatternEqual must answer for two patterns that reference no
// catalogue entry (so that the getters show their own strings): strings equal
// ignoring ASCII case, or both absent; numbers within one double epsilon
// (a NaN difference counts as equal); integers and flags exactly.
bool expected_equal(const Snapshot& a, const Snapshot& b) {
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    const Property& prop = kProperties[i];
    if (!prop.gettable || i == kFile || i == kIndex || prop.kind == Kind::kFace) continue;
    const Seen& x = a[i];
    const Seen& y = b[i];
    switch (prop.kind) {
      case Kind::kString:
        if (x.result != y.result) return false;
        if (x.result == FcResultMatch && expected_compare(x.text, y.text) != 0) return false;
        break;
      case Kind::kDouble:
        if (std::fabs(as_double(x) - as_double(y)) > 0x1p-52) return false;
        break;
      default:
        if (x.integer != y.integer) return false;
        break;
    }
  }
  return true;
}

// ---- The catalogue ---------------------------------------------------------

// Installed for the whole run: small fonts with a few families and styles,
// and a collection.
constexpr const char* kInstalled[] = {
    "family-helvetica-regular.ttf",
    "family-helvetica-bold.ttf",
    "family-helvetica-italic.ttf",
    "family-times-new-roman-regular.ttf",
    "family-courier-regular.ttf",
    "family-symbol-set-regular.ttf",
    "collection-3.ttc",
};
constexpr int kInstalledFaces = 9;  // the collection holds three

struct Catalogue {
  int faces = 0;
  std::vector<int> indices;  // each entry's "index", in catalogue order
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

// Each entry's "index" as the catalogue built it; the programs may change
// them (the value lives in the shared entry), and every input must start from
// the same catalogue.
std::vector<int> read_indices() {
  std::vector<int> indices;
  FcFontSet* all = FcConfigGetFonts(nullptr, FcSetSystem);
  if (all == nullptr) return indices;
  for (int i = 0; i < all->nfont; ++i) {
    int index = -1;
    (void)FcPatternGetInteger(all->fonts[i], FC_INDEX, 0, &index);
    indices.push_back(index);
  }
  FcFontSetDestroy(all);
  return indices;
}

void restore_indices() {
  const std::vector<int>& indices = catalogue().indices;
  FcFontSet* all = FcConfigGetFonts(nullptr, FcSetSystem);
  VX_FUZZ_CHECK(all != nullptr && static_cast<std::size_t>(all->nfont) == indices.size());
  for (int i = 0; i < all->nfont; ++i)
    (void)FcPatternAddInteger(all->fonts[i], FC_INDEX, indices[i]);
  FcFontSetDestroy(all);
}

void start_library() {
  vx::fuzz::isolate_environment();
  namespace pf = vx::platform;
  for (const char* font : kInstalled) {
    const std::string path = std::string(VX_FIXTURES) + "/" + font;
    VX_FUZZ_CHECK(pf::PrfWriteProfileData(pf::HINI_USERPROFILE, "PM_Fonts", font, path.c_str(),
                                          static_cast<pf::ULONG>(path.size() + 1)) == 1);
  }
  VX_FUZZ_CHECK(FcInit() == FcTrue);
  catalogue().indices = read_indices();
  catalogue().faces = static_cast<int>(catalogue().indices.size());
  VX_FUZZ_CHECK(catalogue().faces == kInstalledFaces);
}

// ---- The program -----------------------------------------------------------

constexpr std::size_t kSlots = 6;
constexpr std::size_t kSets = 3;

// Types of an FcPatternBuild group by what its value argument is.
enum class Shape { kNone, kInt, kDouble, kPointer };

Shape shape_of(int type) {
  switch (type) {
    case FcTypeInteger:
    case FcTypeBool: return Shape::kInt;
    case FcTypeDouble: return Shape::kDouble;
    case FcTypeString:
    case FcTypeMatrix:
    case FcTypeCharSet:
    case FcTypeFTFace:
    case FcTypeLangSet: return Shape::kPointer;
    default: return Shape::kNone;  // FcTypeVoid and unknown codes carry no value
  }
}

// One (name, type, value) group, with the value as an FcValue.
struct Group {
  const char* name;
  FcValue value;
};

int type_code(const FcValue& v) {
  int code;
  std::memcpy(&code, &v.type, sizeof code);
  return code;
}

// The pointer in a value's union, whichever member was set.
void* pointer_of(const FcValue& v) {
  void* ptr;
  std::memcpy(&ptr, &v.u, sizeof ptr);
  return ptr;
}

constexpr std::size_t kMaxGroups = 3;

// FcPatternBuild(base, groups..., null) with each value passed as the
// argument type its code calls for.
template <std::size_t Depth = 0, class... A>
FcPattern* call_build(FcPattern* base, const Group* g, std::size_t n, A... args) {
  if constexpr (Depth == kMaxGroups) {
    return FcPatternBuild(base, args..., static_cast<const char*>(nullptr));
  } else {
    if (n == 0) return FcPatternBuild(base, args..., static_cast<const char*>(nullptr));
    const int type = type_code(g->value);
    switch (shape_of(type)) {
      case Shape::kInt:
        return call_build<Depth + 1>(base, g + 1, n - 1, args..., g->name, type, g->value.u.i);
      case Shape::kDouble:
        return call_build<Depth + 1>(base, g + 1, n - 1, args..., g->name, type, g->value.u.d);
      case Shape::kPointer:
        return call_build<Depth + 1>(base, g + 1, n - 1, args..., g->name, type,
                                     pointer_of(g->value));
      case Shape::kNone: break;
    }
    return call_build<Depth + 1>(base, g + 1, n - 1, args..., g->name, type);
  }
}

class Program {
 public:
  explicit Program(Reader& in) : in_(in) {}
  ~Program() {
    for (FcPattern*& p : slots_) drop(p);
    for (std::size_t k = 0; k < kSets; ++k) destroy_set(k);
    VX_FUZZ_CHECK(refs_.empty());
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void run() {
    while (!in_.done()) step();
  }

 private:
  // ---- operands
  FcPattern*& slot() { return slots_[in_.byte() % kSlots]; }
  std::size_t set_number() { return in_.byte() % kSets; }
  const char* name() {
    const std::uint8_t b = in_.byte();
    if (b == 0xff) {
      texts_.push_back(in_.text());
      return texts_.back().c_str();
    }
    return kNames[b % std::size(kNames)];
  }
  // A string value; kept alive for the whole program (the library copies it,
  // and checks compare against it).
  const FcChar8* string_value() { return string_copy(in_.text()); }
  const FcChar8* string_copy(std::string text) {
    texts_.push_back(std::move(text));
    return reinterpret_cast<const FcChar8*>(texts_.back().c_str());
  }
  // Mostly 0; any other number gives FcResultNoId.
  int value_number() {
    const std::uint8_t b = in_.byte();
    return b < 0xc0 ? 0 : static_cast<int>(in_.u32());
  }
  // Mostly the codes around the real ones, sometimes any int.
  int type() {
    const std::uint8_t b = in_.byte();
    return b < 0xf0 ? b % 12 - 2 : static_cast<int>(in_.u32());
  }
  FcValue value_of_type(int type) {
    FcValue v;
    const std::uint64_t bits = in_.u64();  // junk for the types that store nothing
    std::memset(&v, 0, sizeof v);
    std::memcpy(&v.u, &bits, sizeof bits);
    std::memcpy(&v.type, &type, sizeof type);
    switch (type) {
      case FcTypeInteger:
      case FcTypeBool: v.u.i = static_cast<int>(in_.u32()); break;
      case FcTypeDouble: v.u.d = in_.f64(); break;
      case FcTypeString: v.u.s = string_value(); break;
      case FcTypeFTFace: v.u.f = face_at(in_.byte()); break;
      default: break;
    }
    return v;
  }

  // ---- references held by the program and its sets
  void hold(FcPattern* p) {
    if (p != nullptr) ++refs_[p];
  }
  void forget(FcPattern* p) {
    if (p == nullptr) return;
    const auto it = refs_.find(p);
    VX_FUZZ_CHECK(it != refs_.end());
    if (--it->second == 0) refs_.erase(it);
  }
  void drop(FcPattern*& p) {
    forget(p);
    FcPatternDestroy(p);
    p = nullptr;
  }
  void put(FcPattern*& dst, FcPattern* p) {
    drop(dst);
    dst = p;
  }

  void step() {
    switch (in_.byte() % 20) {
      case 0: create(); break;
      case 1: add_integer(); break;
      case 2: add_double(); break;
      case 3: add_string(); break;
      case 4: add_bool(); break;
      case 5: add_face(); break;
      case 6: add_value(); break;
      case 7: get(); break;
      case 8: duplicate(); break;
      case 9: equal(); break;
      case 10: reference(); break;
      case 11: drop(slot()); break;
      case 12: set_create(); break;
      case 13: set_add(); break;
      case 14: destroy_set(set_number()); break;
      case 15: build(); break;
      case 16: default_substitute(); break;
      case 17: constants(); break;
      case 18: list(); break;
      case 19: match(); break;
    }
  }

  void create() {
    FcPattern* p = FcPatternCreate();
    VX_FUZZ_CHECK(p != nullptr);
    hold(p);
    put(slot(), p);
    // The defaults of a new pattern.
    const Snapshot s = snapshot(p);
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
      const std::string_view n = kProperties[i].name;
      const bool on = n == "hinting" || n == "antialias" || n == "embeddedbitmap" || n == "outline";
      switch (kProperties[i].kind) {
        case Kind::kString:
        case Kind::kFace: VX_FUZZ_CHECK(s[i].result == FcResultNoMatch); break;
        case Kind::kDouble: VX_FUZZ_CHECK(s[i].bits == 0); break;
        case Kind::kBool: VX_FUZZ_CHECK(s[i].integer == (on ? FcTrue : FcFalse)); break;
        case Kind::kInteger:
          VX_FUZZ_CHECK(i == kIndex ? s[i].result == FcResultNoMatch : s[i].integer == 0);
          break;
      }
    }
  }

  // Whether the adder for `kind` must accept `name` on p.
  static bool accepts(const FcPattern* p, const Snapshot& before, Kind kind, const char* name) {
    const int i = find_property(name);
    if (p == nullptr || i < 0) return false;
    const Property& prop = kProperties[i];
    if (prop.kind != kind || !prop.settable) return false;
    return i != static_cast<int>(kIndex) || has_entry(before);
  }

  // After an add answered `ok`: the named property holds `expected` (when
  // it is one that a getter reads) and nothing else changed; a refused add
  // changed nothing.
  static void check_added(const FcPattern* p, const Snapshot& before, bool ok, const char* name,
                          const Seen& expected) {
    const Snapshot after = snapshot(p);
    const int i = find_property(name);
    if (!ok) {
      VX_FUZZ_CHECK(same_except(before, after, -1));
      return;
    }
    VX_FUZZ_CHECK(same_except(before, after, i));
    if (kProperties[i].gettable) VX_FUZZ_CHECK(same(after[i], expected));
  }

  void add_integer() {
    FcPattern* p = slot();
    const char* n = name();
    const int v = static_cast<int>(in_.u32());
    const Snapshot before = snapshot(p);
    const FcBool ok = FcPatternAddInteger(p, n, v);
    VX_FUZZ_CHECK(ok == (accepts(p, before, Kind::kInteger, n) ? FcTrue : FcFalse));
    Seen expected = found();
    expected.integer = v;
    check_added(p, before, ok, n, expected);
  }

  void add_double() {
    FcPattern* p = slot();
    const char* n = name();
    const double v = in_.f64();
    const Snapshot before = snapshot(p);
    const FcBool ok = FcPatternAddDouble(p, n, v);
    VX_FUZZ_CHECK(ok == (accepts(p, before, Kind::kDouble, n) ? FcTrue : FcFalse));
    Seen expected = found();
    std::memcpy(&expected.bits, &v, sizeof v);
    check_added(p, before, ok, n, expected);
  }

  // After FcPatternAddString(p, n, given) answered ok: the property holds a
  // copy of `text` (what given pointed to before the call) of its own.
  void check_string_added(FcPattern* p, const char* n, const FcChar8* given, const FcChar8* text,
                          FcBool ok, const Snapshot& before) {
    VX_FUZZ_CHECK(ok == (accepts(p, before, Kind::kString, n) ? FcTrue : FcFalse));
    Seen expected = found();
    expected.text = vx::as_text(text);
    check_added(p, before, ok, n, expected);
    FcChar8* held = nullptr;
    if (ok && FcPatternGetString(p, n, 0, &held) == FcResultMatch) VX_FUZZ_CHECK(held != given);
  }

  void add_string() {
    FcPattern* p = slot();
    const char* n = name();
    // Sometimes the pattern's own current string, which the add replaces.
    const std::uint8_t own = in_.byte();
    const FcChar8* v = string_value();
    const FcChar8* text = v;
    FcChar8* current = nullptr;
    if (own % 4 == 0 && FcPatternGetString(p, n, 0, &current) == FcResultMatch) {
      v = current;
      text = string_copy(vx::as_text(current));
    }
    const Snapshot before = snapshot(p);
    const FcBool ok = FcPatternAddString(p, n, v);
    check_string_added(p, n, v, text, ok, before);
  }

  void add_bool() {
    FcPattern* p = slot();
    const char* n = name();
    const FcBool v = static_cast<FcBool>(in_.u32() % 4);  // 2 and 3 are kept as given
    const Snapshot before = snapshot(p);
    const FcBool ok = FcPatternAddBool(p, n, v);
    VX_FUZZ_CHECK(ok == (accepts(p, before, Kind::kBool, n) ? FcTrue : FcFalse));
    Seen expected = found();
    expected.integer = v;
    check_added(p, before, ok, n, expected);
  }

  void add_face() {
    FcPattern* p = slot();
    const char* n = name();
    const FT_Face v = face_at(in_.byte());
    const Snapshot before = snapshot(p);
    const FcBool ok = FcPatternAddFTFace(p, n, v);
    VX_FUZZ_CHECK(ok == (accepts(p, before, Kind::kFace, n) ? FcTrue : FcFalse));
    // A null face reads back as none.
    Seen expected;
    if (v != nullptr) expected.result = FcResultMatch;
    expected.face = v;
    check_added(p, before, ok, n, expected);
  }

  // FcPatternAdd and FcPatternAddWeak pass the value on to the typed adder of
  // its type; other types store nothing and answer FcTrue.
  void add_value() {
    FcPattern* p = slot();
    const char* n = name();
    const int code = type();
    const FcValue v = value_of_type(code);
    const std::uint8_t how = in_.byte();
    const Snapshot before = snapshot(p);
    const FcBool append = how & 2 ? FcTrue : FcFalse;
    const FcBool ok = how & 1 ? FcPatternAddWeak(p, n, v, append) : FcPatternAdd(p, n, v, append);
    Seen expected = found();
    bool accepted = false;
    switch (code) {
      case FcTypeInteger:
        accepted = accepts(p, before, Kind::kInteger, n);
        expected.integer = v.u.i;
        break;
      case FcTypeBool:
        accepted = accepts(p, before, Kind::kBool, n);
        expected.integer = v.u.i;
        break;
      case FcTypeDouble:
        accepted = accepts(p, before, Kind::kDouble, n);
        std::memcpy(&expected.bits, &v.u.d, sizeof v.u.d);
        break;
      case FcTypeString: check_string_added(p, n, v.u.s, v.u.s, ok, before); return;
      case FcTypeFTFace:
        accepted = accepts(p, before, Kind::kFace, n);
        expected.face = static_cast<FT_Face>(v.u.f);
        if (expected.face == nullptr) expected.result = FcResultNoMatch;
        break;
      default:
        VX_FUZZ_CHECK(ok == FcTrue);
        VX_FUZZ_CHECK(same_except(before, snapshot(p), -1));
        return;
    }
    VX_FUZZ_CHECK(ok == (accepted ? FcTrue : FcFalse));
    check_added(p, before, ok, n, expected);
  }

  // Every getter on one name, with the value number given: a null pattern
  // and unknown names give FcResultNoMatch, a value number other than 0
  // FcResultNoId; only a match writes the destination.
  void get() {
    const FcPattern* p = slot();
    const char* n = name();
    const int id = value_number();
    const int i = find_property(n);
    const Kind kinds[] = {Kind::kInteger, Kind::kDouble, Kind::kString, Kind::kBool, Kind::kFace};
    for (const Kind kind : kinds) {
      union {
        int i;
        double d;
        FcChar8* s;
        FcBool b;
        FT_Face f;
        unsigned char bytes[8];
      } dest;
      std::memset(&dest, 0x5a, sizeof dest);
      FcResult r = FcResultTypeMismatch;
      switch (kind) {
        case Kind::kInteger: r = FcPatternGetInteger(p, n, id, &dest.i); break;
        case Kind::kDouble: r = FcPatternGetDouble(p, n, id, &dest.d); break;
        case Kind::kString: r = FcPatternGetString(p, n, id, &dest.s); break;
        case Kind::kBool: r = FcPatternGetBool(p, n, id, &dest.b); break;
        case Kind::kFace: r = FcPatternGetFTFace(p, n, id, &dest.f); break;
      }
      if (p == nullptr) {
        VX_FUZZ_CHECK(r == FcResultNoMatch);
      } else if (id != 0) {
        VX_FUZZ_CHECK(r == FcResultNoId);
      } else if (i < 0 || kProperties[i].kind != kind || !kProperties[i].gettable) {
        VX_FUZZ_CHECK(r == FcResultNoMatch);
      } else {
        VX_FUZZ_CHECK(r == FcResultMatch || r == FcResultNoMatch);
      }
      if (r != FcResultMatch) {
        for (unsigned char c : dest.bytes) VX_FUZZ_CHECK(c == 0x5a);
      }
    }
    // FcPatternGet answers one name with a constant, whatever the pattern.
    FcValue v;
    std::memset(&v, 0x5a, sizeof v);
    const FcResult r = FcPatternGet(p, n, id, &v);
    if (id != 0) {
      VX_FUZZ_CHECK(r == FcResultNoId);
    } else if (i >= 0 && std::strcmp(kProperties[i].name, "antialias") == 0) {
      VX_FUZZ_CHECK(r == FcResultMatch && v.type == FcTypeBool && v.u.b == FcTrue);
    } else {
      VX_FUZZ_CHECK(r == FcResultNoMatch);
    }
    VX_FUZZ_CHECK(FcPatternGet(p, n, id, nullptr) == FcResultNoMatch);
  }

  void duplicate() {
    FcPattern* src = slot();
    FcPattern*& dst = slot();
    FcPattern* copy = FcPatternDuplicate(src);
    if (src == nullptr) {
      VX_FUZZ_CHECK(copy == nullptr);
      return;
    }
    VX_FUZZ_CHECK(copy != nullptr && copy != src);
    hold(copy);
    const Snapshot a = snapshot(src);
    const Snapshot b = snapshot(copy);
    VX_FUZZ_CHECK(same_except(a, b, -1));
    VX_FUZZ_CHECK(a[kFile].pointer == b[kFile].pointer);  // the same catalogue entry
    VX_FUZZ_CHECK(FcPatternEqual(src, copy) == FcTrue && FcPatternEqual(copy, src) == FcTrue);
    put(dst, copy);
  }

  void equal() {
    const FcPattern* a = slot();
    const FcPattern* b = slot();
    const FcBool ab = FcPatternEqual(a, b);
    VX_FUZZ_CHECK(ab == FcTrue || ab == FcFalse);
    VX_FUZZ_CHECK(FcPatternEqual(b, a) == ab);
    if (a == b) {
      VX_FUZZ_CHECK(ab == FcTrue);
      return;
    }
    if (a == nullptr || b == nullptr) {
      VX_FUZZ_CHECK(ab == FcFalse);
      return;
    }
    const Snapshot sa = snapshot(a);
    const Snapshot sb = snapshot(b);
    if (!has_entry(sa) && !has_entry(sb)) VX_FUZZ_CHECK(ab == (expected_equal(sa, sb) ? 1 : 0));
  }

  void reference() {
    FcPattern* src = slot();
    FcPattern*& dst = slot();
    FcPatternReference(src);
    hold(src);
    put(dst, src);
  }

  void set_create() {
    const std::size_t k = set_number();
    destroy_set(k);
    FcFontSet* s = FcFontSetCreate();
    VX_FUZZ_CHECK(s != nullptr && s->nfont == 0 && s->sfont == 0 && s->fonts == nullptr);
    sets_[k] = s;
  }

  // The set takes over the slot's reference.
  void set_add() {
    FcFontSet* s = sets_[set_number()];
    FcPattern*& p = slot();
    const FcBool ok = FcFontSetAdd(s, p);
    if (s == nullptr) {
      VX_FUZZ_CHECK(ok == FcFalse);
      return;
    }
    VX_FUZZ_CHECK(ok == FcTrue);
    VX_FUZZ_CHECK(s->nfont > 0 && s->fonts[s->nfont - 1] == p);
    VX_FUZZ_CHECK(s->sfont % 32 == 0 && s->sfont >= s->nfont && s->sfont - s->nfont < 32);
    p = nullptr;  // its reference now belongs to the set
  }

  void destroy_set(std::size_t k) {
    FcFontSet*& s = sets_[k];
    if (s == nullptr) return;
    std::vector<FcPattern*> held(s->fonts, s->fonts + s->nfont);
    FcFontSetDestroy(s);
    for (FcPattern* p : held) forget(p);
    s = nullptr;
  }

  // FcPatternBuild must do what FcPatternAdd does with the same groups, up
  // to the closing null name: a failed group (type FcTypeVoid, or a value
  // its adder refuses) gives null, destroys a pattern the build created and
  // leaves a caller's pattern with the groups before it.
  void build() {
    const std::uint8_t b = in_.byte();
    FcPattern*& base_slot = slot();
    FcPattern* base = b % 2 == 0 ? base_slot : nullptr;  // null: the build makes one
    const std::size_t n = in_.byte() % (kMaxGroups + 1);
    Group groups[kMaxGroups];
    for (std::size_t g = 0; g < n; ++g) {
      groups[g].name = name();
      groups[g].value = value_of_type(type());
    }
    FcPattern*& into = slot();  // where a pattern that the build makes goes
    // The expected outcome, through FcPatternAdd on a stand-in.
    FcPattern* model = base != nullptr ? FcPatternDuplicate(base) : FcPatternCreate();
    VX_FUZZ_CHECK(model != nullptr);
    bool ok = true;
    for (std::size_t g = 0; g < n && groups[g].name != nullptr && ok; ++g) {
      ok = type_code(groups[g].value) != FcTypeVoid &&
           FcPatternAdd(model, groups[g].name, groups[g].value, FcTrue) == FcTrue;
    }
    FcPattern* built = call_build(base, groups, n);
    if (!ok) {
      VX_FUZZ_CHECK(built == nullptr);
    } else if (base != nullptr) {
      VX_FUZZ_CHECK(built == base);
    } else {
      VX_FUZZ_CHECK(built != nullptr);
      hold(built);
    }
    const FcPattern* result = base != nullptr ? base : built;
    if (result != nullptr) VX_FUZZ_CHECK(same_except(snapshot(result), snapshot(model), -1));
    FcPatternDestroy(model);
    if (built != nullptr && base == nullptr) put(into, built);
  }

  void default_substitute() {
    FcPattern* p = slot();
    const Snapshot before = snapshot(p);
    FcDefaultSubstitute(p);
    Snapshot expected = before;
    if (p != nullptr) {
      auto fill_int = [&](const char* n, int v) {
        Seen& s = expected[find_property(n)];
        if (s.integer == 0) s.integer = v;
      };
      auto fill_double = [&](const char* n, double v) {
        Seen& s = expected[find_property(n)];
        if (as_double(s) == 0.0) std::memcpy(&s.bits, &v, sizeof v);
      };
      fill_int("weight", 100);
      fill_double("pixelsize", 12.5);
      fill_double("size", 12.0);
    }
    VX_FUZZ_CHECK(same_except(expected, snapshot(p), -1));
  }

  // The entry points with constant answers read none of their arguments;
  // the case-insensitive comparison is an ordering.
  void constants() {
    FcPattern* p = slot();
    const char* n = name();
    auto* junk = reinterpret_cast<FcConfig*>(static_cast<std::uintptr_t>(in_.u64() | 1));
    const Snapshot before = snapshot(p);
    VX_FUZZ_CHECK(FcPatternDel(p, n) == FcTrue);
    VX_FUZZ_CHECK(FcConfigSubstitute(junk, p, static_cast<FcMatchKind>(in_.byte() % 3)) == FcTrue);
    VX_FUZZ_CHECK(same_except(before, snapshot(p), -1));
    VX_FUZZ_CHECK(FcConfigUptoDate(junk) == FcTrue);
    VX_FUZZ_CHECK(FcLangSetHasLang(reinterpret_cast<FcLangSet*>(junk), string_value()) ==
                  FcLangEqual);
    const std::string a = vx::as_text(string_value());
    const std::string b = vx::as_text(string_value());
    const auto* x = reinterpret_cast<const FcChar8*>(a.c_str());
    const auto* y = reinterpret_cast<const FcChar8*>(b.c_str());
    VX_FUZZ_CHECK(sign(FcStrCmpIgnoreCase(x, y)) == expected_compare(a, b));
    VX_FUZZ_CHECK(sign(FcStrCmpIgnoreCase(y, x)) == -expected_compare(a, b));
    FcObjectSet* os = FcObjectSetBuild(n, name(), static_cast<const char*>(nullptr));
    VX_FUZZ_CHECK(os != nullptr && os->nobject == 0 && os->sobject == 0 && os->objects == nullptr);
    FcObjectSetDestroy(os);
  }

  // A result pattern describes a catalogue entry.
  static void check_result(const FcPattern* p) {
    const Snapshot s = snapshot(p);
    VX_FUZZ_CHECK(has_entry(s) && s[find_property("family")].result == FcResultMatch);
  }

  // Listing: patterns of catalogue entries; one of them joins the slots.
  void list() {
    FcPattern* p = slot();
    FcPattern*& dst = slot();
    const std::uint8_t pick = in_.byte();
    FcFontSet* s = FcFontList(reinterpret_cast<FcConfig*>(&g_faces[0]), p, nullptr);
    VX_FUZZ_CHECK(s != nullptr && s->nfont >= 0 && s->nfont <= catalogue().faces);
    if (p == nullptr) VX_FUZZ_CHECK(s->nfont == 0);
    for (int i = 0; i < s->nfont; ++i) check_result(s->fonts[i]);
    if (s->nfont > 0) {
      FcPattern* chosen = s->fonts[pick % s->nfont];
      FcPatternReference(chosen);
      hold(chosen);
      put(dst, chosen);
    }
    FcFontSetDestroy(s);
    FcFontSet* all = FcConfigGetFonts(nullptr, FcSetSystem);
    VX_FUZZ_CHECK(all != nullptr && all->nfont == catalogue().faces);
    FcFontSetDestroy(all);
    VX_FUZZ_CHECK(FcConfigGetFonts(nullptr, static_cast<FcSetName>(1 + pick % 3)) == nullptr);
  }

  // Best match and the one-element sort; the match joins the slots.
  void match() {
    FcPattern* p = slot();
    FcPattern*& dst = slot();
    FcResult r = FcResultOutOfMemory;
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    if (p == nullptr) {
      // Nothing is attempted: no result code either.
      VX_FUZZ_CHECK(m == nullptr && r == FcResultOutOfMemory);
    } else {
      VX_FUZZ_CHECK(r == FcResultMatch || r == FcResultNoMatch);
      VX_FUZZ_CHECK((m != nullptr) == (r == FcResultMatch));
    }
    if (m != nullptr) check_result(m);
    r = FcResultOutOfMemory;
    FcFontSet* s = FcFontSort(nullptr, p, FcTrue, nullptr, &r);
    VX_FUZZ_CHECK(s != nullptr && s->nfont >= 0 && s->nfont <= 1);
    VX_FUZZ_CHECK(r == FcResultMatch || r == FcResultNoMatch);
    if (p != nullptr) VX_FUZZ_CHECK((s->nfont == 1) == (r == FcResultMatch));
    if (s->nfont == 1) check_result(s->fonts[0]);
    FcFontSetDestroy(s);
    if (m != nullptr) {
      hold(m);
      put(dst, m);  // last: dst may hold p's only reference
    }
  }

  Reader& in_;
  std::array<FcPattern*, kSlots> slots_{};
  std::array<FcFontSet*, kSets> sets_{};
  std::unordered_map<FcPattern*, int> refs_;  // references the program and its sets hold
  std::deque<std::string> texts_;             // stable addresses: values and names point into them
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (start_library(), true);
  (void)started;
  Reader in(data, size);
  {
    Program program(in);
    program.run();
  }
  restore_indices();
  return 0;
}
