#include "pattern/syntax/regex_parser.h"

namespace scandroft {

void OptimizePattern(TPattern&, const TOptimizeSwitches&) {}

}  // namespace scandroft
