/* A program built against an installed vornelix. */
#include <vornelix.h>

#include <stdio.h>

int main(void) {
  FcPattern* p = FcPatternCreate();
  FcChar8* family = NULL;
  int ok;
  FcPatternAddString(p, FC_FAMILY, (const FcChar8*)"Sans");
  /* Runs before the lookup, so the check also shows that a family is still present once the
     defaults are filled in. */
  FcDefaultSubstitute(p);
  ok = FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch;
  FcPatternDestroy(p);
  puts(ok ? "consumer ok" : "consumer failed");
  return ok ? 0 : 1;
}
