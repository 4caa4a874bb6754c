#include "foundations/foundations.h"

#include "foundations/editdata/data_blocks.h"

namespace scandroft {

void InitFoundations() {
  InitBlockCache();
}

}  // namespace scandroft
