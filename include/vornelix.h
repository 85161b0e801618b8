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

#ifdef __cplusplus
#define VX_NOTHROW noexcept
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

typedef enum FcMatchKind {
  FcMatchPattern = 0,
  FcMatchFont = 1,
  FcMatchScan = 2
} FcMatchKind;

/* Opaque records. Only pointers to them are ever handled by applications. */
typedef struct FcPattern FcPattern;
typedef struct FcConfig FcConfig;
typedef struct FcCharSet FcCharSet;
typedef struct FcLangSet FcLangSet;
typedef struct FcBlanks FcBlanks;

typedef struct FcMatrix {
  double xx, xy, yx, yy;
} FcMatrix;

typedef struct FcValue {
  FcType type;
  union {
    const FcChar8 *s;
    int i;
    FcBool b;
    double d;
    const FcMatrix *m;
    const FcCharSet *c;
    void *f;
    const FcLangSet *l;
  } u;
} FcValue;

/* A list of patterns. The set owns one reference of each of its first
   nfont patterns; sfont is the capacity of fonts, a multiple of 32. */
typedef struct FcFontSet {
  int nfont;
  int sfont;
  FcPattern **fonts;
} FcFontSet;

/* Accepted where the API names properties; always empty here. */
typedef struct FcObjectSet {
  int nobject;
  int sobject;
  const char **objects;
} FcObjectSet;

/* Property names. */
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

/* Weight and slant scales. */
#define FC_WEIGHT_THIN 0
#define FC_WEIGHT_EXTRALIGHT 40
#define FC_WEIGHT_LIGHT 50
#define FC_WEIGHT_BOOK 75
#define FC_WEIGHT_REGULAR 80
#define FC_WEIGHT_NORMAL 80
#define FC_WEIGHT_MEDIUM 100
#define FC_WEIGHT_DEMIBOLD 180
#define FC_WEIGHT_SEMIBOLD 180
#define FC_WEIGHT_BOLD 200
#define FC_WEIGHT_EXTRABOLD 205
#define FC_WEIGHT_BLACK 210
#define FC_WEIGHT_HEAVY 210
#define FC_SLANT_ROMAN 0
#define FC_SLANT_ITALIC 100
#define FC_SLANT_OBLIQUE 110

/* ---- Catalogue lifecycle ------------------------------------------------ */

/* Builds the catalogue of the faces listed in the installed-font list.
   FcFalse when FreeType cannot start or memory is short. Patterns obtained
   earlier stay readable until FcFini. */
VX_API FcBool FcInit(void) VX_NOTHROW;
/* Releases the catalogue and FreeType. Patterns returned by the queries
   must not be read after it. Harmless when nothing is built. */
VX_API void FcFini(void) VX_NOTHROW;
/* FcFini, then FcInit; returns FcInit's result. */
VX_API FcBool FcInitReinitialize(void) VX_NOTHROW;
/* Rebuilds when the last scan is more than 30 seconds old, else FcTrue. */
VX_API FcBool FcInitBringUptoDate(void) VX_NOTHROW;

/* ---- Patterns ----------------------------------------------------------- */

/* New pattern holding the defaults and one reference; null when memory is
   short. Caller owns; release with FcPatternDestroy. */
VX_API FcPattern *FcPatternCreate(void) VX_NOTHROW;
/* Drops one reference; the last one frees the pattern. Null is ignored. */
VX_API void FcPatternDestroy(FcPattern *p) VX_NOTHROW;
/* Adds one reference. Null is ignored. */
VX_API void FcPatternReference(FcPattern *p) VX_NOTHROW;
/* New pattern equal to p, with its own copies of the strings and one
   reference; null for a null p or when memory is short. Caller owns. */
VX_API FcPattern *FcPatternDuplicate(const FcPattern *p) VX_NOTHROW;
/* FcTrue when both are the same pointer or every property compares equal. */
VX_API FcBool FcPatternEqual(const FcPattern *pa, const FcPattern *pb) VX_NOTHROW;

/* Getters: FcResultMatch and *dest written, FcResultNoId for an id other
   than 0, else FcResultNoMatch. Strings are borrowed from the pattern or
   the catalogue. */
VX_API FcResult FcPatternGetInteger(const FcPattern *p, const char *object, int id,
                                    int *i) VX_NOTHROW;
VX_API FcResult FcPatternGetDouble(const FcPattern *p, const char *object, int id,
                                   double *d) VX_NOTHROW;
VX_API FcResult FcPatternGetString(const FcPattern *p, const char *object, int id,
                                   FcChar8 **s) VX_NOTHROW;
VX_API FcResult FcPatternGetBool(const FcPattern *p, const char *object, int id,
                                 FcBool *b) VX_NOTHROW;
VX_API FcResult FcPatternGetFTFace(const FcPattern *p, const char *object, int id,
                                   FT_Face *f) VX_NOTHROW;
/* Answers "antialias" with FcTypeBool FcTrue whatever the pattern holds. */
VX_API FcResult FcPatternGet(const FcPattern *p, const char *object, int id,
                             FcValue *v) VX_NOTHROW;

/* Adders: FcTrue when stored, FcFalse for a null pattern or a name the
   adder does not know. Strings are copied. */
VX_API FcBool FcPatternAddInteger(FcPattern *p, const char *object, int i) VX_NOTHROW;
VX_API FcBool FcPatternAddDouble(FcPattern *p, const char *object, double d) VX_NOTHROW;
VX_API FcBool FcPatternAddString(FcPattern *p, const char *object,
                                 const FcChar8 *s) VX_NOTHROW;
VX_API FcBool FcPatternAddBool(FcPattern *p, const char *object, FcBool b) VX_NOTHROW;
/* Stores the pointer only; the face stays the caller's. */
VX_API FcBool FcPatternAddFTFace(FcPattern *p, const char *object,
                                 const FT_Face f) VX_NOTHROW;
/* Pass the value on to the typed adder for its type; append is ignored. */
VX_API FcBool FcPatternAdd(FcPattern *p, const char *object, FcValue value,
                           FcBool append) VX_NOTHROW;
VX_API FcBool FcPatternAddWeak(FcPattern *p, const char *object, FcValue value,
                               FcBool append) VX_NOTHROW;
/* Adds (name, FcType, value) groups closed by a null name; creates the
   pattern when p is null and starts the library when it is not yet
   initialised. Null on failure (a pattern it created is destroyed). */
VX_API FcPattern *FcPatternBuild(FcPattern *p, ...) VX_NOTHROW;
/* Constant FcTrue; nothing is removed. */
VX_API FcBool FcPatternDel(FcPattern *p, const char *object) VX_NOTHROW;

/* ---- Sets --------------------------------------------------------------- */

/* New empty font set, or null. Caller owns; release with FcFontSetDestroy. */
VX_API FcFontSet *FcFontSetCreate(void) VX_NOTHROW;
/* Drops one reference of each pattern held, then frees the set. */
VX_API void FcFontSetDestroy(FcFontSet *s) VX_NOTHROW;
/* Appends font, taking over the caller's reference; FcFalse when the array
   cannot grow (the caller keeps its reference then) or s is null. */
VX_API FcBool FcFontSetAdd(FcFontSet *s, FcPattern *font) VX_NOTHROW;
/* New empty object set whatever names are given (closed by null). */
VX_API FcObjectSet *FcObjectSetBuild(const char *first, ...) VX_NOTHROW;
VX_API void FcObjectSetDestroy(FcObjectSet *os) VX_NOTHROW;

/* ---- Selection ---------------------------------------------------------- */

/* Fills an unset weight (100), pixel size (12.5) and size (12.0). */
VX_API void FcDefaultSubstitute(FcPattern *pattern) VX_NOTHROW;
/* New pattern for the best installed face, or null; *result, when given,
   receives FcResultMatch or FcResultNoMatch. Caller owns the pattern. */
VX_API FcPattern *FcFontMatch(FcConfig *config, FcPattern *p,
                              FcResult *result) VX_NOTHROW;
/* New set of the faces whose family contains p's family (every face when p
   has none). Caller owns; release with FcFontSetDestroy. */
VX_API FcFontSet *FcFontList(FcConfig *config, FcPattern *p,
                             FcObjectSet *os) VX_NOTHROW;
/* New set of at most one pattern: the best match, else the best match for a
   serif fallback family. result must not be null. */
VX_API FcFontSet *FcFontSort(FcConfig *config, FcPattern *p, FcBool trim,
                             FcCharSet **csp, FcResult *result) VX_NOTHROW;
/* For FcSetSystem a new set of every installed face; else null. */
VX_API FcFontSet *FcConfigGetFonts(FcConfig *config, FcSetName set) VX_NOTHROW;

/* ---- FreeType queries --------------------------------------------------- */

/* Describes face id of file as a new pattern; *count receives the file's
   face count, 0 (and null returned) when the face cannot be opened. */
VX_API FcPattern *FcFreeTypeQuery(const FcChar8 *file, unsigned int id,
                                  FcBlanks *blanks, int *count) VX_NOTHROW;
/* New pattern with the face's family and style names and the defaults. */
VX_API FcPattern *FcFreeTypeQueryFace(const FT_Face face, const FcChar8 *file,
                                      unsigned int id, FcBlanks *blanks) VX_NOTHROW;
/* Glyph index of ucs4 in the face's selected character map; 0 for none. */
VX_API FT_UInt FcFreeTypeCharIndex(FT_Face face, FcChar32 ucs4) VX_NOTHROW;

/* ---- Constants and helpers ---------------------------------------------- */

VX_API FcBool FcConfigSubstitute(FcConfig *config, FcPattern *p,
                                 FcMatchKind kind) VX_NOTHROW;
VX_API FcBool FcConfigUptoDate(FcConfig *config) VX_NOTHROW;
VX_API FcLangResult FcLangSetHasLang(const FcLangSet *ls,
                                     const FcChar8 *lang) VX_NOTHROW;
/* Case-insensitive comparison: negative, 0 or positive. */
VX_API int FcStrCmpIgnoreCase(const FcChar8 *s1, const FcChar8 *s2) VX_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif /* VORNELIX_H */
