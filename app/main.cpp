#include <cstdio>

#include "foundations/foundations.h"

int main() {
  scandroft::InitFoundations();
  std::fputs("Scandroft: the main window is not built yet.\n", stderr);
  return 0;
}
