// Fixtures of the archive and selection tests: the model set up, a
// temporary folder that also serves as $TMPDIR, the committed archives, and
// checks through Python's zipfile and Info-ZIP's unzip.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace scandroft::test {

class TArchiveTest : public testing::Test {
 protected:
  // Runs InitModel and points $TMPDIR at a folder of the test's own.
  void SetUp() override;
  // Every archive is released, and no temporary file is left behind.
  void TearDown() override;

  // A copy of the committed fixture archive `name` in the test's folder.
  std::string Fixture(const std::string& name, const std::string& as = "");
  // What zipcheck.py prints for archive (members: "inner.zip deep.zip").
  std::string ZipCheck(const std::string& archive, const std::string& members = "");
  // True when `unzip -t` finds the archive sound.
  bool UnzipTest(const std::string& archive);

  TTempDir FTemp;
  std::string FTempFolder;  // what $TMPDIR names during the test

 private:
  std::string FOldTmpDir;
  bool FHadTmpDir = false;
};

// Hexadecimal of bytes, lower case, as zipcheck.py prints them.
std::string Hex(const std::string& bytes);

}  // namespace scandroft::test
