#include <cstdio>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "foundations/foundations.h"
#include "model/model.h"
#include "platform/batch_memory.h"
#include "ui/ui.h"

namespace {

const char kUsage[] =
    "Scandroft: the main window is not built yet; runs go through the command line.\n"
    "  Scandroft ACTION.mxa -folderrecurse DIR -preview -save out.txt\n"
    "  Scandroft -replace -searchtext OLD -replacetext NEW -folderrecurse DIR -execute\n"
    "Options: -search -replace -collect -find -searchtext T -replacetext T -regex -literal\n"
    "  -optcase 1 -optwords 1 -target TYPE [DEST [LOCATION]] -backup TYPE [DEST [LOCATION]]\n"
    "  -folder LIST -folderrecurse LIST -masks INCLUDE EXCLUDE REGEX -resultsoptions N...\n"
    "  -save FILE [ENCODING] -preview -execute -quick -quit\n";

}  // namespace

int main(int argc, char** argv) {
  // Until the main window exists, every run is a batch run (a window's
  // threads would want their own arenas: this goes with the batch branch).
  scandroft::UseBatchAllocation();
  scandroft::InitFoundations();
  scandroft::InitModel();
  scandroft::InitUi();
  if (argc < 2) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return scandroft::RunBatchCommandLine(std::vector<std::string>(argv + 1, argv + argc));
}
