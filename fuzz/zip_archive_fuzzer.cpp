// Opens random bytes as a zip archive: lists every entry and extracts the
// small ones. A damaged archive must raise EZipError or fail an
// extraction, never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundations/foundations.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/model.h"
#include "platform/files.h"
#include "platform/streams.h"

using namespace scandroft;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    InitFoundations();
    InitModel();
    return true;
  }();
  (void)ready;
  static const std::string path = "/tmp/zip_archive_fuzzer." + std::to_string(getpid()) + ".zip";
  {
    TFileStream file(path, fmCreate);
    if (size) file.WriteBuffer(data, size);
  }
  try {
    TListedVCLZip zip(ArchiveList().Lock(), path, false);
    for (int i = 0; i < zip.Count(); ++i) {
      zip.FullName(i);
      zip.DateTime(i);
      // A tiny archive can claim a huge member: extract only small ones.
      if (zip.UncompressedSize(i) > (1u << 20)) continue;
      TMemoryStream out;
      zip.UnZipToStream(out, i);
    }
  } catch (const EZipError&) {
  }
  DeleteFile(path);
  return 0;
}
