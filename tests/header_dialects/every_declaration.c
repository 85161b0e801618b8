/* One translation unit that names every declaration of the public header,
   written in the common subset of C89 and C++98 so that the same file is
   compiled as every C and C++ dialect the header promises. It is built and
   linked, never run: the calls only have to be well-formed. */
#include "vornelix.h"

#include <stddef.h>

/* Every macro of the header, so that a missing or misspelt one fails. */
static const char* const property_names[] = {
    FC_FAMILY,          FC_STYLE,    FC_SLANT,           FC_WEIGHT, FC_SIZE,
    FC_PIXEL_SIZE,      FC_FILE,     FC_INDEX,           FC_LANG,   FC_OUTLINE,
    FC_ANTIALIAS,       FC_HINTING,  FC_HINT_STYLE,      FC_RGBA,   FC_EMBOLDEN,
    FC_VERTICAL_LAYOUT, FC_AUTOHINT, FC_EMBEDDED_BITMAP, FC_FT_FACE};
/* Kept apart from the names above. Its length of nine is repeated as a modulus in main, so the two
   change together. */
static const char* const refused_names[] = {
    FC_WIDTH,   FC_DPI,        FC_SCALABLE, FC_FULLNAME, FC_POSTSCRIPT_NAME,
    FC_SPACING, FC_FONTFORMAT, FC_CHARSET,  FC_COLOR};

/* Static storage makes C demand constant initialisers, so a macro that did not expand to a
   constant would fail to compile here. Main indexes this table modulo its length, 38. */
static const int constants[] = {FcTrue,
                                FcFalse,
                                FC_WEIGHT_THIN,
                                FC_WEIGHT_EXTRALIGHT,
                                FC_WEIGHT_ULTRALIGHT,
                                FC_WEIGHT_LIGHT,
                                FC_WEIGHT_BOOK,
                                FC_WEIGHT_REGULAR,
                                FC_WEIGHT_NORMAL,
                                FC_WEIGHT_MEDIUM,
                                FC_WEIGHT_DEMIBOLD,
                                FC_WEIGHT_SEMIBOLD,
                                FC_WEIGHT_BOLD,
                                FC_WEIGHT_EXTRABOLD,
                                FC_WEIGHT_ULTRABOLD,
                                FC_WEIGHT_BLACK,
                                FC_WEIGHT_HEAVY,
                                FC_WEIGHT_EXTRABLACK,
                                FC_SLANT_ROMAN,
                                FC_SLANT_ITALIC,
                                FC_SLANT_OBLIQUE,
                                FC_WIDTH_ULTRACONDENSED,
                                FC_WIDTH_EXTRACONDENSED,
                                FC_WIDTH_CONDENSED,
                                FC_WIDTH_SEMICONDENSED,
                                FC_WIDTH_NORMAL,
                                FC_WIDTH_SEMIEXPANDED,
                                FC_WIDTH_EXPANDED,
                                FC_WIDTH_EXTRAEXPANDED,
                                FC_WIDTH_ULTRAEXPANDED,
                                FC_PROPORTIONAL,
                                FC_DUAL,
                                FC_MONO,
                                FC_CHARCELL,
                                FC_HINT_NONE,
                                FC_HINT_SLIGHT,
                                FC_HINT_MEDIUM,
                                FC_HINT_FULL};

/* Every enumerator, each through its own type. */
static int enumerators(void) {
  /* C++ has no implicit conversion from one enumeration to another, so an enumerator that moved to
     a different type breaks the C++ builds, while C alone would accept it. */
  const FcType types[] = {FcTypeVoid,   FcTypeInteger, FcTypeDouble, FcTypeString, FcTypeBool,
                          FcTypeMatrix, FcTypeCharSet, FcTypeFTFace, FcTypeLangSet};
  const FcResult results[] = {FcResultMatch, FcResultNoMatch, FcResultTypeMismatch, FcResultNoId,
                              FcResultOutOfMemory};
  const FcSetName sets[] = {FcSetSystem, FcSetApplication};
  const FcLangResult langs[] = {FcLangEqual, FcLangDifferentCountry, FcLangDifferentLang};
  const FcMatchKind kinds[] = {FcMatchPattern, FcMatchFont, FcMatchScan};
  /* Each index is the last of its array, for example 8 for the nine types, so a removed enumerator
     also means lowering the index here. */
  return (int)types[8] + (int)results[4] + (int)sets[1] + (int)langs[2] + (int)kinds[2];
}

/* All variables are declared before the first statement, because C89 does not allow declarations
   after statements. */
int main(void) {
  FcChar8 name[] = {'s', 'a', 'n', 's', 0};
  FcChar16 wide = 0;
  FcChar32 ucs4 = 0x41;
  FcBool flag = FcFalse;
  FcMatrix matrix = {1.0, 0.0, 0.0, 1.0};
  FcValue value;
  FcResult result = FcResultMatch;
  FcPattern* p;
  FcPattern* q;
  FcPattern* built;
  FcPattern* match;
  FcPattern* queried;
  FcFontSet* set;
  FcFontSet* listed;
  FcFontSet* sorted;
  FcFontSet* fonts;
  FcObjectSet* os;
  /* Null handles kept in typed variables, so that each call below is checked against the parameter
     type in its prototype; a bare NULL would fit any pointer parameter. */
  FcConfig* config = NULL;
  FcCharSet* charset = NULL;
  FcLangSet* langset = NULL;
  FcBlanks* blanks = NULL;
  FT_Face face = NULL;
  FcChar8* s = NULL;
  double d = 0.0;
  int i = 0;
  int count = 0;
  /* Collects the results of the calls, so that they are used and reach the return statement. */
  int sum = 0;

  if (!FcInit()) return 1;
  (void)FcInitBringUptoDate();
  p = FcPatternCreate();
  /* Takes a second reference to p, which is why p is destroyed twice at the end. */
  FcPatternReference(p);
  q = FcPatternDuplicate(p);
  sum += FcPatternEqual(p, q);

  sum += FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_BOLD);
  sum += FcPatternAddDouble(p, FC_PIXEL_SIZE, 14.0);
  sum += FcPatternAddString(p, FC_FAMILY, name);
  sum += FcPatternAddBool(p, FC_HINTING, FcTrue);
  sum += FcPatternAddFTFace(p, FC_FT_FACE, face);
  /* The type tag says which union member is valid, so the two are set together before each add.
     The matrix is a local that outlives the call. */
  value.type = FcTypeMatrix;
  value.u.m = &matrix;
  sum += FcPatternAdd(p, FC_FAMILY, value, FcTrue);
  value.type = FcTypeInteger;
  value.u.i = FC_SLANT_ITALIC;
  sum += FcPatternAddWeak(p, FC_SLANT, value, FcFalse);
  sum += FcPatternDel(p, FC_STYLE);

  sum += (int)FcPatternGetInteger(p, FC_WEIGHT, 0, &i);
  sum += (int)FcPatternGetDouble(p, FC_PIXEL_SIZE, 0, &d);
  sum += (int)FcPatternGetString(p, FC_FAMILY, 0, &s);
  sum += (int)FcPatternGetBool(p, FC_HINTING, 0, &flag);
  sum += (int)FcPatternGetFTFace(p, FC_FT_FACE, 0, &face);
  sum += (int)FcPatternGet(p, FC_ANTIALIAS, 0, &value);

  /* Variable arguments are not converted to a parameter type: the size must be written 12.0, since
     12 would be passed as an int, and the closing null needs its cast, since NULL may be a plain
     integer 0. */
  built = FcPatternBuild(NULL, FC_FAMILY, FcTypeString, "serif", FC_WEIGHT, FcTypeInteger,
                         FC_WEIGHT_MEDIUM, FC_SIZE, FcTypeDouble, 12.0, (char*)NULL);
  sum += FcConfigSubstitute(config, built, FcMatchPattern);
  FcDefaultSubstitute(built);
  match = FcFontMatch(config, built, &result);
  os = FcObjectSetBuild(FC_FAMILY, FC_FILE, (char*)NULL);
  listed = FcFontList(config, built, os);
  sorted = FcFontSort(config, built, FcTrue, &charset, &result);
  fonts = FcConfigGetFonts(config, FcSetSystem);
  set = FcFontSetCreate();
  /* Once the add succeeds the set owns the match, so the pointer is cleared to keep the later
     destroy from releasing it twice. If the set is null or the add fails, the match still belongs
     to main. */
  if (set != NULL && FcFontSetAdd(set, match)) match = NULL;
  sum += set != NULL ? set->nfont + set->sfont + (set->fonts != NULL) : 0;

  queried = FcFreeTypeQuery(name, 0, blanks, &count);
  /* Released before the variable is reused for the second query, or the first result would leak. */
  FcPatternDestroy(queried);
  queried = FcFreeTypeQueryFace(face, name, 0, blanks);
  FcPatternDestroy(queried);
  sum += (int)FcFreeTypeCharIndex(face, ucs4);

  sum += FcConfigUptoDate(config);
  sum += (int)FcLangSetHasLang(langset, name);
  sum += FcStrCmpIgnoreCase(name, name);
  /* The moduli 19, 9 and 38 are the lengths of the three tables. The unsigned cast keeps a
     negative count from giving a negative index; a count of 20 picks entries 1, 2 and 20. Change a
     table and its modulus together, or entries go unreached or the index runs past the end. */
  sum += (int)wide + enumerators() + property_names[(unsigned)count % 19u][0] +
         refused_names[(unsigned)count % 9u][0] + constants[(unsigned)count % 38u];
  sum += os != NULL ? os->nobject + os->sobject + (os->objects != NULL) : 0;

  FcObjectSetDestroy(os);
  FcFontSetDestroy(set);
  FcFontSetDestroy(fonts);
  FcFontSetDestroy(sorted);
  FcFontSetDestroy(listed);
  FcPatternDestroy(match);
  FcPatternDestroy(built);
  FcPatternDestroy(q);
  FcPatternDestroy(p);
  /* Gives back the reference taken by FcPatternReference; the destroy before it gave back the one
     from creation. */
  FcPatternDestroy(p);
  (void)FcInitReinitialize();
  FcFini();
  return sum == -1;
}
