// Questions through the messenger: the batch form answers by itself.
#include "ui/messenger/messenger.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

// Fills in both answers whatever Result is, so it is the messenger alone that decides whether they
// are taken over.
class TFakePresenter : public IMessengerPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override {
    Shown = messenger.Text();
    editText = "typed";
    choiceIndex = 1;
    return Result;
  }
  int Result = mrOk;
  std::string Shown;
};

class MessengerTest : public ::testing::Test {
 protected:
  // The presenters are locals of the tests, so the pointer must not outlive them. Clearing it also
  // brings back the batch form, which the first test relies on by setting no presenter.
  void TearDown() override { SetMessengerPresenter(nullptr); }
};

TEST_F(MessengerTest, BatchFormWritesTheMessageAndAnswersWithTheDefaultButton) {
  struct Case {
    std::vector<TMessengerButton> Buttons;
    int Result;
    std::string Output;
  };
  // The first row keeps the messenger's own buttons: the result is mrOk and no caption is printed.
  // With two buttons the chosen caption follows in brackets, the default one if there is one,
  // otherwise the first.
  const Case cases[] = {
      {{}, mrOk, "Saving: line one\nline two\n"},
      {{{"Yes", mrYes}, {"No", mrNo, true}}, mrNo, "Saving: line one\nline two [No]\n"},
      {{{"Yes", mrYes}, {"No", mrNo}}, mrYes, "Saving: line one\nline two [Yes]\n"},
  };
  for (const Case& c : cases) {
    TMessenger messenger;
    messenger.Caption = "Saving";
    for (std::size_t i = 0; i < c.Buttons.size(); ++i) {
      messenger.Buttons[i] = c.Buttons[i];
      messenger.Buttons[i].Visible = true;
    }
    ::testing::internal::CaptureStderr();
    // The CR LF in the message comes out as a single line feed.
    int result = messenger.ExecuteText("line one\r\nline two");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Output);
    EXPECT_EQ(result, c.Result);
  }
}

TEST_F(MessengerTest, AnswersAreCopiedBackOnlyForAcceptingResults) {
  TFakePresenter presenter;
  SetMessengerPresenter(&presenter);
  for (int result : {mrOk, mrRetry, mrYes, mrAll, mrCancel, mrNo, mrAbort, mrIgnore}) {
    // A new messenger for each result, so that answers accepted in one round cannot pass for
    // answers of the next.
    TMessenger messenger;
    messenger.Edit.Visible = true;
    messenger.Edit.Text = "before";
    messenger.Choices = {"a", "b"};
    presenter.Result = result;
    EXPECT_EQ(messenger.ExecuteText("question"), result);
    EXPECT_EQ(presenter.Shown, "question");
    const bool accepted = result == mrOk || result == mrRetry || result == mrYes || result == mrAll;
    EXPECT_EQ(messenger.Edit.Text, accepted ? "typed" : "before") << result;
    EXPECT_EQ(messenger.ChoiceIndex, accepted ? 1 : 0) << result;
  }
}

TEST_F(MessengerTest, AChoiceIndexOutsideTheChoicesRaisesBeforeAnythingShows) {
  TFakePresenter presenter;
  SetMessengerPresenter(&presenter);
  TMessenger messenger;
  messenger.Choices = {"a", "b"};
  messenger.ChoiceIndex = 3;
  EXPECT_THROW(messenger.ExecuteText("x"), EMessenger);
  // Present would have stored "x" here, so the empty string shows that the check comes before the
  // presenter is called.
  EXPECT_EQ(presenter.Shown, "");
}

}  // namespace
}  // namespace scandroft
