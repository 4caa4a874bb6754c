// A converter over its own temporary folder, with a reader that counts its
// calls and takes a file's bytes as its text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conversion/converter.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {

class ConverterTest : public testing::Test {
 public:
  ConverterTest();

  // A new converter (the old one is destroyed first) with the counting
  // reader for Write and Excel files.
  void Recreate();
  // Copies a fixture into the test folder under a new name.
  std::string CopyFixture(const std::string& fixture, const std::string& name);
  std::vector<std::string> TempFiles() const;

  TTempDir FDir;
  std::string FTemp;  // the converter's temporary folder
  std::unique_ptr<TScandroftConverter> FConverter;
  int FReaderCalls = 0;
  // What the Excel reader hands out as column headers.
  TConvertColumnHeaders FSheetHeaders;
};

}  // namespace scandroft::test
