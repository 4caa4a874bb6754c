// The converter shared by the engine's worker and the editor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/editor_file.h"
#include "platform/files.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// Two threads convert their own PDF fifty times each, kept and not kept in
// turn, while a third gives up the cache now and then.
TEST(ConverterThreads, TwoThreadsConvertDifferentPdfs) {
  TTempDir dir;
  const std::string temp = dir / "tmp";
  CreateDir(temp);
  const std::string a = dir / "a.pdf", b = dir / "b.pdf";
  CopyFile(Fixture("two_pages.pdf"), a, false);
  CopyFile(Fixture("compressed.pdf"), b, false);
  std::atomic<int> wrong{0};
  std::atomic<int> running{2};
  {
    TScandroftConverter converter(temp);
    auto work = [&](const std::string& pdf, bool into) {
      for (int i = 0; i < 50; ++i) {
        const TConvertOptions options{.Keep = i % 2 == 0};
        std::string text;
        if (into) {
          TVXEditorFile target;
          if (!converter.ConvertInto(pdf, ckPdf, nullptr, target, options)) ++wrong;
          text = Utf8Text(target);
        } else {
          text = Utf8Text(*converter.Convert(pdf, ckPdf, nullptr, options));
        }
        if (text != kTwoPagesText) ++wrong;
      }
      --running;
    };
    std::thread first(work, a, false);
    std::thread second(work, b, true);
    std::thread cleaner([&] {
      while (running > 0) {
        converter.DeleteTempFiles();
        converter.FreeTempSpace(0);
        std::this_thread::yield();
      }
    });
    first.join();
    second.join();
    cleaner.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(converter.ConversionCount(), 50);
  }
  EXPECT_TRUE(MxrFiles(temp).empty());
}

}  // namespace
}  // namespace scandroft::test
