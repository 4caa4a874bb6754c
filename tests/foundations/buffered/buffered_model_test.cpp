// Random edits on lazily loaded buffered data, compared after every step
// with a plain byte string.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/unicode/code_pages.h"
#include "platform/streams.h"
#include "tests/foundations/buffered/test_sources.h"
#include "tests/support/data_contents.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using namespace test;

// Keeps what the data hands over, as an editor's undo would.
class KeepingListener : public IVXLinearEditor {
 public:
  bool CanModify() override { return true; }
  void NotifyDataChanged() override { ++Changes; }
  void DataReset() override {}
  void DataResetting() override {}
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t) override {
    Kept.push_back(std::move(removed));
  }
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t) override {
    Kept.push_back(std::move(inserted));
  }
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override {
    Kept.push_back(std::move(inserted));
  }
  std::vector<std::unique_ptr<TVXEditorData>> Kept;
  int Changes = 0;
};

// With a listener or not; blocks per position group (the default, and
// groups so small that every edit crosses several of them).
class BufferedModelTest : public ::testing::TestWithParam<std::tuple<bool, std::int32_t>> {
 protected:
  void SetUp() override {
    SetMaxLoadedBlocks(4);
    FGroupSize = BlockGroupSize();
    if (std::get<1>(GetParam()) > 0) SetBlockGroupSize(std::get<1>(GetParam()));
  }
  void TearDown() override {
    SetMaxLoadedBlocks(1000);
    SetBlockGroupSize(FGroupSize);
  }
  std::int32_t FGroupSize = 0;
};

TEST_P(BufferedModelTest, RandomEditsMatchAByteString) {
  const bool withListener = std::get<0>(GetParam());
  TTempDir dir;
  std::string model = PatternBytes(9 * kBlockSize + 1234, 3);
  model[0] = 'A';  // no byte order mark
  WriteFile(dir / "data", model);
  TVXEditorFile data;
  TVXFileOpenOptions lazy;
  lazy.Lazy = lazy.LockFile = true;  // lazily, whatever the size
  data.LoadFromFile(dir / "data", lazy, dfWin1252);
  ASSERT_EQ(data.Format, dfWin1252);
  ASSERT_TRUE(data.SourceStream());
  KeepingListener listener;
  if (withListener) data.Listener = &listener;

  const WideChar* table = CodePageToUnicode(dfWin1252);
  std::mt19937 rng(withListener ? 11 : 7);
  auto pick = [&](std::int64_t n) { return static_cast<std::int64_t>(rng() % (n + 1)); };
  // Lengths from one byte to a few blocks, mostly small.
  auto length = [&]() -> std::int64_t {
    switch (rng() % 4) {
      case 0: return 1 + rng() % 8;
      case 1: return 1 + rng() % 500;
      case 2: return 1 + rng() % kBlockSize;
      default: return 1 + rng() % (3 * kBlockSize);
    }
  };
  // Copies made along the way; they share the file with the data.
  std::vector<std::pair<std::unique_ptr<TVXEditorData>, std::string>> pool;

  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::int64_t size = static_cast<std::int64_t>(model.size());
    const std::int64_t at = pick(size);
    TVXDataCursor c(at);
    data.LocateCursor(c);
    // Removals win while the data is large, so it stays near a dozen blocks.
    const int op = size > 12 * kBlockSize ? static_cast<int>(rng() % 2) : static_cast<int>(rng() % 12);
    std::int64_t expectCursor = at;
    switch (op) {
      case 0: {  // delete
        const std::int64_t end = std::min(size, at + length());
        data.Delete(c, end);
        model.erase(at, end - at);
        break;
      }
      case 1: {  // extract, sometimes put back elsewhere (undo of a move)
        const std::int64_t end = std::min(size, at + length());
        auto removed = data.Extract(c, end);
        const std::string bytes = model.substr(at, end - at);
        model.erase(at, end - at);
        if (!withListener) {
          ASSERT_TRUE(removed);
          ASSERT_TRUE(SameBytes(AllBytes(*removed), bytes));
          if (rng() % 2) pool.emplace_back(std::move(removed), bytes);
        } else {
          ASSERT_FALSE(removed);
          ASSERT_TRUE(SameBytes(AllBytes(*listener.Kept.back()), bytes));
          if (rng() % 3 == 0) {  // undone: the kept piece goes back
            std::unique_ptr<TVXEditorData> piece = std::move(listener.Kept.back());
            listener.Kept.pop_back();
            data.InsertData(c, piece);
            model.insert(at, bytes);
            expectCursor = end;
          }
        }
        break;
      }
      case 2: {  // typed text
        std::u16string text;
        const auto n = 1 + rng() % 20;
        for (unsigned i = 0; i < n; ++i) text.push_back(char16_t('a' + rng() % 26));
        data.InsertText(c, text);
        model.insert(at, std::string(text.begin(), text.end()));
        expectCursor = at + n;
        break;
      }
      case 3: {  // bytes
        const std::string bytes = PatternBytes(length(), step);
        data.InsertBytes(c, TBytes(bytes.begin(), bytes.end()));
        model.insert(at, bytes);
        expectCursor = at + bytes.size();
        break;
      }
      case 4: {  // another chain
        const std::string bytes = PatternBytes(length(), step + 100);
        std::unique_ptr<TVXEditorData> s = TVXEditorDataBuffered::CreateFromBytes(bytes, dfWin1252);
        data.InsertData(c, s);
        EXPECT_EQ(s == nullptr, withListener);
        model.insert(at, bytes);
        expectCursor = at + bytes.size();
        break;
      }
      case 5: {  // a big buffer
        const std::string bytes = PatternBytes(length(), step + 200);
        std::unique_ptr<TVXEditorData> s =
            TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfWin1252);
        data.InsertData(c, s);
        model.insert(at, bytes);
        expectCursor = at + bytes.size();
        break;
      }
      case 6: {  // copy, kept for later
        const std::int64_t end = std::min(size, at + length());
        auto copy = data.Copy(c, end);
        ASSERT_EQ(c.Position, at);
        ASSERT_TRUE(SameBytes(AllBytes(*copy), model.substr(at, end - at)));
        pool.emplace_back(std::move(copy), model.substr(at, end - at));
        break;
      }
      case 7:
      case 8: {  // a kept piece inserted (shares the file when it came from it)
        if (pool.empty()) break;
        const std::size_t k = rng() % pool.size();
        const std::string bytes = pool[k].second;
        if (op == 7) {
          data.InsertDataCopy(c, *pool[k].first);
        } else {
          std::unique_ptr<TVXEditorData> piece = std::move(pool[k].first);
          data.InsertData(c, piece);
          if (piece) pool[k].first = std::move(piece);
          else pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
        }
        model.insert(at, bytes);
        expectCursor = at + bytes.size();
        break;
      }
      case 9: {  // a range of a kept piece
        if (pool.empty()) break;
        auto& [piece, bytes] = pool[rng() % pool.size()];
        const std::int64_t from = pick(bytes.size());
        const std::int64_t to = from + pick(bytes.size() - from);
        TVXDataCursor sc(from);
        piece->LocateCursor(sc);
        data.InsertRange(c, *piece, sc, to);
        model.insert(at, bytes.substr(from, to - from));
        expectCursor = at + (to - from);
        break;
      }
      case 11: {  // save the file over itself, sometimes keeping a backup
        if (rng() % 4) break;  // saves flush to the disk: keep them fewer
        const std::string before = ReadFile(dir / "data");
        const bool backup = rng() % 2;
        data.Save(backup ? dir / "data.bak" : std::string(), false);
        ASSERT_TRUE(SameBytes(ReadFile(dir / "data"), model));
        if (backup) {
          ASSERT_TRUE(SameBytes(ReadFile(dir / "data.bak"), before));
        }
        ASSERT_FALSE(data.Modified);
        break;
      }
      case 10: {  // save to a stream
        TMemoryStream out;
        const auto loads = BlockCacheStats().Loads;
        data.SaveToStream(out);
        ASSERT_TRUE(SameBytes(out.ToString(), model));
        ASSERT_EQ(BlockCacheStats().Loads, loads) << "saving read blocks into the cache";
        break;
      }
    }
    ASSERT_NO_THROW(data.CheckInvariants());
    ASSERT_EQ(data.Size, static_cast<std::int64_t>(model.size()));
    ASSERT_EQ(c.Position, expectCursor) << "operation " << op;
    ASSERT_TRUE(data.IsValidPosition(c)) << "operation " << op;
    // Random positions read the right byte forward and backward.
    for (int probe = 0; probe < 4 && !model.empty(); ++probe) {
      const std::int64_t p = rng() % model.size();
      TVXDataCursor pc(p);
      data.LocateCursor(pc);
      ASSERT_EQ(data.NextByte(pc), static_cast<std::uint8_t>(model[p]));
      TVXDataCursor qc(p + 1);
      data.LocateCursor(qc);
      ASSERT_EQ(data.ReadPrevious(qc), table[static_cast<std::uint8_t>(model[p])]);
      ASSERT_EQ(qc.Position, p);
    }
    if (step % 25 == 0) {
      ASSERT_TRUE(SameBytes(AllBytes(data), model));
    }
  }
  ASSERT_TRUE(SameBytes(AllBytes(data), model));
  for (auto& [piece, bytes] : pool)
    if (piece) {
      ASSERT_TRUE(SameBytes(AllBytes(*piece), bytes));
    }
  data.Listener = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Listener, BufferedModelTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1, 3)));

std::int32_t BlockCount(const TVXEditorDataBuffered& data) {
  std::int32_t n = 0;
  for (const TVXDataBuffer* b = data.FirstBlock(); b; b = b->Next) ++n;
  return n;
}

// Many small edits must not cut the chain into ever smaller blocks (every
// walk over it, as each locate does, would grow with the number of edits):
// neighbours that are small together are joined again. Memory data and a
// lazily read file, each with a replace-all sweep and then scattered typing
// and deleting, as an editor does.
TEST(BufferedChainTest, ManySmallEditsKeepTheChainShort) {
  for (const bool lazy : {false, true}) {
    SCOPED_TRACE(lazy ? "lazy file" : "memory");
    TTempDir dir;
    std::string model = PatternBytes(16 * kBlockSize + 77, 5);
    model[0] = 'A';
    WriteFile(dir / "data", model);
    TVXEditorFile data;
    TVXFileOpenOptions options;
    options.Lazy = options.LockFile = lazy;
    data.LoadFromFile(dir / "data", options, dfWin1252);
    KeepingListener listener;
    data.Listener = &listener;
    // Every block holds more than a quarter of a block on average, at most
    // one short block at each end.
    auto checkChain = [&](const char* when) {
      ASSERT_NO_THROW(data.CheckInvariants()) << when;
      ASSERT_LE(BlockCount(data), 4 * data.Size / kBlockSize + 2) << when;
      ASSERT_TRUE(SameBytes(AllBytes(data), model)) << when;
    };

    // Replace-all: 6 bytes become 8, every 97 bytes, front to back.
    for (std::int64_t at = 10; at + 6 <= static_cast<std::int64_t>(model.size()); at += 97) {
      data.DeleteRange(at, at + 6);
      std::unique_ptr<TVXEditorData> piece = TVXEditorDataBuffered::CreateFromBytes("replaced", dfWin1252);
      data.InsertDataAt(at, piece);
      model.replace(at, 6, "replaced");
      at += 2;
      if (listener.Kept.size() > 64) listener.Kept.clear();
    }
    checkChain("after the sweep");

    std::mt19937 rng(lazy ? 3 : 4);
    for (int step = 0; step < 8000; ++step) {
      const std::int64_t at = rng() % (model.size() + 1);
      if (rng() % 2) {
        const std::string text(1 + rng() % 3, static_cast<char>('a' + rng() % 26));
        TVXDataCursor c(at);
        data.LocateCursor(c);
        data.InsertBytes(c, TBytes(text.begin(), text.end()));
        model.insert(at, text);
      } else {
        const std::int64_t end = std::min<std::int64_t>(model.size(), at + 1 + rng() % 4);
        data.DeleteRange(at, end);
        model.erase(at, end - at);
      }
      if (listener.Kept.size() > 64) listener.Kept.clear();
      if (step % 1000 == 0) {
        ASSERT_NO_THROW(data.CheckInvariants()) << "step " << step;
      }
    }
    checkChain("after scattered edits");
    data.Listener = nullptr;
  }
}

}  // namespace
}  // namespace scandroft
