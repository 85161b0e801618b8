/* A C99 program against the public header and the shared library. */
#include "vornelix.h"

#include <stdio.h>

int main(void) {
  FcPattern* p = FcPatternCreate();
  FcPattern* q;
  FcValue v;
  int ok = 1;
  if (p == NULL) return 1;
  q = FcPatternDuplicate(p);
  ok = ok && FcPatternEqual(p, q) == FcTrue;
  ok = ok && FcStrCmpIgnoreCase((const FcChar8*)"Courier", (const FcChar8*)"COURIER") == 0;
  ok = ok && FcConfigUptoDate(NULL) == FcTrue;
  ok = ok && FcLangSetHasLang(NULL, NULL) == FcLangEqual;
  ok = ok && FcPatternGet(NULL, FC_ANTIALIAS, 0, &v) == FcResultMatch && v.type == FcTypeBool &&
       v.u.b == FcTrue;
  /* A set name outside the enumeration, as C allows, is answered with null. */
  ok = ok && FcConfigGetFonts(NULL, (FcSetName)7) == NULL;
  ok = ok && FcConfigGetFonts(NULL, (FcSetName)-1) == NULL;
  FcPatternDestroy(q);
  FcPatternDestroy(p);
  if (!ok) {
    fprintf(stderr, "C API check failed\n");
    return 1;
  }
  return 0;
}
