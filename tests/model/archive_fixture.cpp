/*
 * Gives an archive test its own $TMPDIR and, at the end, fails it for an archive still listed or a
 * file still in that folder. The other helpers copy fixtures and judge an archive by running
 * python3 and unzip, code that had no part in writing it.
 */
#include "tests/model/archive_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "model/archive/archive_list.h"
#include "model/model.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"

namespace scandroft::test {

void TArchiveTest::SetUp() {
  InitModel();
  FTempFolder = FTemp / "tmp";
  std::filesystem::create_directory(FTempFolder);
  const char* old = getenv("TMPDIR");
  FHadTmpDir = old != nullptr;
  // Copied before setenv, which may invalidate getenv's pointer; FHadTmpDir tells an unset
  // variable from an empty one.
  if (old) FOldTmpDir = old;
  setenv("TMPDIR", FTempFolder.c_str(), 1);
}

void TArchiveTest::TearDown() {
  EXPECT_EQ(ArchiveList().Count(), 0) << "an archive was left open";
  ArchiveList().ReleaseAll();
  for (const auto& entry : std::filesystem::directory_iterator(FTempFolder))
    ADD_FAILURE() << "temporary file left: " << entry.path();
  if (FHadTmpDir)
    setenv("TMPDIR", FOldTmpDir.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

std::string TArchiveTest::Fixture(const std::string& name, const std::string& as) {
  const std::string path = FTemp / (as.empty() ? name : as);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, ReadFile(std::string(MODEL_FIXTURES) + "/" + name));
  return path;
}

std::string TArchiveTest::ZipCheck(const std::string& archive, const std::string& members) {
  // members stays unquoted so that the shell splits "inner.zip deep.zip" into two arguments.
  const TRun run = RunProgram("/usr/bin/python3 '" + std::string(MODEL_FIXTURES) + "/zipcheck.py' '" +
                              archive + "' " + members + " 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  return run.Out;
}

bool TArchiveTest::UnzipTest(const std::string& archive) {
  const TRun run = RunProgram("unzip -t -qq '" + archive + "' 2>&1");
  if (run.Status != 0) ADD_FAILURE() << run.Out;
  return run.Status == 0;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // As unsigned char, 0xE9 gives digits 14 and 9, "e9"; a negative char would index before the
  // table.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace scandroft::test
