// The message dialog's layout from made-up metrics: 8 pixels a character,
// 16 a line, lines wrapped at the label's width.
#include <gtest/gtest.h>

#include "ui/messenger/messenger.h"

namespace scandroft {
namespace {

// Fixed numbers stand in for a real font and screen, so expected sizes can be worked out by hand.
// An Image size is not set here; the table test adds one for messengers with a picture.
TMessengerMetrics Metrics() {
  TMessengerMetrics metrics;
  metrics.TextWidth = [](const std::string& text) { return static_cast<int>(text.size()) * 8; };
  metrics.LabelHeight = [](const std::string& text, int width) {
    int lines = 0;
    std::size_t start = 0;
    // The test is <= so that an empty text, or the empty piece after a final line break, still
    // counts as one line; the last piece sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const int w = static_cast<int>(end - start) * 8;
      // Rounds up: 200 characters are 1600 pixels, and at width 576 (1600 + 575) / 576 gives 3
      // lines, 48 pixels. An empty line would give 0, hence the minimum of 1. The width must not
      // be zero.
      lines += std::max(1, (w + width - 1) / width);
      start = end + 1;
    }
    return lines * 16;
  };
  metrics.Screen = {1000, 800};
  return metrics;
}

TEST(MessengerLayoutTest, Table) {
  struct Case {
    const char* Name;
    std::function<void(TMessenger&)> Setup;
    std::function<void(const TMessengerLayout&)> Check;
  };
  const Case cases[] = {
      {"an empty messenger: one centred button", [](TMessenger&) {},
       [](const TMessengerLayout& l) {
         // 124 is a button of 100 with a margin of 12 on each side; 64 is 24 above the button, its
         // height of 28 and 12 below. The empty text adds no label height.
         EXPECT_EQ(l.Client, (TSize{124, 64}));
         ASSERT_EQ(l.Buttons.size(), 1u);
         EXPECT_EQ(l.Buttons[0], (TRect{12, 24, 112, 52}));
         EXPECT_EQ(l.FocusButton, -1);
         EXPECT_EQ(l.Position, (TPoint{(1000 - 124) / 2, (800 - 64) / 2}));
       }},
      {"five buttons widen the dialog past six tenths",
       [](TMessenger& m) {
         for (auto& b : m.Buttons) b.Visible = true;
         m.Buttons[3].Default = true;
       },
       [](const TMessengerLayout& l) {
         // Five buttons of 100 with gaps of 12 and the outer margins need 5 * 112 + 12 = 572
         // pixels.
         EXPECT_GE(l.Client.Width, 572);
         ASSERT_EQ(l.Buttons.size(), 5u);
         EXPECT_EQ(l.Buttons[4].Left - l.Buttons[0].Left, 4 * 112);
         EXPECT_EQ(l.FocusButton, 3);
       }},
      {"a long line wraps within six tenths of the screen",
       [](TMessenger& m) { m.SetText(std::string(200, 'x')); },
       [](const TMessengerLayout& l) {
         // The text would need 1600 pixels, so the width stops at six tenths of 1000 and the label
         // gets what the two margins leave.
         EXPECT_EQ(l.Client.Width, 600);
         EXPECT_EQ(l.Label.Width(), 600 - 24);
         EXPECT_GT(l.Label.Height(), 16);
         EXPECT_EQ(l.Label.Left, 12);
       }},
      {"a picture pushes the text right and sets the block height",
       [](TMessenger& m) {
         m.BitmapType = 2;
         m.SetText("Sure?");
       },
       [](const TMessengerLayout& l) {
         EXPECT_TRUE(l.ImageVisible);
         EXPECT_EQ(l.Image, (TRect{12, 12, 44, 44}));
         // Margin 12, picture 32 and another 12 put the label at 56. Its single line of 16 is
         // centred against the picture, so its top is 8 below the margin, at 20.
         EXPECT_EQ(l.Label.Left, 32 + 24);
         EXPECT_EQ(l.Label.Top, (32 - 16) / 2 + 12);
         EXPECT_EQ(l.Client.Height, 32 + 28 + 36);
       }},
      {"gauge, edit box and choices stack; the edit box takes the focus",
       [](TMessenger& m) {
         m.SetText("Copying");
         m.Gauge.Visible = true;
         m.Edit.Visible = true;
         m.Choices = {"one", "two"};
         m.ChoiceIndex = 1;
         m.Buttons[0].Default = true;
       },
       [](const TMessengerLayout& l) {
         // Each part starts 24 below the running height and then adds its own height plus 12: the
         // label ends at 16, the gauge at 16 + 12 + 25 = 53, the edit box at 53 + 12 + 24 = 89.
         EXPECT_EQ(l.Gauge, (TRect{12, 16 + 24, 124 - 12, 16 + 24 + 25}));
         const int afterGauge = 16 + 12 + 25;
         EXPECT_EQ(l.EditBox.Top, afterGauge + 24);
         const int afterEdit = afterGauge + 12 + 24;
         ASSERT_EQ(l.Choices.size(), 2u);
         EXPECT_EQ(l.Choices[0].Top, afterEdit + 24);
         EXPECT_EQ(l.Choices[1].Top, afterEdit + 20 + 24);
         // Choices are 20 apart, so two of them add 40 and then 12: y is 141, the buttons start at
         // 165 and the client height is 205.
         const int y = afterEdit + 40 + 12;
         EXPECT_EQ(l.Buttons[0].Top, y + 24);
         EXPECT_EQ(l.Client.Height, y + 28 + 36);
         EXPECT_TRUE(l.FocusEdit);
         // Buttons[0] is marked as default, yet the visible edit box takes precedence and no
         // button gets the focus.
         EXPECT_EQ(l.FocusButton, -1);
       }},
      {"no buttons: two margins below", [](TMessenger& m) { m.Buttons[0].Visible = false; },
       [](const TMessengerLayout& l) {
         EXPECT_TRUE(l.Buttons.empty());
         EXPECT_EQ(l.Client, (TSize{24, 24}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMessenger messenger;
    c.Setup(messenger);
    TMessengerMetrics metrics = Metrics();
    // Any nonzero BitmapType gets a picture size; the other cases leave Image as it was.
    if (messenger.BitmapType) metrics.Image = {32, 32};
    c.Check(ArrangeMessenger(messenger, metrics));
  }
}

TEST(MessengerLayoutTest, AChoiceIndexOutsideTheChoicesRaises) {
  TMessenger messenger;
  messenger.Choices = {"a", "b"};
  messenger.ChoiceIndex = 3;
  EXPECT_THROW(ArrangeMessenger(messenger, Metrics()), EMessenger);
}

TEST(MessengerLayoutTest, AssignCopiesAllButTheChoices) {
  TMessenger source;
  source.Caption = "Rename";
  source.Edit.Visible = true;
  source.Edit.MaxLength = 20;
  source.Gauge.Height = 30;
  source.Spacing = 8;
  source.Buttons[1] = {"Cancel", mrCancel, false, true, true, true};
  source.Choices = {"x"};
  source.ChoiceIndex = 0;
  TMessenger copy;
  copy.Choices = {"a", "b"};
  // Both the list and the index differ from the source's, so a copied index of 0 would show up as
  // well as a copied list.
  copy.ChoiceIndex = 1;
  copy.Assign(source);
  EXPECT_EQ(copy.Caption, "Rename");
  EXPECT_EQ(copy.Edit.MaxLength, 20);
  EXPECT_EQ(copy.Gauge.Height, 30);
  EXPECT_EQ(copy.Spacing, 8);
  EXPECT_EQ(copy.Buttons[1].Caption, "Cancel");
  EXPECT_EQ(copy.Choices, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(copy.ChoiceIndex, 1);
}

TEST(MessengerLayoutTest, TheDefaultAnswerIsEntersButtonElseCancelElseTheFirst) {
  struct Case {
    std::vector<TMessengerButton> Buttons;
    int Enter;
    int Answer;
  };
  // With two defaults the later one wins. Without a default EnterButton is -1, and the answer
  // falls to the cancel button at 2, or else to the first visible button. A hidden default is
  // passed over, which leaves "No" at 1.
  const Case cases[] = {
      {{{"Yes", mrYes, true}, {"No", mrNo, true}}, 1, 1},
      {{{"Yes", mrYes}, {"No", mrNo}, {"Cancel", mrCancel, false, true}}, -1, 2},
      {{{"Yes", mrYes}, {"No", mrNo}}, -1, 0},
      {{{"Hidden", mrOk, true, false, true, false}, {"No", mrNo}}, -1, 1},
  };
  for (const Case& c : cases) {
    TMessenger m;
    for (std::size_t i = 0; i < c.Buttons.size(); ++i) {
      const bool hidden = c.Buttons[i].Caption == "Hidden";
      m.Buttons[i] = c.Buttons[i];
      // Visibility follows the caption and overrides whatever the braces set, so rows may leave it
      // out.
      m.Buttons[i].Visible = !hidden;
    }
    EXPECT_EQ(m.EnterButton(), c.Enter) << c.Buttons[0].Caption;
    EXPECT_EQ(m.DefaultAnswerButton(), c.Answer) << c.Buttons[0].Caption;
  }
}

}  // namespace
}  // namespace scandroft
