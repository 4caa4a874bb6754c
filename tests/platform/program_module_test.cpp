// Modules loaded on first use: found in the first folder that holds one
// that loads, with the loader's reason when none does.
#include "platform/program_module.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

TEST(ProgramModuleTest, TheEntryComesFromTheFirstFolderWhoseModuleLoads) {
  test::TTempDir empty;
  std::string failure = "left from before";
  void* entry = LoadProgramModule(TEST_MODULE_FILE, {"", empty.Path(), TEST_MODULE_DIR},
                                  "ScandroftTestModuleValue", failure);
  ASSERT_NE(entry, nullptr) << failure;
  EXPECT_EQ(*static_cast<const int*>(entry), 4711);
  EXPECT_EQ(failure, "");
}

// Fetched per call (an archive's functions are, many times per member):
// the folders, which cost a system call to find, are asked for once.
TEST(ProgramModuleTest, TheFoldersAreAskedForOnTheFirstCallOnly) {
  struct TTestModuleValue;
  int asked = 0;
  auto folders = [&] {
    ++asked;
    return std::vector<std::string>{TEST_MODULE_DIR};
  };
  for (int i = 0; i < 3; ++i) {
    std::string failure;
    const auto* entry = ProgramModuleEntry<TTestModuleValue>(TEST_MODULE_FILE, folders, "ScandroftTestModuleValue",
                                                             failure);
    ASSERT_NE(entry, nullptr) << failure;
    EXPECT_EQ(*reinterpret_cast<const int*>(entry), 4711);
  }
  EXPECT_EQ(asked, 1);
}

TEST(ProgramModuleTest, WhatIsMissingIsNamed) {
  test::TTempDir empty;
  const std::string module = std::string(TEST_MODULE_DIR) + "/" + TEST_MODULE_FILE;
  struct {
    std::vector<std::string> Folders;
    const char* Entry;
    std::string Named;  // in the failure
  } cases[] = {
      // The module is there, its entry is not.
      {{TEST_MODULE_DIR}, "NoSuchEntry", module + ": no NoSuchEntry"},
      // No folder holds it: the loader's reason for the first.
      {{empty.Path(), "/nonexistent"}, "ScandroftTestModuleValue", std::string(TEST_MODULE_FILE)},
      {{"", ""}, "ScandroftTestModuleValue", " is in none of the program's folders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Named);
    std::string failure;
    EXPECT_EQ(LoadProgramModule(TEST_MODULE_FILE, c.Folders, c.Entry, failure), nullptr);
    EXPECT_NE(failure.find(c.Named), std::string::npos) << failure;
  }
}

}  // namespace
}  // namespace scandroft
