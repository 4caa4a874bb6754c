// Two threads share one archive through the list.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "platform/streams.h"
#include "tests/model/archive_fixture.h"

namespace scandroft {
namespace {

class ArchiveThreadsTest : public test::TArchiveTest {};

// Both threads open, read, change and release the same nested archive, so the list and the archive
// must each stand concurrent use.
TEST_F(ArchiveThreadsTest, TwoThreadsShareANestedArchive) {
  const std::string path = Fixture("python.zip") + "::inner.zip";
  constexpr int kRounds = 40;
  auto work = [&](char who) {
    for (int i = 0; i < kRounds; ++i) {
      TListedVCLZip* zip = ArchiveList().OpenArchive(path, false);
      ASSERT_NE(zip, nullptr);
      TMemoryStream out;
      EXPECT_EQ(zip->UnZipToStream(out, "c.txt"), 1);
      EXPECT_EQ(out.ToString(), "inner c\n");
      TMemoryStream in;
      // Names such as "a0.txt" and "b17.txt" never repeat, so no store replaces another and the
      // final count is exact.
      const std::string text = std::string(1, who) + std::to_string(i);
      in.WriteBuffer(text.data(), text.size());
      EXPECT_EQ(zip->ZipFromStream(in, text + ".txt"), 1);
      EXPECT_GE(zip->Count(), 2);
      // Rounds 9, 19, 29 and 39 commit while the other thread may still hold the archive.
      ArchiveList().ReleaseArchive(zip, i % 10 == 9);
    }
  };
  std::thread a(work, 'a');
  std::thread b(work, 'b');
  a.join();
  b.join();
  EXPECT_EQ(ArchiveList().Count(), 0);
  TListedVCLZip* zip = ArchiveList().OpenArchive(path, false);
  // 82 entries: c.txt and deep.zip from the fixture, and 40 from each thread.
  EXPECT_EQ(zip->Count(), 2 + 2 * kRounds);
  ArchiveList().ReleaseArchive(zip, false);
}

}  // namespace
}  // namespace scandroft
