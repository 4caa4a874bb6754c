// The file chooser: refused in batch runs, the program's own otherwise.
#include "ui/messenger/file_chooser.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

// Answers without a dialog. It notes in Asked which call came with which title, then changes the
// choice, so a test sees both what was passed on and that the answer reaches the caller.
class TScriptedChooser : public IFileChooser {
 public:
  bool ChooseOpen(TFileChoice& choice) override { return Pick(choice, "open"); }
  bool ChooseSave(TFileChoice& choice) override { return Pick(choice, "save"); }
  std::string Asked;

 private:
  bool Pick(TFileChoice& choice, const char* how) {
    Asked += std::string(how) + ":" + choice.Title + ";";
    choice.FileName = "/chosen/" + choice.FileName;
    choice.FilterIndex = 1;
    return true;
  }
};

TEST(FileChooser, BatchRunsRefuseAndSayWhyTheProgramsChooserAnswersOtherwise) {
  TFileChoice choice;
  choice.Title = "Save Results";
  choice.FileName = "a.mxr";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ChooseFileToSave(choice));
  EXPECT_FALSE(ChooseFileToOpen(choice));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Save Results: no file chosen to save"), std::string::npos) << said;
  EXPECT_NE(said.find("no file chosen to open"), std::string::npos) << said;
  // A refusal leaves the caller's choice as it was.
  EXPECT_EQ(choice.FileName, "a.mxr");

  TScriptedChooser scripted;
  // The chooser is a local of this test that is registered by address, so it has to be taken off
  // again before the test ends.
  SetFileChooser(&scripted);
  choice.Filters = {{"Results", "*.mxr"}, {"Text", "*.txt"}};
  EXPECT_TRUE(ChooseFileToSave(choice));
  EXPECT_EQ(choice.FileName, "/chosen/a.mxr");
  EXPECT_EQ(choice.FilterIndex, 1);
  EXPECT_TRUE(ChooseFileToOpen(choice));
  EXPECT_EQ(scripted.Asked, "save:Save Results;open:Save Results;");
  // Null brings back the refusal of batch runs, which the last call checks.
  SetFileChooser(nullptr);
  // Captured so that the refusal's message stays out of the test output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ChooseFileToOpen(choice));
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace scandroft
