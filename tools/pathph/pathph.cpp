// pathph PATH TEMPLATE: prints TEMPLATE with the path placeholders of PATH
// expanded, for tests and for checking a target name by hand.
#include <cstdio>
#include <string>

#include "pattern/syntax/path_extracter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: pathph PATH TEMPLATE\n", stderr);
    return 2;
  }
  scandroft::TPathExtracter x;
  x.SetPath(argv[1]);
  const std::string result = x.ExpandPlaceholders(argv[2]);
  std::printf("%s\n", result.c_str());
  return 0;
}
