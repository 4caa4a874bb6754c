#include <cstdio>

#include "foundations/foundations.h"
#include "pattern/engine/pattern_char.h"

int main() {
  // Tables first, then the pattern engine's shared character sets built on them.
  scandroft::InitFoundations();
  scandroft::InitSharedCharSets();
  std::fputs("Scandroft: the main window is not built yet.\n", stderr);
  return 0;
}
