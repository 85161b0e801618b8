/* A program linked against vornelix that prints what each call answered.
 * Besides names that libvxdecoy also exports, it calls entry points that
 * the decoy lacks and that reach the same steps inside vornelix (building a
 * pattern initialises the catalogue, sorting matches, reinitialising ends
 * and starts it), which shows whether vornelix's own calls stay inside it. */
#include <vornelix.h>

#include <stdio.h>

int main(void) {
  FcResult result = FcResultNoMatch;
  FcPattern* p;
  FcFontSet* set;
  printf("FcStrCmpIgnoreCase=%d\n",
         FcStrCmpIgnoreCase((const FcChar8*)"Courier", (const FcChar8*)"COURIER"));
  printf("FcLangSetHasLang=%d\n", (int)FcLangSetHasLang(NULL, (const FcChar8*)"en"));
  printf("FcConfigUptoDate=%d\n", FcConfigUptoDate(NULL));
  printf("FcInit=%d\n", FcInit());
  p = FcPatternBuild(NULL, FC_FAMILY, FcTypeString, "Sans", (char*)NULL);
  set = p != NULL ? FcFontSort(NULL, p, FcFalse, NULL, &result) : NULL;
  printf("FcFontSort=%s\n", set != NULL ? "set" : "null");
  FcFontSetDestroy(set);
  FcPatternDestroy(p);
  printf("FcInitReinitialize=%d\n", FcInitReinitialize());
  FcFini();
  puts("probe done");
  return 0;
}
