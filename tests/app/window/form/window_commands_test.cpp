// The main window's own commands, offscreen: the preferences reaching
// every view, the caption, links to controls, opening a file in the
// editor, the run buttons' links on the action toolbar, and the Help menu's
// pages and dialogs.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/panes/assistant_state.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/toolbar_link.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/help/help_window.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "model/action/action.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/schemes/cscs_list.h"
#include "model/library/library.h"
#include "editor_controls/font_data.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/product_version.h"
#include "ui/controls/web_link.h"
#include "ui/download/scheme_download.h"
#include "ui/prefs/prefs.h"
#include "ui/prefs/proxy_settings.h"
#include "ui/qt/about_forms.h"
#include "ui/qt/prefs_form.h"
#include "ui/qt/small_controls_qt.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

// The font names of the editor views below a pane.
std::set<std::string> FontNames(QWidget* pane) {
  std::set<std::string> names;
  // The widgets have no meta-object of their own: qobject_cast cannot tell them.
  for (QWidget* widget : pane->findChildren<QWidget*>())
    if (auto* view = dynamic_cast<EditorControlWidget*>(widget))
      names.insert(view->Control().Font().Name);
  return names;
}

class WindowCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::remove_all(TestHome() + "/.config/Scandroft");
    FForm = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*FForm));
    SetWebLinkStarter([this](const std::vector<std::string>& argv) { FStarted.push_back(argv); });
  }
  void TearDown() override {
    SetWebLinkStarter({});
    FForm->close();
    FForm.reset();
  }

  // Runs the preferences command; inside the dialog both font buttons are
  // pressed (regex font, then editor font) and OK or Cancel.
  void RunPrefs(bool ok) {
    // Once the dialog is up and modal.
    auto* poll = new QTimer(FForm.get());
    QObject::connect(poll, &QTimer::timeout, FForm.get(), [this, ok, poll] {
      auto* dialog = dynamic_cast<TFormScandroftPrefs*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      EXPECT_EQ(dialog, FForm->PrefsDialog());
      int asked = 0;
      dialog->AskFont = [&asked](QFont& font, bool) {
        font.setFamily(asked++ == 0 ? "RegexProbeFont" : "EditProbeFont");
        return true;
      };
      dialog->BtnRegexFont->click();
      dialog->BtnEditFont->click();
      (ok ? dialog->BtnOK : dialog->BtnCancel)->click();
    });
    poll->start(20);
    FForm->ActionPrefs->trigger();
  }

  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
  std::vector<std::vector<std::string>> FStarted;
};

TEST_F(WindowCommandsTest, PreferencesReachEveryViewOnOkAndCancelChangesNone) {
  const std::set<std::string> actionBefore = FontNames(FForm->FrameAction);
  const std::set<std::string> editorBefore = FontNames(FForm->FrameEditor);
  RunPrefs(false);
  EXPECT_EQ(FontNames(FForm->FrameAction), actionBefore);
  EXPECT_EQ(FontNames(FForm->FrameEditor), editorBefore);
  EXPECT_FALSE(fs::exists(TestHome() + "/.config/Scandroft/Scandroft3.ini"));

  RunPrefs(true);
  // The search and replacement boxes take the regex font; the editor, the
  // results and the undo views the editor font.
  EXPECT_EQ(FForm->FrameAction->EditSearchText->Control().Font().Name, "RegexProbeFont");
  EXPECT_EQ(FForm->FrameAction->EditReplaceText->Control().Font().Name, "RegexProbeFont");
  EXPECT_EQ(FontNames(FForm->FrameEditor), std::set<std::string>{"EditProbeFont"});
  EXPECT_EQ(FontNames(FForm->FrameResults), std::set<std::string>{"EditProbeFont"});
  // The undo pane's view joins as the pane shows it.
  for (const std::string& name : FontNames(FForm->FrameUndo)) EXPECT_EQ(name, "EditProbeFont");
  // And the settings are saved at once.
  const std::string stored = ReadFile(TestHome() + "/.config/Scandroft/Scandroft3.ini");
  EXPECT_NE(stored.find("EditProbeFont"), std::string::npos);
  EXPECT_NE(stored.find("RegexProbeFont"), std::string::npos);
}

// The preferences' whole size shows every page whole: all tabs, no scroll
// bars. The dialog opens at it (within the screen), then at the size the
// user left it, also after a restart.
TEST_F(WindowCommandsTest, ThePreferencesShowEveryPageWholeAndKeepTheUsersSize) {
  {
    TFormScandroftPrefs dialog;
    dialog.show();
    // Whatever room the screen has.
    dialog.resize(dialog.WholePagesSize());
    QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (int page = 0; page < dialog.Pages->count(); ++page) {
      dialog.Pages->setCurrentIndex(page);
      QApplication::processEvents();
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << dialog.Pages->tabText(page).toStdString();
      EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << dialog.Pages->tabText(page).toStdString();
    }
    EXPECT_LE(dialog.Pages->tabBar()->sizeHint().width(), dialog.Pages->width());
    dialog.hide();
  }
  QSize opened, wanted;
  auto open = [&](bool resize) {
    auto* poll = new QTimer(FForm.get());
    QObject::connect(poll, &QTimer::timeout, FForm.get(), [&, resize, poll] {
      auto* dialog = dynamic_cast<TFormScandroftPrefs*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      opened = dialog->size();
      wanted = dialog->WholePagesSize();
      if (resize) dialog->resize(opened - QSize(40, 30));
      dialog->BtnCancel->click();
    });
    poll->start(20);
    FForm->ActionPrefs->trigger();
  };
  open(true);
  const QSize room = QApplication::primaryScreen()->geometry().size() - QSize(32, 32);
  EXPECT_GE(opened.width(), std::min(wanted.width(), room.width()));
  EXPECT_GE(opened.height(), std::min(wanted.height(), room.height()));
  const QSize chosen = opened - QSize(40, 30);
  open(false);
  EXPECT_EQ(opened, chosen);
  FForm->close();
  FForm = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*FForm));
  open(false);
  EXPECT_EQ(opened, chosen);
}

TEST_F(WindowCommandsTest, TheCaptionNamesTheEditorsFileAndOpeningShowsTheEditor) {
  EXPECT_EQ(FForm->windowTitle().toStdString(), "Scandroft");
  TTempDir dir;
  const std::string file = dir.Write("notes.txt", "one\ntwo\n");
  FForm->PanelResults->raise();
  ASSERT_TRUE(FForm->OpenFileInEditor(file));
  EXPECT_TRUE(WaitUntil([&] { return FForm->FrameEditor->isVisible(); }, 2000));
  FForm->UpdateCaption();
  EXPECT_EQ(FForm->windowTitle().toStdString(), "Scandroft - [notes.txt] ");
  EXPECT_EQ(FForm->windowIconText().toStdString(), "[notes.txt] - Scandroft");
  // A file that cannot be opened is reported, and the editor is not shown
  // for it.
  FForm->PanelResults->raise();
  FPresenter.Answers = {mrCancel};
  EXPECT_FALSE(FForm->OpenFileInEditor(dir / "missing.txt"));
  EXPECT_TRUE(FPresenter.Saw("missing.txt"));
}

TEST_F(WindowCommandsTest, TheActionPanesFileNamesTheCaptionAndItsAddGoesToTheLibrary) {
  TTempDir dir;
  const std::string file = dir / "swap words.mxs";
  FForm->FrameAction->SaveActionFile(file);
  EXPECT_EQ(FForm->windowTitle().toStdString(), "Scandroft - [swap words.mxs] ");

  const int before = FForm->FrameLibrary->Library().Count();
  TScandroftAction action;
  action.Comments = u"Swaps two words";
  ASSERT_TRUE(FForm->FrameAction->OnAddToLibrary);
  FForm->FrameAction->OnAddToLibrary(action);
  EXPECT_EQ(FForm->FrameLibrary->Library().Count(), before + 1);
  EXPECT_TRUE(FForm->PanelLibrary->isVisible());
}

// First use: nothing marked, a preview sends the user to a command of "the
// File Selector menu"; the menu bar shows that menu, with that command, and
// an Alt key opens it.
TEST_F(WindowCommandsTest, TheFileSelectorMenuTheAssistantNamesIsOnTheMenuBar) {
  FForm->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  const std::string told = FForm->FrameAssistant->Text().toStdString();
  std::smatch words;
  ASSERT_TRUE(std::regex_search(told, words, std::regex("select \"([^\"]+)\" from the (File Selector) menu")))
      << told;
  QMenu* menu = nullptr;
  for (QAction* entry : FForm->menuBar()->actions())
    if (QString(entry->text()).remove('&').toStdString() == words[2].str()) {
      menu = entry->menu();
      EXPECT_NE(entry->text().indexOf('&'), -1) << "no Alt key";
    }
  ASSERT_NE(menu, nullptr) << "no \"" << words[2] << "\" menu on the menu bar";
  bool found = false;
  for (QAction* command : menu->actions())
    found = found || QString(command->text()).remove('&').toStdString() == words[1].str();
  EXPECT_TRUE(found) << "the menu has no \"" << words[1] << "\"";
}

// Every "Pane.Control" link written in the sources reaches a visible
// control that takes the focus; the list grows as the panes add links.
TEST_F(WindowCommandsTest, EveryLinkInTheSourcesFocusesItsControl) {
  std::set<std::string> links;
  const std::regex href("href=\\\\\"((FileSelector|Action|Library|Results|Editor|Undo)\\.[A-Za-z0-9_]+)");
  for (const char* folder : {"app", "ui", "engine", "model"})
    for (const auto& entry : fs::recursive_directory_iterator(std::string(SCANDROFT_SOURCE_DIR) + "/" + folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadFile(entry.path().string());
      for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it)
        links.insert((*it)[1].str());
    }
  ASSERT_FALSE(links.empty());
  FForm->show();
  QApplication::setActiveWindow(FForm.get());
  for (const std::string& link : links) {
    FForm->PanelAssistant->raise();
    FForm->ShowTopic(link);
    const std::string name = link.substr(link.find('.') + 1);
    EXPECT_TRUE(WaitUntil([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus && focus->objectName().toStdString() == name;
    }, 2000)) << link;
  }
  // Other prefixes, and help words the help does not know, do nothing.
  for (const char* link : {"Nowhere.ComboSearchType", "help.contents", "ComboSearchType", ""})
    FForm->ShowTopic(link);
  EXPECT_TRUE(FPresenter.Shown.empty());
  EXPECT_EQ(FForm->HelpWindow(), nullptr);
  FForm->ShowTopic("HELP.Regex");
  ASSERT_NE(FForm->HelpWindow(), nullptr);
  EXPECT_EQ(FForm->HelpWindow()->CurrentPage(), "regex.html");
}

// A desktop without a browser: xdg-open missing, or there and failing as it
// does when it finds no handler. Each page command says so with the address.
TEST_F(WindowCommandsTest, WebPagesWithoutABrowserSayWhereThePageIs) {
  SetWebLinkStarter({});
  TTempDir bin;
  for (const bool present : {false, true}) {
    if (present) {
      const std::string handler = bin.Write("xdg-open", "#!/bin/sh\nexit 3\n");
      fs::permissions(handler, fs::perms::owner_all);
    }
    const TScopedEnv path("PATH", bin.Path());
    for (QAction* command : {FForm->ActionHelpWeb, FForm->ActionHelpVersion}) {
      FPresenter.Shown.clear();
      command->trigger();
      const std::string address = command == FForm->ActionHelpWeb
                                      ? "https://www.scandroft.example/"
                                      : "https://www.orvane.example/cgi-bin/version.pl?ver=110";
      EXPECT_TRUE(WaitUntil([&] { return FPresenter.Saw(address); }, 5000))
          << command->objectName().toStdString() << (present ? " failing" : " missing");
      EXPECT_TRUE(FPresenter.Saw("No web browser"));
    }
  }
}

TEST_F(WindowCommandsTest, WebPagesOpenThroughTheLinkOpenerAndTopicsOpenTheirPages) {
  FForm->ActionHelpWeb->trigger();
  FForm->ActionHelpVersion->trigger();
  ASSERT_EQ(FStarted.size(), 2u);
  EXPECT_EQ(FStarted[0], (std::vector<std::string>{"xdg-open", "https://www.scandroft.example/"}));
  EXPECT_EQ(FStarted[1], (std::vector<std::string>{
                             "xdg-open", "https://www.orvane.example/cgi-bin/version.pl?ver=110"}));
  const struct {
    QAction* Command;
    const char* Page;
  } topics[] = {{FForm->ActionHelpContents, "index.html"},
                {FForm->ActionHelpStart, "start.html"},
                {FForm->ActionHelpExamples, "examples.html"},
                {FForm->ActionHelpKeyboard, "keyboard.html"},
                {FForm->ActionHelpCommandLine, "commandline.html"},
                {FForm->ActionHelpRegexQuick, "regexquick.html"},
                {FForm->ActionHelpRegex, "regex.html"}};
  for (const auto& t : topics) {
    t.Command->trigger();
    ASSERT_NE(FForm->HelpWindow(), nullptr);
    EXPECT_TRUE(FForm->HelpWindow()->isVisible());
    EXPECT_EQ(FForm->HelpWindow()->CurrentPage(), t.Page) << t.Command->objectName().toStdString();
    EXPECT_NE(FForm->HelpWindow()->Browser->toPlainText().toStdString(), "");
  }
  EXPECT_TRUE(FPresenter.Shown.empty());
}

TEST(AboutBox, APressOpensTheHomePageFromTheCornerAndClosesElsewhere) {
  InitWindowTests();
  std::vector<std::string> opened;
  SetWebLinkStarter([&](const std::vector<std::string>& argv) { opened.push_back(argv.at(1)); });
  TScandroftLinks links;
  links.HomePage = "https://home.example/";
  const struct {
    int X, Y;
    bool Opens;
  } cases[] = {{300, 151, false}, {301, 150, false}, {301, 151, true},
               {419, 199, true},  {0, 0, false},     {300, 199, false}};
  for (const auto& c : cases) {
    opened.clear();
    TAboutBox box(links);
    box.show();
    QTest::mouseClick(box.Image, Qt::LeftButton, {}, QPoint(c.X, c.Y));
    EXPECT_EQ(opened, c.Opens ? std::vector<std::string>{"https://home.example/"}
                              : std::vector<std::string>{})
        << c.X << "," << c.Y;
    EXPECT_EQ(box.isVisible(), c.Opens) << c.X << "," << c.Y;
  }
  TAboutBox box(links);
  EXPECT_EQ(box.LabelVersion->text().toStdString(), "Version " + std::string(ProductVersion()) +
                                                     ", released on " + ProductReleaseDate());
  box.show();
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
  box.show();
  box.BtnThanks->click();
  EXPECT_FALSE(box.isVisible());
  SetWebLinkStarter({});
}

TEST(SupportDialog, TheMemoNamesBothVersionsAndTheLinkMailsWithTheSubject) {
  InitWindowTests();
  std::vector<std::string> opened;
  SetWebLinkStarter([&](const std::vector<std::string>& argv) { opened.push_back(argv.at(1)); });
  TFormTechSupport dialog({}, {"Debian GNU/Linux 12 (bookworm)", "6.1.0-13-amd64"});
  EXPECT_EQ(dialog.Memo->toPlainText().toStdString(),
            "Scandroft version: " + std::string(ProductVersion()) +
                "\n  Linux version: Debian GNU/Linux 12 (bookworm) 6.1.0-13-amd64");
  EXPECT_EQ(dialog.URLLabel->text().toStdString(), "support@orvane.example");
  dialog.show();
  QTest::mouseClick(dialog.URLLabel, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:support@orvane.example?Subject=Scandroft%20" +
                                             std::string(ProductVersion())});
  TFormTechSupport noKernel({}, {"Linux", ""});
  EXPECT_EQ(noKernel.Memo->toPlainText().toStdString(),
            "Scandroft version: " + std::string(ProductVersion()) + "\n  Linux version: Linux ");
  SetWebLinkStarter({});
}

// The about box, the support dialog, the assistant's welcome and the scheme
// download's user agent name the project's version and the build's release
// date, and no other version or date.
TEST(ProgramVersion, TheFourPlacesShowTheBuildsVersionAndDate) {
  InitWindowTests();
  TTempDir dir;
  fs::create_directories(dir / "schemes");
  TCSCSList schemes(dir / "schemes");
  TProxySettings proxy{TProxySettings::TNoDetection{}};
  TAboutBox about;
  TFormTechSupport support({}, {"Linux", ""});
  const std::vector<std::pair<std::string, std::string>> places = {
      {"about box", about.LabelVersion->text().toStdString()},
      {"support dialog", support.Memo->toPlainText().toStdString()},
      {"assistant", TAssistantState().Text()},
      {"user agent", TSchemeDownload(schemes, proxy).UserAgent},
  };
  static const std::regex kVersion("[0-9]+(\\.[0-9]+)+");
  static const std::regex kDate("[0-9]+ [A-Z][a-z]+ [0-9]{4}");
  for (const auto& [place, text] : places) {
    SCOPED_TRACE(place + ": " + text);
    std::vector<std::string> versions, dates;
    for (std::sregex_iterator i(text.begin(), text.end(), kVersion), end; i != end; ++i)
      versions.push_back(i->str());
    for (std::sregex_iterator i(text.begin(), text.end(), kDate), end; i != end; ++i)
      dates.push_back(i->str());
    EXPECT_EQ(versions, std::vector<std::string>{SCANDROFT_PROJECT_VERSION});
    // The support dialog and the user agent name no date.
    if (!dates.empty()) {
      EXPECT_EQ(dates, std::vector<std::string>{ProductReleaseDate()});
    }
    EXPECT_EQ(dates.empty(), place == "support dialog" || place == "user agent");
  }
}

// The run buttons on the action pane's toolbar are named after the action;
// the commands themselves (menus, keys) keep their names.
TEST_F(WindowCommandsTest, TheRunButtonLinksOnTheActionToolbarCarryTheActionsCaptions) {
  TFrameAction& pane = *FForm->FrameAction;
  auto* bar = pane.findChild<QToolBar*>("ToolbarAction");
  ASSERT_TRUE(bar);
  TToolbarLink* execute = nullptr;
  TToolbarLink* quick = nullptr;
  FForm->FindActionButtonLinks(execute, quick);
  ASSERT_TRUE(execute && quick);
  EXPECT_EQ(execute->Command(), pane.ActionExecute);
  EXPECT_EQ(quick->Command(), pane.ActionQuickExecute);
  EXPECT_TRUE(bar->actions().contains(execute));
  auto button = [&](QAction* link) { return qobject_cast<QToolButton*>(bar->widgetForAction(link)); };
  ASSERT_TRUE(button(execute) && button(quick));
  const struct {
    TActionType Action;
    TTargetType Target;
    const char* Execute;
    const char* Quick;
  } cases[] = {
      {atFind, ttMove, "Move Files", "Quick Move"},
      {atCollect, ttNone, "Search", "Quick Search"},
      {atReplace, ttSame, "Replace", "Quick Replace"},
  };
  for (const auto& c : cases) {
    TScandroftAction action;
    action.ActionType = c.Action;
    action.TargetType = c.Target;
    pane.SetAction(action);
    EXPECT_EQ(button(execute)->text(), c.Execute);
    EXPECT_EQ(button(quick)->text(), c.Quick);
    EXPECT_EQ(pane.ActionExecute->text(), "&Execute");
    EXPECT_EQ(pane.ActionQuickExecute->text(), "&Quick Execute");
  }
  // The button follows its command: disabled with it (keeping its own
  // caption), and a click runs the command.
  pane.ActionExecute->setEnabled(false);
  EXPECT_FALSE(button(execute)->isEnabled());
  EXPECT_EQ(button(execute)->text(), "Replace");
  pane.ActionExecute->setEnabled(true);
  EXPECT_TRUE(button(execute)->isEnabled());
  QObject::disconnect(pane.ActionExecute, &QAction::triggered, nullptr, nullptr);
  int runs = 0;
  QObject::connect(pane.ActionExecute, &QAction::triggered, [&] { ++runs; });
  button(execute)->click();
  EXPECT_EQ(runs, 1);
  // A toolbar without the links: none found, and renaming skips them.
  bar->removeAction(execute);
  bar->removeAction(quick);
  FForm->FindActionButtonLinks(execute, quick);
  EXPECT_EQ(execute, nullptr);
  EXPECT_EQ(quick, nullptr);
  TScandroftAction find;
  find.ActionType = atFind;
  find.TargetType = ttDelete;
  pane.SetAction(find);
  EXPECT_EQ(pane.ActionExecute->iconText(), "Execute");
}

}  // namespace
}  // namespace scandroft::test
