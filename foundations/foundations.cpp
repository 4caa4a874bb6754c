/*
 * Fills the shared text tables in a fixed sequence on the calling thread and sets up the block
 * cache last.
 */
#include "foundations/foundations.h"

#include "foundations/editdata/data_blocks.h"
#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/data_format.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

void InitFoundations() {
  LoadUnicodeTables();
  BuildCodePageEncoders();
  InitDataFormats(ThreadLocaleName());
  InitBlockCache();
}

}  // namespace scandroft
