// Font bytes: the input is a font file, opened from memory on a FreeType
// object made as the catalogue makes its own (only the formats that the
// catalogue serves).
//
// For each of the file's first faces, under each preferred language and
// none: the family-name choice over the name table, into the catalogue's
// 128-byte field and into a short one; then FcFreeTypeQueryFace and the
// character lookup. Checked: a chosen name is terminated inside its field,
// is whole UTF-8 (never cut inside a character), and the short field holds a
// prefix of the long one; no choice leaves the field untouched; the query
// pattern carries FreeType's names and the defaults, names no file, and
// stays independent of a second query of the same face. The face's family
// names in every language are each terminated whole UTF-8, and hold the
// chosen one.
#include "fuzz_support.hpp"

#include "vornelix.h"

#include "catalogue/family_name.hpp"
#include "catalogue/freetype.hpp"
#include "catalogue/other_names.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

namespace cat = vx::catalogue;

constexpr FT_Long kMaxFaces = 4;
constexpr const char* kLanguages[] = {"C", "ja_JP.SJIS", "ko_KR.eucKR", "zh_CN", "zh_TW.Big5"};
constexpr std::uint16_t kFamilyNameId = 1;
constexpr int kFieldSize = 128;  // the FontEntry family field
constexpr int kShortField = 8;
constexpr unsigned char kUntouched = 0x5a;

// Whole UTF-8 sequences only (shortest forms, no surrogates, at most U+10FFFF).
bool whole_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = 0;  // continuation bytes
    std::uint32_t cp = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      n = 1, cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 2, cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= n) return false;  // cut inside the character
    for (std::size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xc0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3f);
    }
    const std::uint32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n + 1;
  }
  return true;
}

// The family name chosen into a field of `size` bytes; null when none was.
// The field must be left as it was when no name is chosen.
const char* choose_family(FT_Face face, char* field, int size) {
  std::memset(field, kUntouched, static_cast<std::size_t>(size));
  if (cat::face_family_name(face, kFamilyNameId, field, size) == 0) {
    for (int i = 0; i < size; ++i)
      VX_FUZZ_CHECK(static_cast<unsigned char>(field[i]) == kUntouched);
    return nullptr;
  }
  VX_FUZZ_CHECK(std::memchr(field, '\0', static_cast<std::size_t>(size)) != nullptr);
  VX_FUZZ_CHECK(whole_utf8(field));
  return field;
}

void check_family_names(FT_Face face) {
  for (const char* lang : kLanguages) {
    ::setenv("LANG", lang, 1);
    char field[kFieldSize];
    char small[kShortField];
    const char* name = choose_family(face, field, kFieldSize);
    const char* cut = choose_family(face, small, kShortField);
    if (name != nullptr && name[0] != '\0') {
      // The chosen name is one of the face's family names, unless the room
      // of the names ran out before it.
      char names[cat::kFaceNamesRoom];
      const std::size_t size = cat::face_other_names(face, nullptr, names, sizeof names);
      bool found = false;
      for (std::size_t at = 0; at < size; at += std::strlen(names + at) + 1) {
        VX_FUZZ_CHECK(names[at] != '\0' && std::memchr(names + at, '\0', size - at) != nullptr);
        VX_FUZZ_CHECK(std::strlen(names + at) < std::size_t{kFieldSize} && whole_utf8(names + at));
        found = found || vx::equal_ignore_case(names + at, name);
      }
      VX_FUZZ_CHECK(size <= sizeof names && (size == 0 || names[size - 1] == '\0'));
      VX_FUZZ_CHECK(found || size + std::size_t{kFieldSize} > sizeof names);
    }
    // The same record converts the same way; only the room differs.
    VX_FUZZ_CHECK((name == nullptr) == (cut == nullptr));
    if (name != nullptr) {
      const std::size_t n = std::strlen(cut);
      VX_FUZZ_CHECK(std::strncmp(name, cut, n) == 0);
      if (std::strlen(name) < kShortField) VX_FUZZ_CHECK(std::strcmp(name, cut) == 0);
    }
  }
  ::setenv("LANG", "C", 1);
}

// The string property n of p: FreeType's name, or absent when it has none.
void check_name(const FcPattern* p, const char* n, const char* expected) {
  FcChar8* s = nullptr;
  const FcResult r = FcPatternGetString(p, n, 0, &s);
  if (expected == nullptr) {
    VX_FUZZ_CHECK(r == FcResultNoMatch);
  } else {
    VX_FUZZ_CHECK(r == FcResultMatch && std::strcmp(vx::as_text(s), expected) == 0);
    VX_FUZZ_CHECK(vx::as_text(s) != expected);  // a copy of its own
  }
}

void check_query(FT_Face face, int id) {
  FcPattern* p = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>("ignored"),
                                     static_cast<unsigned int>(id), nullptr);
  VX_FUZZ_CHECK(p != nullptr);
  FcPattern* again = FcFreeTypeQueryFace(face, nullptr, 0, nullptr);
  VX_FUZZ_CHECK(again != nullptr && again != p && FcPatternEqual(p, again) == FcTrue);
  FcPatternDestroy(again);
  check_name(p, FC_FAMILY, face->family_name);
  check_name(p, FC_STYLE, face->style_name);
  int i = 0;
  double d = 0;
  FcChar8* s = nullptr;
  VX_FUZZ_CHECK(FcPatternGetInteger(p, FC_WEIGHT, 0, &i) == FcResultMatch && i == 100);
  VX_FUZZ_CHECK(FcPatternGetDouble(p, FC_PIXEL_SIZE, 0, &d) == FcResultMatch && d == 12.5);
  VX_FUZZ_CHECK(FcPatternGetDouble(p, FC_SIZE, 0, &d) == FcResultMatch && d == 12.0);
  VX_FUZZ_CHECK(FcPatternGetString(p, FC_FILE, 0, &s) == FcResultNoMatch);
  VX_FUZZ_CHECK(FcPatternGetInteger(p, FC_INDEX, 0, &i) == FcResultNoMatch);
  FT_Face f = nullptr;
  VX_FUZZ_CHECK(FcPatternGetFTFace(p, FC_FT_FACE, 0, &f) == FcResultNoMatch);
  FcPatternDestroy(p);

  for (const FcChar32 c : {0x41u, 0x20u, 0x3042u, 0x10ffffu})
    VX_FUZZ_CHECK(FcFreeTypeCharIndex(face, c) == FT_Get_Char_Index(face, c));
}

FT_Library library() {
  static const cat::LibraryPtr lib = [] {
    vx::fuzz::isolate_environment();
    cat::LibraryPtr l = cat::make_library();
    VX_FUZZ_CHECK(l != nullptr);
    return l;
  }();
  return lib.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FT_Library lib = library();
  const auto length = static_cast<FT_Long>(size);
  FT_Face raw = nullptr;
  if (FT_New_Memory_Face(lib, data, length, -1, &raw) != 0) return 0;
  const FT_Long faces = cat::FacePtr(raw)->num_faces;
  for (FT_Long i = 0; i < faces && i < kMaxFaces; ++i) {
    raw = nullptr;
    if (FT_New_Memory_Face(lib, data, length, i, &raw) != 0) continue;
    const cat::FacePtr face(raw);
    check_family_names(face.get());
    check_query(face.get(), static_cast<int>(i));
  }
  return 0;
}
