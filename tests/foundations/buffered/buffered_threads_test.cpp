// Readers on worker threads while the editing thread edits and saves a
// lazily loaded file, with a block cache of a few blocks: blocks are
// dropped under the readers and the source is swapped by every save.
#include <gtest/gtest.h>

#include <random>

#include "foundations/editdata/editor_file.h"
#include "tests/foundations/buffered/test_sources.h"
#include "tests/foundations/editdata/scanning_worker.h"
#include "tests/support/data_contents.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using namespace test;

TEST(BufferedThreadsTest, WorkersReadWhileTheFileIsEditedAndSaved) {
  SetMaxLoadedBlocks(3);
  TTempDir dir;
  std::string model = PatternBytes(8 * kBlockSize, 5);
  model[0] = 'A';
  model[1] = 0;  // UTF-16 LE, no mark
  WriteFile(dir / "f", model);
  WriteFile(dir / "other", PatternBytes(10 * kBlockSize, 9));
  TVXFileOpenOptions lazy;
  lazy.Lazy = lazy.LockFile = true;
  TVXEditorFile file, other;
  file.LoadFromFile(dir / "f", lazy, dfUTF16LE);
  other.LoadFromFile(dir / "other", lazy, dfBytes);
  std::vector<std::unique_ptr<testing::ScanningWorker>> workers;
  for (int i = 0; i < 3; ++i) {
    workers.push_back(std::make_unique<testing::ScanningWorker>(file));
    workers.back()->Start();
  }
  std::mt19937 rng(3);
  for (int step = 0; step < 300; ++step) {
    const std::int64_t at = 2 * (rng() % (model.size() / 2 + 1));
    TVXDataCursor c(at);
    file.LocateCursor(c);
    switch (rng() % 4) {
      case 0: {
        const std::int64_t end = std::min<std::int64_t>(model.size(), at + 2 * (rng() % 40000));
        file.Delete(c, end);
        model.erase(at, end - at);
        break;
      }
      case 1:
        file.InsertText(c, u"xy");
        model.insert(at, std::string("x\0y\0", 4));
        break;
      case 2:
        if (step % 10 == 0) file.Save("", false);
        break;
      default: {  // another object's reads drop this one's blocks
        TVXDataCursor o(rng() % other.Size);
        other.LocateCursor(o);
        other.ReadNext(o);
      }
    }
  }
  for (auto& w : workers) w->Stop();
  for (auto& w : workers) {
    EXPECT_FALSE(w->Broken());
    EXPECT_GT(w->CharsRead(), 0);
  }
  workers.clear();
  EXPECT_TRUE(SameBytes(AllBytes(file), model));
  file.Save("", false);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "f"), model));
  SetMaxLoadedBlocks(1000);
}

}  // namespace
}  // namespace scandroft
