// The assistant pane in the window: hints from focus and mouse, errors with
// their Dismiss link, links to controls, outside text shown literally.
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/help/help_window.h"
#include "editor_model/view/editor_shortcuts.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/product_version.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

// What the label shows, as a reader sees it.
std::string Rendered(const TFrameAssistant& assistant) {
  QTextDocument document;
  document.setHtml(assistant.Text());
  return document.toPlainText().toStdString();
}

class AssistantPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*FForm));
    FForm->activateWindow();
    WaitUntil([&] { return QApplication::activeWindow() == FForm.get(); }, 2000);
  }

  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
};

TEST_F(AssistantPaneTest, WelcomesThenFollowsFocusAndTheMouse) {
  TFrameAssistant& assistant = *FForm->FrameAssistant;
  assistant.ShowWelcome();
  EXPECT_NE(Rendered(assistant).find("Welcome to Scandroft"), std::string::npos);
  EXPECT_NE(Rendered(assistant).find("Scandroft version " + std::string(ProductVersion()) +
                                     ", released on " + ProductReleaseDate()),
            std::string::npos);

  // Commands: the short hint as tool tip, the long one under a bold header
  // as status tip, which the assistant shows.
  QAction& preview = *FForm->FrameAction->ActionPreview;
  EXPECT_EQ(preview.toolTip(), "Preview");
  EXPECT_TRUE(preview.statusTip().startsWith("<B>Preview</B><BR><BR>Runs the action"));

  auto* description = FForm->FrameAction->findChild<QComboBox*>("ComboSearchType");
  ASSERT_NE(description, nullptr);
  description->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return assistant.Text() == description->statusTip(); }, 2000))
      << assistant.Text().toStdString();

  QStatusTipEvent hover(preview.statusTip());
  QApplication::sendEvent(FForm.get(), &hover);
  EXPECT_EQ(assistant.Text(), preview.statusTip());
  // Leaving sends an empty tip: the text stays.
  QStatusTipEvent leave(QString{});
  QApplication::sendEvent(FForm.get(), &leave);
  EXPECT_EQ(assistant.Text(), preview.statusTip());

  // The built-in editor's keys as the window wants them.
  EXPECT_EQ(EditorShortCuts().ShortCutOf(escGoToPrevEditPos), scCtrl | KeyOfLetter('G'));
  EXPECT_EQ(EditorShortCuts().ShortCutOf(escBeginSelection), scNone);
  EXPECT_EQ(EditorShortCuts().ShortCutOf(escEndSelection), scNone);
}

// A dialog's controls keep the plain "Title|text" hint: the pane shows it
// as it shows the window's own, title in bold, the text literally.
TEST_F(AssistantPaneTest, ADialogsPlainHintIsShownAsAHint) {
  TFrameAssistant& assistant = *FForm->FrameAssistant;
  auto* description = FForm->FrameAction->findChild<QComboBox*>("ComboSearchType");
  ASSERT_NE(description, nullptr);
  description->setFocus();
  QWidget dialog;
  auto* font = new QPlainTextEdit(&dialog);
  font->setStatusTip("Font|The font of the editor <and> the results.");
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  font->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == font; }, 2000));
  EXPECT_EQ(Rendered(assistant), "Font\n\nThe font of the editor <and> the results.");
  EXPECT_TRUE(assistant.Text().startsWith("<B>Font</B>")) << assistant.Text().toStdString();
}

TEST_F(AssistantPaneTest, AnErrorShowsTheHiddenPanelAndDismissHidesItAgain) {
  TFrameAssistant& assistant = *FForm->FrameAssistant;
  FForm->PanelAssistant->hide();
  assistant.ShowError("Title", "Message");
  EXPECT_TRUE(FForm->PanelAssistant->toggleViewAction()->isChecked());
  EXPECT_EQ(Rendered(assistant), "Title\n\nMessage\n\nDismiss");
  // Hints wait while the error shows.
  QStatusTipEvent hover(QString("a hint"));
  QApplication::sendEvent(FForm.get(), &hover);
  EXPECT_EQ(Rendered(assistant), "Title\n\nMessage\n\nDismiss");

  Q_EMIT assistant.HTMLabel()->linkActivated("CLEARERROR");
  EXPECT_FALSE(assistant.ShowingError());
  EXPECT_FALSE(FForm->PanelAssistant->toggleViewAction()->isChecked());
  EXPECT_EQ(assistant.Text(), "");
}

TEST_F(AssistantPaneTest, ALinkShowsItsPaneAndFocusesTheControl) {
  FForm->PanelResults->raise();
  Q_EMIT FForm->FrameAssistant->HTMLabel()->linkActivated("Action.combosearchtype");
  auto* description = FForm->FrameAction->findChild<QComboBox*>("ComboSearchType");
  ASSERT_TRUE(WaitUntil([&] { return description->hasFocus(); }, 2000));
  // An unknown prefix does nothing; a help link opens its page.
  Q_EMIT FForm->FrameAssistant->HTMLabel()->linkActivated("Nowhere.ComboSearchType");
  EXPECT_EQ(FForm->HelpWindow(), nullptr);
  Q_EMIT FForm->FrameAssistant->HTMLabel()->linkActivated("HELP.Start");
  ASSERT_NE(FForm->HelpWindow(), nullptr);
  EXPECT_EQ(FForm->HelpWindow()->CurrentPage(), "start.html");
  EXPECT_TRUE(FPresenter.Shown.empty());
}

TEST(AssistantPaneFiles, AFileNameFromOutsideIsShownLiterally) {
  TScriptedPresenter presenter;
  TTempDir dir;
  const std::string name = dir.Write("<a&b>.mxa", "<scandroft version=");
  auto form = OpenWindow({name});
  ASSERT_TRUE(WaitIdle(*form));
  TFrameAssistant& assistant = *form->FrameAssistant;
  EXPECT_TRUE(assistant.ShowingError());
  const std::string shown = Rendered(assistant);
  EXPECT_EQ(shown.rfind("Unable to Open Scandroft Action", 0), 0u) << shown;
  EXPECT_NE(shown.find("<a&b>.mxa"), std::string::npos) << shown;
}

// A settings file saved in another encoding resets every setting: the
// window says so at start, naming the file and the copy kept of it.
TEST(AssistantPaneFiles, DamagedSettingsAreToldAtStartWithTheKeptCopy) {
  InitWindowTests();
  const std::string folder = TestHome() + "/.config/Scandroft";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string settings = folder + "/Scandroft3.ini";
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("[Main]\r\nRememberSearchTerms=3\r\n")) utf16 += std::string{c, '\0'};
  WriteFile(settings, utf16);
  TScriptedPresenter presenter;
  {
    auto form = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*form));
    TFrameAssistant& assistant = *form->FrameAssistant;
    EXPECT_TRUE(assistant.ShowingError());
    EXPECT_TRUE(form->PanelAssistant->toggleViewAction()->isChecked());
    const std::string shown = Rendered(assistant);
    EXPECT_EQ(shown.rfind("Damaged settings", 0), 0u) << shown;
    EXPECT_NE(shown.find("\"" + settings + "\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("kept as \"" + settings + ".bad\""), std::string::npos) << shown;
    form->close();
  }
  EXPECT_EQ(ReadFile(settings + ".bad"), utf16);
  // Saved cleanly on closing: the next start has nothing to tell.
  auto again = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*again));
  EXPECT_FALSE(again->FrameAssistant->ShowingError()) << Rendered(*again->FrameAssistant);
  again->close();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace scandroft::test
