/* libvxdecoy: stands for any other library in the process that exports some
 * of the same names as vornelix. Each function announces itself on standard
 * output and answers what vornelix never would, so that the probe's output
 * shows which library every call reached. Built twice: without any symbol
 * version, and with a version node of its own (VXDECOY_1). */
#include <stdio.h>

typedef int FcBool;
typedef struct FcPattern FcPattern;

static void reached(const char* name) {
  printf("decoy %s\n", name);
  fflush(stdout);
}

FcBool FcInit(void) {
  reached("FcInit");
  return 0;
}

void FcFini(void) { reached("FcFini"); }

FcBool FcConfigUptoDate(void* config) {
  (void)config;
  reached("FcConfigUptoDate");
  return 0;
}

int FcStrCmpIgnoreCase(const unsigned char* a, const unsigned char* b) {
  (void)a;
  (void)b;
  reached("FcStrCmpIgnoreCase");
  return 4242;
}

int FcLangSetHasLang(const void* set, const unsigned char* lang) {
  (void)set;
  (void)lang;
  reached("FcLangSetHasLang");
  return 77;
}

FcPattern* FcPatternCreate(void) {
  reached("FcPatternCreate");
  return NULL;
}

FcPattern* FcFontMatch(void* config, FcPattern* p, int* result) {
  (void)config;
  (void)p;
  reached("FcFontMatch");
  if (result) *result = 1;
  return NULL;
}
