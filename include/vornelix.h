/*
 * vornelix.h: the font-selection C API of libvornelix.
 *
 * Build a pattern that describes the font you want, let the library fill the
 * defaults, and ask for the best installed face, a one-element fallback set,
 * or a list of faces; each answer names a font file and a face index.
 *
 * Everything an entry point creates belongs to the caller and is released
 * with the matching destroy call. Strings given to adders are copied; strings
 * handed out by getters are borrowed. Failures are results (null, FcFalse or
 * an FcResult code); the library writes no messages. All state is per
 * process and unguarded: serialise calls from several threads yourself.
 *
 * The header compiles as C from C89 and as C++ from C++98. FreeType's
 * headers, which it includes, are best given as system headers (-isystem):
 * they are not clean under every strict warning set themselves.
 */
#ifndef VORNELIX_H
#define VORNELIX_H

#include <ft2build.h>
#include FT_FREETYPE_H

#if defined(__GNUC__)
#define VX_API __attribute__((visibility("default")))
#else
#define VX_API
#endif

/* No entry point throws: noexcept from C++11 on, throw() before it, nothing
   in C. */
#ifdef __cplusplus
#if __cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L)
#define VX_NOTHROW noexcept
#else
#define VX_NOTHROW throw()
#endif
#else
#define VX_NOTHROW
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char FcChar8;
typedef unsigned short FcChar16;
typedef unsigned int FcChar32;
typedef int FcBool;

#define FcTrue 1
#define FcFalse 0

typedef enum FcType {
  FcTypeVoid = 0,
  FcTypeInteger = 1,
  FcTypeDouble = 2,
  FcTypeString = 3,
  FcTypeBool = 4,
  FcTypeMatrix = 5,
  FcTypeCharSet = 6,
  FcTypeFTFace = 7,
  FcTypeLangSet = 8
} FcType;

typedef enum FcResult {
  FcResultMatch = 0,
  FcResultNoMatch = 1,
  FcResultTypeMismatch = 2,
  FcResultNoId = 3,
  FcResultOutOfMemory = 4
} FcResult;

typedef enum FcSetName { FcSetSystem = 0, FcSetApplication = 1 } FcSetName;

typedef enum FcLangResult {
  FcLangEqual = 0,
  FcLangDifferentCountry = 1,
  FcLangDifferentLang = 2
} FcLangResult;

typedef enum FcMatchKind { FcMatchPattern = 0, FcMatchFont = 1, FcMatchScan = 2 } FcMatchKind;

/* Opaque records. Only pointers to them are ever handled by applications;
   the library never reads an FcConfig, FcCharSet, FcLangSet or FcBlanks, so
   null is the usual argument for them. */
typedef struct FcPattern FcPattern;
typedef struct FcConfig FcConfig;
typedef struct FcCharSet FcCharSet;
typedef struct FcLangSet FcLangSet;
typedef struct FcBlanks FcBlanks;

typedef struct FcMatrix {
  double xx, xy, yx, yy;
} FcMatrix;

/* A typed value: the member of u that type names is the one in use. */
typedef struct FcValue {
  FcType type;
  union {
    const FcChar8* s;
    int i;
    FcBool b;
    double d;
    const FcMatrix* m;
    const FcCharSet* c;
    void* f;
    const FcLangSet* l;
  } u;
} FcValue;

/* A list of patterns. The set owns one reference of each of its first
   nfont patterns; sfont is the capacity of fonts, a multiple of 32. */
typedef struct FcFontSet {
  int nfont;
  int sfont;
  FcPattern** fonts;
} FcFontSet;

/* Accepted where the API names properties; always empty here. */
typedef struct FcObjectSet {
  int nobject;
  int sobject;
  const char** objects;
} FcObjectSet;

/* Property names. Names are matched exactly, case included. */
#define FC_FAMILY "family"
#define FC_STYLE "style"
#define FC_SLANT "slant"
#define FC_WEIGHT "weight"
#define FC_SIZE "size"
#define FC_PIXEL_SIZE "pixelsize"
#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_LANG "lang"
#define FC_OUTLINE "outline"
#define FC_ANTIALIAS "antialias"
#define FC_HINTING "hinting"
#define FC_HINT_STYLE "hintstyle"
#define FC_RGBA "rgba"
#define FC_EMBOLDEN "embolden"
#define FC_VERTICAL_LAYOUT "verticallayout"
#define FC_AUTOHINT "autohint"
#define FC_EMBEDDED_BITMAP "embeddedbitmap"
#define FC_FT_FACE "ftface"

/* Published property names that this library refuses. They are declared so
   that programs naming them compile: every typed adder returns FcFalse for
   them, every getter FcResultNoMatch, and FcPatternBuild null for a group
   that names one with an integer, double, string, boolean or face value. */
#define FC_WIDTH "width"
#define FC_DPI "dpi"
#define FC_SCALABLE "scalable"
#define FC_FULLNAME "fullname"
#define FC_POSTSCRIPT_NAME "postscriptname"
#define FC_SPACING "spacing"
#define FC_FONTFORMAT "fontformat"
#define FC_CHARSET "charset"
#define FC_COLOR "color"

/* Weight and slant scales. Selection reads a weight of 74 or less as light
   and one of 101 or more as bold. */
#define FC_WEIGHT_THIN 0
#define FC_WEIGHT_EXTRALIGHT 40
#define FC_WEIGHT_ULTRALIGHT 40
#define FC_WEIGHT_LIGHT 50
#define FC_WEIGHT_BOOK 75
#define FC_WEIGHT_REGULAR 80
#define FC_WEIGHT_NORMAL 80
#define FC_WEIGHT_MEDIUM 100
#define FC_WEIGHT_DEMIBOLD 180
#define FC_WEIGHT_SEMIBOLD 180
#define FC_WEIGHT_BOLD 200
#define FC_WEIGHT_EXTRABOLD 205
#define FC_WEIGHT_ULTRABOLD 205
#define FC_WEIGHT_BLACK 210
#define FC_WEIGHT_HEAVY 210
#define FC_WEIGHT_EXTRABLACK 215
#define FC_SLANT_ROMAN 0
#define FC_SLANT_ITALIC 100
#define FC_SLANT_OBLIQUE 110

/* Values of the refused FC_WIDTH, declared for programs that name them. */
#define FC_WIDTH_ULTRACONDENSED 50
#define FC_WIDTH_EXTRACONDENSED 63
#define FC_WIDTH_CONDENSED 75
#define FC_WIDTH_SEMICONDENSED 87
#define FC_WIDTH_NORMAL 100
#define FC_WIDTH_SEMIEXPANDED 113
#define FC_WIDTH_EXPANDED 125
#define FC_WIDTH_EXTRAEXPANDED 150
#define FC_WIDTH_ULTRAEXPANDED 200

/* Values of the refused FC_SPACING, declared for programs that name them. */
#define FC_PROPORTIONAL 0
#define FC_DUAL 90
#define FC_MONO 100
#define FC_CHARCELL 110

/* Values of FC_HINT_STYLE: stored and read back as given; selection does
   not read them. */
#define FC_HINT_NONE 0
#define FC_HINT_SLIGHT 1
#define FC_HINT_MEDIUM 2
#define FC_HINT_FULL 3

/* ---- Catalogue lifecycle ------------------------------------------------ */

/* Builds the catalogue of the faces listed in the installed-font list.
   FcFalse when FreeType cannot start or memory is short. Called again, it
   builds anew; patterns obtained from earlier builds stay readable until
   FcFini. */
VX_API FcBool FcInit(void) VX_NOTHROW;
/* Releases the catalogue of every build and FreeType. Patterns returned by
   the queries must not be read after it. Harmless when nothing is built. */
VX_API void FcFini(void) VX_NOTHROW;
/* FcFini, then FcInit; returns FcInit's result. Patterns returned by the
   queries must not be read after it. */
VX_API FcBool FcInitReinitialize(void) VX_NOTHROW;
/* FcInitReinitialize when the last complete build is more than 30 seconds
   old (or there was none), with its result; else FcTrue at once. */
VX_API FcBool FcInitBringUptoDate(void) VX_NOTHROW;

/* ---- Patterns ----------------------------------------------------------- */

/* New pattern with one reference: no family, style or language, every
   number 0, hinting, antialias, embeddedbitmap and outline FcTrue, the other
   flags FcFalse. Null when memory is short. Caller owns; release with
   FcPatternDestroy. */
VX_API FcPattern* FcPatternCreate(void) VX_NOTHROW;
/* Drops one reference; the last one frees the pattern. Null is ignored. */
VX_API void FcPatternDestroy(FcPattern* p) VX_NOTHROW;
/* Adds one reference. Null is ignored. */
VX_API void FcPatternReference(FcPattern* p) VX_NOTHROW;
/* New pattern equal to p, with its own copies of the strings and one
   reference; it shares p's face pointer and catalogue face ("file",
   "index"). Null for a null p or when memory is short. Caller owns. */
VX_API FcPattern* FcPatternDuplicate(const FcPattern* p) VX_NOTHROW;
/* FcTrue when both are the same pointer (two nulls included), or when
   family and style are equal ignoring case and every number and flag is
   equal; the language, the face and the catalogue face are not compared.
   FcFalse when only one is null. */
VX_API FcBool FcPatternEqual(const FcPattern* pa, const FcPattern* pb) VX_NOTHROW;

/* Getters: FcResultMatch with *dest written; else, in this order,
   FcResultNoMatch for a null pattern, FcResultNoId for an id other than 0,
   FcResultNoMatch for a null dest, a name the getter does not know or an
   absent value. "lang" is never answered; "file" and "index" only by
   patterns of catalogue faces (from FcFontMatch, FcFontSort, FcFontList and
   FcConfigGetFonts), whose face also answers "family" and "style" when the
   pattern holds none. Strings are borrowed: from the pattern until it is
   destroyed or the property replaced, from the catalogue until FcFini. */
VX_API FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int id,
                                    int* i) VX_NOTHROW;
VX_API FcResult FcPatternGetDouble(const FcPattern* p, const char* object, int id,
                                   double* d) VX_NOTHROW;
VX_API FcResult FcPatternGetString(const FcPattern* p, const char* object, int id,
                                   FcChar8** s) VX_NOTHROW;
VX_API FcResult FcPatternGetBool(const FcPattern* p, const char* object, int id,
                                 FcBool* b) VX_NOTHROW;
VX_API FcResult FcPatternGetFTFace(const FcPattern* p, const char* object, int id,
                                   FT_Face* f) VX_NOTHROW;
/* Answers "antialias" with FcTypeBool FcTrue whatever the pattern holds,
   without reading p (which may be null); FcResultNoMatch for a null v
   first, then FcResultNoId for an id other than 0, FcResultNoMatch for
   every other name. */
VX_API FcResult FcPatternGet(const FcPattern* p, const char* object, int id, FcValue* v) VX_NOTHROW;

/* Adders: FcTrue when stored, FcFalse for a null pattern or a name the
   adder does not know. Strings are copied; a null string is FcFalse, and a
   copy that memory cannot hold leaves the property absent with FcTrue.
   "index" is stored in the catalogue face that the pattern shares with
   every pattern of that face; FcFalse for a pattern that has none. */
VX_API FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i) VX_NOTHROW;
VX_API FcBool FcPatternAddDouble(FcPattern* p, const char* object, double d) VX_NOTHROW;
VX_API FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s) VX_NOTHROW;
VX_API FcBool FcPatternAddBool(FcPattern* p, const char* object, FcBool b) VX_NOTHROW;
/* Stores the pointer only; the face stays the caller's. */
VX_API FcBool FcPatternAddFTFace(FcPattern* p, const char* object, const FT_Face f) VX_NOTHROW;
/* Passes an integer, double, string, boolean or face value on to the typed
   adder and returns its result; a value of any other type is ignored with
   FcTrue, without reading p or object. append is ignored; FcPatternAddWeak
   does the same. */
VX_API FcBool FcPatternAdd(FcPattern* p, const char* object, FcValue value,
                           FcBool append) VX_NOTHROW;
VX_API FcBool FcPatternAddWeak(FcPattern* p, const char* object, FcValue value,
                               FcBool append) VX_NOTHROW;
/* Adds (name, FcType, value) groups closed by a null name, each through
   FcPatternAdd; creates the pattern when p is null, and starts the library
   first when it is not initialised. A type code outside 0 to 8 takes no
   value. Null when a group has FcTypeVoid or its adder refuses it, or
   creation fails: a pattern the call created is destroyed, the caller's
   keeps the groups added before. */
VX_API FcPattern* FcPatternBuild(FcPattern* p, ...) VX_NOTHROW;
/* Constant FcTrue; nothing is removed. */
VX_API FcBool FcPatternDel(FcPattern* p, const char* object) VX_NOTHROW;

/* ---- Sets --------------------------------------------------------------- */

/* New empty font set, or null. Caller owns; release with FcFontSetDestroy. */
VX_API FcFontSet* FcFontSetCreate(void) VX_NOTHROW;
/* Drops one reference of each pattern held, then frees the set. Null is
   ignored. */
VX_API void FcFontSetDestroy(FcFontSet* s) VX_NOTHROW;
/* Appends font, taking over the caller's reference; FcFalse when the array
   cannot grow (the caller keeps its reference then) or s is null. */
VX_API FcBool FcFontSetAdd(FcFontSet* s, FcPattern* font) VX_NOTHROW;
/* New empty object set whatever names are given (closed by null); null when
   memory is short. Caller owns; release with FcObjectSetDestroy. */
VX_API FcObjectSet* FcObjectSetBuild(const char* first, ...) VX_NOTHROW;
/* Frees the object set. Null is ignored. */
VX_API void FcObjectSetDestroy(FcObjectSet* os) VX_NOTHROW;

/* ---- Selection ---------------------------------------------------------- */

/* Fills an unset (zero) weight with 100, pixel size with 12.5 and size with
   12.0. Null is ignored. */
VX_API void FcDefaultSubstitute(FcPattern* pattern) VX_NOTHROW;
/* New pattern for the best installed face, or null; result may be null,
   else *result receives FcResultMatch or FcResultNoMatch (also when memory
   is short). A null p gives null and leaves *result alone. Caller owns the
   pattern. config is not read. */
VX_API FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result) VX_NOTHROW;
/* New set of the faces whose family contains p's family ignoring case, in
   catalogue order (every face when p has none; for a generic family such as
   "sans", the first face of its stand-in family closes the list); an empty
   set for a null p; null when memory is short. Caller owns; release with
   FcFontSetDestroy. config and os are not read. */
VX_API FcFontSet* FcFontList(FcConfig* config, FcPattern* p, FcObjectSet* os) VX_NOTHROW;
/* New set of at most one pattern: the best match, else the best match for a
   serif fallback family; empty when neither matches. result may be null,
   else *result receives FcResultMatch or FcResultNoMatch (an empty set with
   FcResultMatch for a null p). Null with FcResultNoMatch when memory is
   short. trim is ignored and *csp is not written. Caller owns; release with
   FcFontSetDestroy. */
VX_API FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet** csp,
                             FcResult* result) VX_NOTHROW;
/* For FcSetSystem a new set of every installed face (caller owns; release
   with FcFontSetDestroy); null for any other set or when memory is short. */
VX_API FcFontSet* FcConfigGetFonts(FcConfig* config, FcSetName set) VX_NOTHROW;

/* ---- FreeType queries --------------------------------------------------- */

/* Describes face id of file as a new pattern (as FcFreeTypeQueryFace does)
   and stores the file's face count in *count when count is not null. Null
   with a count of 0 when the library is not initialised or the face cannot
   be opened; null when memory is short. Caller owns. */
VX_API FcPattern* FcFreeTypeQuery(const FcChar8* file, unsigned int id, FcBlanks* blanks,
                                  int* count) VX_NOTHROW;
/* New pattern with the face's family and style names and the values of
   FcDefaultSubstitute; it has no "file" or "index". Null for a null face or
   when memory is short. file and id are not read; the face stays the
   caller's. Caller owns the pattern. */
VX_API FcPattern* FcFreeTypeQueryFace(const FT_Face face, const FcChar8* file, unsigned int id,
                                      FcBlanks* blanks) VX_NOTHROW;
/* Glyph index of ucs4 in the face's selected character map; 0 for none or
   for a null face. */
VX_API FT_UInt FcFreeTypeCharIndex(FT_Face face, FcChar32 ucs4) VX_NOTHROW;

/* ---- Constants and helpers ---------------------------------------------- */

/* Constant FcTrue; the pattern is not changed. */
VX_API FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind) VX_NOTHROW;
/* Constant FcTrue. */
VX_API FcBool FcConfigUptoDate(FcConfig* config) VX_NOTHROW;
/* Constant FcLangEqual. */
VX_API FcLangResult FcLangSetHasLang(const FcLangSet* ls, const FcChar8* lang) VX_NOTHROW;
/* Case-insensitive comparison: negative, 0 or positive. A null string sorts
   before every string; two nulls compare equal. */
VX_API int FcStrCmpIgnoreCase(const FcChar8* s1, const FcChar8* s2) VX_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif /* VORNELIX_H */
