// The window's shape between starts: fixed layouts, the dock blob kept in
// its own store under matching versions, looks and icon sizes.
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QScreen>
#include <QDockWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/panes/dock_layouts.h"
#include "app/window/action/frame_action.h"
#include "model/action/action.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/help/help_window.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "ui/qt/history_qt.h"
#include "app/window/results/frame_results.h"
#include "ui/qt/results_widgets.h"
#include "editor_controls/ide/editor_ide.h"
#include "ui/results/results_views.h"
#include "platform/settings.h"
#include "model/stored/stored_files.h"
#include "tests/app/window/common/window_rig.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

// Where each panel is: area, floating, shown, and the panels tabbed with
// it. Sizes settle by a few pixels after a restore, so they are left out.
std::string Shape(TFormScandroft& form) {
  QStringList panels;
  for (QDockWidget* panel : form.findChildren<QDockWidget*>()) {
    QStringList tabs;
    for (QDockWidget* tab : form.tabifiedDockWidgets(panel)) tabs << tab->objectName();
    tabs.sort();
    panels << panel->objectName() + ":" + QString::number(form.dockWidgetArea(panel)) +
                  (panel->isFloating() ? "F" : "") + (panel->isHidden() ? "H" : "") + "[" +
                  tabs.join(",") + "]";
  }
  panels.sort();
  return panels.join(" ").toStdString();
}

class WindowLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::remove_all(Folder());
  }
  void TearDown() override { fs::remove_all(Folder()); }
  static std::string Folder() { return TestHome() + "/.config/Scandroft"; }

  std::unique_ptr<TFormScandroft> Open() {
    auto form = OpenWindow({});
    EXPECT_TRUE(WaitIdle(*form));
    return form;
  }
  static void Close(std::unique_ptr<TFormScandroft>& form) {
    form->close();
    form.reset();
  }
  static std::string StoredDocks() {
    TMemIniFile store(Folder() + "/Scandroft3-Docking.ini");
    return store.ReadBinary("Docking", "State");
  }

  TScriptedPresenter FPresenter;
};

TEST_F(WindowLayoutTest, FirstStartShowsTheDesignedLayoutAndClosingKeepsTheThreeStores) {
  auto form = Open();
  const QByteArray designed = form->saveState(300);
  EXPECT_FALSE(form->PanelResults->isFloating());
  EXPECT_FALSE(form->OfficeLook());
  Close(form);
  for (const char* name : {"Scandroft3.ini", "Scandroft3-Toolbars.ini", "Scandroft3-Docking.ini"})
    EXPECT_TRUE(fs::exists(Folder() + "/" + name)) << name;
  EXPECT_EQ(StoredDocks(), designed.toStdString());
}

TEST_F(WindowLayoutTest, ALayoutComesBackAtTheNextStartOnlyUnderTheCurrentVersions) {
  auto form = Open();
  form->ApplyDockLayout(static_cast<int>(TDockLayout::Widescreen));
  form->SetLargeIcons(true);
  const QByteArray wide = form->saveState(300);
  const std::string wideShape = Shape(*form);
  EXPECT_EQ(form->dockWidgetArea(form->PanelFileSelector), Qt::LeftDockWidgetArea);
  EXPECT_EQ(form->tabifiedDockWidgets(form->PanelResults).size(), 2);
  Close(form);
  EXPECT_EQ(StoredDocks(), wide.toStdString());

  form = Open();
  EXPECT_EQ(Shape(*form), wideShape);
  EXPECT_TRUE(form->LargeIcons());
  for (QToolBar* bar : form->findChildren<QToolBar*>()) EXPECT_EQ(bar->iconSize().width(), 24);
  Close(form);

  // Another program version's arrangement is ignored, not converted.
  {
    TMemIniFile store(Folder() + "/Scandroft3.ini");
    store.WriteInteger("State", "DockingVersion", 299);
    store.UpdateFile();
  }
  form = Open();
  EXPECT_NE(Shape(*form), wideShape);
  EXPECT_EQ(form->tabifiedDockWidgets(form->PanelResults).size(), 3);  // as designed
  Close(form);
}

TEST_F(WindowLayoutTest, LayoutCommandsPlaceEveryPanelAndRestoreGoesBack) {
  auto form = Open();
  const std::string designed = Shape(*form);
  form->ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
  EXPECT_EQ(form->dockWidgetArea(form->PanelFileSelector), Qt::LeftDockWidgetArea);
  EXPECT_EQ(form->dockWidgetArea(form->PanelAssistant), Qt::LeftDockWidgetArea);
  EXPECT_EQ(form->dockWidgetArea(form->PanelEditor), Qt::RightDockWidgetArea);
  EXPECT_EQ(form->tabifiedDockWidgets(form->PanelAction).size(), 2);
  for (QDockWidget* panel : form->findChildren<QDockWidget*>()) EXPECT_TRUE(panel->isVisible());
  // One screen offscreen: the dual layouts are off.
  EXPECT_FALSE(form->ActionViewDualMonitorTabbed->isEnabled());
  EXPECT_NE(Shape(*form), designed);
  form->RestoreDesignedLayout();
  EXPECT_EQ(Shape(*form), designed);
  form->SetOfficeLook(true);
  EXPECT_TRUE(form->ActionViewOffice->isChecked());
  Close(form);
  form = Open();
  EXPECT_TRUE(form->OfficeLook());
  form->SetOfficeLook(false);
  Close(form);
}

// Where every docked panel lies in the window, by name.
std::map<std::string, QRect> Places(TFormScandroft& form) {
  std::map<std::string, QRect> places;
  for (QDockWidget* panel : form.findChildren<QDockWidget*>())
    if (panel->isVisible() && !panel->isFloating()) places[panel->objectName().toStdString()] = panel->geometry();
  return places;
}

std::string Describe(const std::map<std::string, QRect>& places) {
  std::string text;
  for (const auto& [name, r] : places)
    text += name + " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
            std::to_string(r.width()) + "x" + std::to_string(r.height()) + "\n";
  return text;
}

// What is saved is what comes back: three starts in a row leave every
// splitter where the user put it.
TEST_F(WindowLayoutTest, ThreeRestartsLeaveEverySplitterWhereItWas) {
  auto form = Open();
  // Within the offscreen screen, which the next start fits the window to.
  form->resize(780, 560);
  ASSERT_TRUE(WaitUntil([&] { return form->size() == QSize(780, 560); }, 5000))
      << form->width() << "x" << form->height() << " min " << form->minimumSizeHint().width() << "x"
      << form->minimumSizeHint().height();
  // The user's splitters, away from where the design put them.
  form->resizeDocks({form->PanelFileSelector, form->PanelAssistant}, {330, 150}, Qt::Vertical);
  form->resizeDocks({form->PanelFileSelector, form->PanelAction}, {300, 470}, Qt::Horizontal);
  form->resizeDocks({form->PanelAction, form->PanelResults}, {260, 220}, Qt::Vertical);
  QApplication::processEvents();
  const std::map<std::string, QRect> places = Places(*form);
  ASSERT_GE(places.size(), 4u);
  Close(form);
  for (int start = 1; start <= 3; ++start) {
    form = Open();
    ASSERT_TRUE(WaitUntil([&] { return form->size() == QSize(780, 560); }, 5000))
        << start << ": " << form->width() << "x" << form->height();
    QApplication::processEvents();
    EXPECT_EQ(Describe(Places(*form)), Describe(places)) << "start " << start;
    Close(form);
  }
}

// Each pane's toolbar: hidden from View > Toolbars, hidden again at the
// next start, 24 px with large icons, shown again by a layout command.
TEST_F(WindowLayoutTest, PaneToolbarsKeepTheirVisibilityInTheToolbarsStore) {
  auto form = Open();
  auto* results = form->FrameResults->findChild<QToolBar*>("BarResults");
  auto* editor = form->FrameEditor->findChild<QToolBar*>("BarEditor");
  ASSERT_TRUE(results && editor);
  QAction* toggle = form->findChild<QAction*>("ShowBarResults");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text().toStdString(), "Results");
  toggle->trigger();
  EXPECT_TRUE(results->isHidden());
  form->SetLargeIcons(true);
  Close(form);
  {
    TMemIniFile store(Folder() + "/Scandroft3-Toolbars.ini");
    EXPECT_FALSE(store.ReadBool("PaneToolbars", "BarResults", true));
    EXPECT_TRUE(store.ReadBool("PaneToolbars", "BarEditor", false));
  }
  form = Open();
  results = form->FrameResults->findChild<QToolBar*>("BarResults");
  editor = form->FrameEditor->findChild<QToolBar*>("BarEditor");
  EXPECT_TRUE(results->isHidden());
  EXPECT_FALSE(editor->isHidden());
  EXPECT_EQ(editor->iconSize(), QSize(24, 24));
  EXPECT_EQ(results->iconSize(), QSize(24, 24));
  form->ApplyDockLayout(static_cast<int>(TDockLayout::Widescreen));
  EXPECT_FALSE(results->isHidden());
  form->SetLargeIcons(false);
  Close(form);
}

// The toolbars' icons are the small ones at the first start as at every
// later one, until Large Icons is chosen.
TEST_F(WindowLayoutTest, TheFirstStartsIconsAreTheOnesOfTheNextStarts) {
  for (int start = 0; start < 2; ++start) {
    auto form = Open();
    EXPECT_FALSE(form->LargeIcons());
    for (QToolBar* bar : form->findChildren<QToolBar*>())
      EXPECT_EQ(bar->iconSize(), QSize(16, 16)) << "start " << start << " " << bar->objectName().toStdString();
    Close(form);
  }
}

// The part of w its scroll area shows.
bool WhollyInSight(QWidget* w, QScrollArea* scroll) {
  const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
  return scroll->viewport()->rect().contains(r);
}

// Drags the splitter between the action and the results panes by dy
// pixels, as the mouse does. It lies right above the results, below the
// action's tabs when it has some.
void DragActionSplitter(TFormScandroft& form, int dy) {
  QWindow* window = form.windowHandle();
  const QRect a = form.PanelAction->geometry(), r = form.PanelResults->geometry();
  const QPoint from((a.left() + a.right()) / 2, r.top() - 3);
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  QTest::mouseMove(window, from + QPoint(0, dy / 2));
  QTest::mouseMove(window, from + QPoint(0, dy));
  QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, dy));
}

// The first start's action pane shows without scrolling the whole action
// (search, target and comments) and, switched to a search-and-replace, its
// rows down to the target.
TEST_F(WindowLayoutTest, TheFirstStartShowsTheWholeActionWithoutScrolling) {
  auto form = Open();
  form->resize(1180, 760);
  ASSERT_TRUE(WaitUntil([&] { return form->size() == QSize(1180, 760); }, 5000));
  form->RestoreDesignedLayout();
  TFrameAction& action = *form->FrameAction;
  auto* scroll = action.findChild<QScrollArea*>("ScrollAction");
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(action.Action().ActionType, atSearch);
  struct TCase {
    int Type;  // the action type box's row
    std::vector<QWidget*> Shown;
  };
  const TCase cases[] = {
      {1, {action.EditSearchText, action.ComboTargetLocation, action.EditComments}},
      {2, {action.EditSearchText, action.EditReplaceText, action.ComboTargetLocation}},
  };
  for (const TCase& c : cases) {
    action.ComboActionType->setCurrentIndex(c.Type);
    ASSERT_EQ(action.EditReplaceText->isHidden(), c.Type == 1);
    for (QWidget* w : c.Shown) {
      EXPECT_TRUE(WaitUntil([&] { return WhollyInSight(w, scroll); }, 3000))
          << "type " << c.Type << " " << w->objectName().toStdString() << ": viewport "
          << scroll->viewport()->height() << " of " << action.Heights().Whole;
    }
  }
  EXPECT_GT(form->FrameResults->height(), 150);
  Close(form);
}

// At the first start's size of a 1280x800 screen a plain search leaves the
// results most of the height; a search-and-replace takes what its rows
// need, and back. A splitter the user moved stays where it is.
TEST_F(WindowLayoutTest, TheActionPaneTakesWhatTheActionShowsAndTheResultsTheRest) {
  auto form = Open();
  form->resize(1280, 800);
  ASSERT_TRUE(WaitUntil([&] { return form->size() == QSize(1280, 800); }, 5000));
  form->RestoreDesignedLayout();
  TFrameAction& action = *form->FrameAction;
  auto* scroll = action.findChild<QScrollArea*>("ScrollAction");
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(action.Action().ActionType, atSearch);
  TVXEditorIDE& results = form->FrameResults->ResultsView()->Control().IDE();
  auto resultsLines = [&] { return results.LinesPerPage(); };
  // The part of w in sight: all, none, or cut.
  auto cut = [&](QWidget* w) {
    const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    const QRect seen = scroll->viewport()->rect();
    return seen.intersects(r) && !seen.contains(r);
  };
  struct TCase {
    int Type;  // the action type box's row
    int ResultsLines;  // with the whole action in sight, without scrolling
    std::vector<QWidget*> Shown;
  };
  const TCase cases[] = {
      {1, 12, {action.EditSearchText, action.ComboTargetLocation, action.EditComments}},
      {2, 0, {action.EditSearchText, action.EditReplaceText, action.ComboTargetLocation,
              action.ComboBackupLocation}},
      {1, 12, {action.EditSearchText, action.EditComments}},
      {0, 10, {action.EditSearchText, action.EditComments}},
  };
  for (const TCase& c : cases) {
    action.ComboActionType->setCurrentIndex(c.Type);
    for (QWidget* w : c.Shown)
      EXPECT_TRUE(WaitUntil([&] { return WhollyInSight(w, scroll); }, 3000))
          << "type " << c.Type << " " << w->objectName().toStdString() << ": viewport "
          << scroll->viewport()->height() << " of " << action.Heights().Whole;
    EXPECT_FALSE(cut(action.EditComments)) << "type " << c.Type;
    if (c.ResultsLines == 0) continue;
    EXPECT_TRUE(WaitUntil([&] { return resultsLines() >= c.ResultsLines; }, 3000))
        << "type " << c.Type << ": " << resultsLines() << " results lines";
    // Nothing to scroll and no empty room below the last box.
    EXPECT_TRUE(WaitUntil([&] { return scroll->verticalScrollBar()->maximum() == 0; }, 3000))
        << "type " << c.Type;
    EXPECT_LT(scroll->viewport()->height() - action.Layout().ContentHeight, 40) << "type " << c.Type;
  }

  // The user's splitter, dragged with the mouse: no action type moves it.
  const int fitted = form->PanelAction->height();
  DragActionSplitter(*form, -60);
  QApplication::processEvents();
  const int userHeight = form->PanelAction->height();
  ASSERT_LT(userHeight, fitted - 40);
  action.ComboActionType->setCurrentIndex(2);
  QApplication::processEvents();
  EXPECT_EQ(form->PanelAction->height(), userHeight);
  Close(form);
}

// The first start fits the action pane to the action the window opens
// with: a plain search leaves the results most of the height; a
// search-and-replace from the command line or from an action file shows its
// replace and backup rows, and the user's choice of one does too. A start
// over a saved layout keeps the pane where the user left it.
TEST_F(WindowLayoutTest, TheFirstStartFitsTheActionPaneToTheActionItOpensWith) {
  const fs::path actions = fs::path(TestHome()) / "layout-actions";
  fs::create_directories(actions);
  const std::string actionFile = (actions / "swap.mxa").string();
  {
    TScandroftAction replace;
    replace.ActionType = atReplace;
    replace.SearchType = stLiteral;
    replace.SearchText = u"needle";
    replace.Replacement = u"pin";
    SaveActionFile(actionFile, nullptr, replace);
  }
  const std::vector<std::string> commandLine = {"-replace", "-literal", "-searchtext", "needle",
                                                "-replacetext", "pin"};
  // The view changed after start: the panes change height at the window's
  // own size, and the fit stands, as no splitter moved.
  auto largeIcons = [](TFormScandroft& form) { form.SetLargeIcons(true); };
  auto officeLook = [](TFormScandroft& form) { form.SetOfficeLook(true); };
  // View > Side by Side: the editor shares the column below the action, on
  // a screen tall enough for both under a whole replace.
  auto sideBySide = [](TFormScandroft& form) {
    form.resize(1280, 1024);
    ASSERT_TRUE(WaitUntil([&] { return form.size() == QSize(1280, 1024); }, 5000));
    form.ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
  };
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::function<void(TFormScandroft&)> Then;  // after start, before the choice
    int ChosenType;  // the action type box's row the user picks after start, or -1
    TActionType Type;
    int ResultsLines;  // at least, or 0 when the action needs the room
  };
  const TCase cases[] = {
      {"no arguments", {}, {}, -1, atSearch, 12},
      {"command line replace", commandLine, {}, -1, atReplace, 0},
      {"action file replace", {actionFile}, {}, -1, atReplace, 0},
      {"replace chosen", {}, {}, 2, atReplace, 0},
      {"large icons, then replace chosen", {}, largeIcons, 2, atReplace, 0},
      {"office look, then replace chosen", {}, officeLook, 2, atReplace, 0},
      {"side by side", {}, sideBySide, -1, atSearch, 6},
      {"side by side, then replace chosen", {}, sideBySide, 2, atReplace, 0},
      {"command line replace, side by side", commandLine, sideBySide, -1, atReplace, 0},
  };
  for (const TCase& c : cases) {
    fs::remove_all(Folder());
    auto form = OpenWindow(c.Arguments);
    ASSERT_TRUE(WaitIdle(*form)) << c.Name;
    if (c.Then) {
      c.Then(*form);
      QApplication::processEvents();
    }
    TFrameAction& action = *form->FrameAction;
    if (c.ChosenType >= 0) action.ComboActionType->setCurrentIndex(c.ChosenType);
    ASSERT_EQ(action.Action().ActionType, c.Type) << c.Name;
    auto* scroll = action.findChild<QScrollArea*>("ScrollAction");
    ASSERT_NE(scroll, nullptr);
    std::vector<QWidget*> shown = {action.EditSearchText, action.ComboTargetLocation};
    if (c.Type == atReplace)
      shown.insert(shown.end(), {action.EditReplaceText, action.ComboBackupLocation});
    else
      shown.push_back(action.EditComments);
    // Rows only: a screen narrower than the columns cuts the last one, and
    // its sideways scroll bar is left out here.
    auto rowInSight = [&](QWidget* w) {
      const int top = w->mapTo(scroll->viewport(), QPoint(0, 0)).y();
      const QScrollBar* sideways = scroll->horizontalScrollBar();
      const int seen = scroll->viewport()->height() + (sideways->isVisible() ? sideways->height() : 0);
      return top >= 0 && top + w->height() <= seen;
    };
    for (QWidget* w : shown)
      EXPECT_TRUE(WaitUntil([&] { return rowInSight(w); }, 3000))
          << c.Name << ": " << w->objectName().toStdString() << " at "
          << w->mapTo(scroll->viewport(), QPoint(0, 0)).y() << "+" << w->height()
          << " in a viewport of " << scroll->viewport()->height();
    if (c.ResultsLines > 0) {
      TVXEditorIDE& results = form->FrameResults->ResultsView()->Control().IDE();
      EXPECT_TRUE(WaitUntil([&] { return results.LinesPerPage() >= c.ResultsLines; }, 3000))
          << c.Name << ": " << results.LinesPerPage() << " results lines";
    }
    // Below the results, the editor shares what the action leaves.
    if (form->tabifiedDockWidgets(form->PanelEditor).isEmpty()) {
      EXPECT_NEAR(form->PanelEditor->height(), form->PanelResults->height(), 40) << c.Name;
    }
    if (form->OfficeLook()) form->SetOfficeLook(false);
    Close(form);
  }

  // The layout the last start left, then a start with a replace: the pane
  // stays at the saved height.
  int saved = 0;
  {
    auto form = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*form));
    saved = form->PanelAction->height();
    Close(form);
  }
  auto form = OpenWindow(commandLine);
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_EQ(form->FrameAction->Action().ActionType, atReplace);
  QApplication::processEvents();
  EXPECT_EQ(form->PanelAction->height(), saved);
  Close(form);
  fs::remove_all(actions);
}

// Side by Side in a window of a 1280x800 screen: the least heights of the
// results and the editor leave no room for a whole replace, but its
// replace box shows, and the pane ends between two rows. A splitter the
// user dragged stays.
TEST_F(WindowLayoutTest, SideBySideShowsTheReplaceBoxAboveTheResultsAndTheEditor) {
  auto form = Open();
  form->resize(1180, 760);
  ASSERT_TRUE(WaitUntil([&] { return form->size() == QSize(1180, 760); }, 5000));
  form->ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
  TFrameAction& action = *form->FrameAction;
  auto* scroll = action.findChild<QScrollArea*>("ScrollAction");
  ASSERT_NE(scroll, nullptr);
  action.ComboActionType->setCurrentIndex(2);
  for (QWidget* w : {action.EditSearchText, action.EditReplaceText})
    EXPECT_TRUE(WaitUntil([&] { return WhollyInSight(w, scroll); }, 3000))
        << w->objectName().toStdString() << " in a viewport of " << scroll->viewport()->height();
  // The pane ends between two rows: no box or label is cut.
  QApplication::processEvents();
  for (QWidget* w : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisibleTo(scroll->widget())) continue;
    const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    const QRect seen = scroll->viewport()->rect();
    EXPECT_FALSE(seen.intersects(r) && !seen.contains(r)) << w->objectName().toStdString();
  }

  const int fitted = form->PanelAction->height();
  DragActionSplitter(*form, -60);
  QApplication::processEvents();
  const int userHeight = form->PanelAction->height();
  ASSERT_LT(userHeight, fitted - 40);
  for (int type : {1, 2}) {
    action.ComboActionType->setCurrentIndex(type);
    QApplication::processEvents();
    EXPECT_EQ(form->PanelAction->height(), userHeight) << "type " << type;
  }
  Close(form);
}

// The panels in sight: a tab behind another keeps a place of no meaning.
std::map<std::string, QRect> InSight(std::map<std::string, QRect> places) {
  std::erase_if(places, [](const auto& p) { return p.second.x() < 0 || p.second.y() < 0; });
  return places;
}
std::map<std::string, QRect> InSight(TFormScandroft& form) { return InSight(Places(form)); }

// Restore Default Layout puts the panels where the first start had them,
// sizes too, after another layout.
TEST_F(WindowLayoutTest, RestoreDefaultLayoutGivesTheFirstStartsPlaces) {
  auto form = Open();
  QApplication::processEvents();
  const std::map<std::string, QRect> first = InSight(Places(*form));
  form->ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
  QApplication::processEvents();
  form->RestoreDesignedLayout();
  std::map<std::string, QRect> restored;
  WaitUntil([&] { return (restored = InSight(*form)) == first; }, 2000);
  EXPECT_EQ(Describe(restored), Describe(first));
  Close(form);
}

}  // namespace
}  // namespace scandroft::test

namespace scandroft::test {
namespace {

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// A place kept at twice the scale (twice the screen, just below its top)
// brings the window back wholly on the screen, title bar and bottom; the
// help window opens on it too.
TEST_F(WindowLayoutTest, AWindowKeptAtALargerScaleOpensWhollyOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  {
    fs::create_directories(Folder());
    TMemIniFile store(Folder() + "/Scandroft3.ini");
    store.WriteInteger("MainForm", "Left", area.x());
    store.WriteInteger("MainForm", "Top", area.y() + 20);
    store.WriteInteger("MainForm", "Width", area.width() * 2);
    store.WriteInteger("MainForm", "Height", area.height() * 2);
    store.UpdateFile();
  }
  auto form = Open();
  EXPECT_TRUE(area.contains(form->frameGeometry())) << Describe(form->frameGeometry()) << " on "
                                                    << Describe(area);
  form->ShowHelp("index.html");
  ASSERT_NE(form->HelpWindow(), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(form->HelpWindow()->isVisible());
  EXPECT_TRUE(area.contains(form->HelpWindow()->frameGeometry()))
      << Describe(form->HelpWindow()->frameGeometry()) << " on " << Describe(area);
  Close(form);
}

// A file named on the command line opens in the editor, and the editor's
// tab is the one in front.
TEST_F(WindowLayoutTest, AFileOnTheCommandLineOpensWithTheEditorInFront) {
  fs::create_directories(Folder());
  const std::string file = Folder() + "/notes.txt";
  {
    std::ofstream out(file);
    out << "a line\n";
  }
  auto form = OpenWindow({file});
  ASSERT_TRUE(WaitIdle(*form));
  EXPECT_EQ(form->FrameEditor->FileName(), file);
  ASSERT_TRUE(form->tabifiedDockWidgets(form->PanelEditor).contains(form->PanelResults));
  EXPECT_TRUE(WaitUntil([&] { return !form->PanelEditor->visibleRegion().isEmpty(); }, 2000));
  EXPECT_TRUE(form->PanelResults->visibleRegion().isEmpty());
  Close(form);
}

}  // namespace
}  // namespace scandroft::test
