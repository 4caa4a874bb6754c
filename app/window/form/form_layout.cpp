// The window's shape: the fixed dock layouts, the looks, the large icons,
// and the stores that keep docks, toolbars and the window's place between
// starts.
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>

#include "app/panes/dock_layouts.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/qt/qt_errors.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "platform/settings_location.h"
#include "ui/messenger/messenger.h"
#include "ui/qt/small_controls_qt.h"

namespace scandroft {

namespace {

constexpr int kToolbarVersion = 321;
constexpr int kDockingVersion = 300;
constexpr char kToolbarsFile[] = "Scandroft3-Toolbars.ini";
constexpr char kDockingFile[] = "Scandroft3-Docking.ini";
// How long the saved docks wait for the window's saved size.
constexpr int kDocksWait = 1000;

void TellStoreError(const std::string& text) {
  TMessenger messenger;
  messenger.Caption = "Cannot load the settings";
  messenger.BitmapType = 3;
  messenger.ExecuteText(text);
}

// A store that cannot be read is reported once and left alone for the
// whole session.
std::unique_ptr<TMemIniFile> OpenStoreOnce(const char* name) {
  try {
    return OpenSettings(name);
  } catch (const Exception& e) {
    TellStoreError(e.Message());
    return nullptr;
  }
}

// Over Fusion's own palette, so call it with Fusion in place.
QPalette OfficePalette() {
  QPalette palette = QApplication::style()->standardPalette();
  palette.setColor(QPalette::Window, QColor(0xE3, 0xEF, 0xFF));
  palette.setColor(QPalette::Button, QColor(0xD6, 0xE5, 0xF8));
  palette.setColor(QPalette::Highlight, QColor(0xFF, 0xC8, 0x5A));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  return palette;
}

QString ThemedStyleName() {
  static const QString name = QApplication::style()->name();
  return name;
}

}  // namespace

void TFormScandroft::BuildLayoutCommands(QMenu* view) {
  auto add = [&](const char* name, const QString& caption, const std::string& hint,
                 std::function<void()> run) {
    auto* action = view->addAction(caption);
    action->setObjectName(name);
    SetDesignHint(action, hint);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { RunGuarded(run); });
    return action;
  };
  ThemedStyleName();
  view->addSeparator();
  QMenu* layouts = view->addMenu("La&yout");
  ActionViewRestore = add("ActionViewRestore", "&Restore Default Layout",
      "Restore Default Layout|Puts every pane back where it was when Scandroft was installed.",
      [this] { RestoreDesignedLayout(); });
  ActionViewSideBySide = add("ActionViewSideBySide", "&Side by Side",
      "Side by Side|The action with its results and editor below, the file selector on the left.",
      [this] { ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide)); });
  ActionViewWidescreen = add("ActionViewWidescreen", "&Widescreen",
      "Widescreen|File selector, action and results side by side, for a wide screen.",
      [this] { ApplyDockLayout(static_cast<int>(TDockLayout::Widescreen)); });
  ActionViewDualMonitorTabbed = add("ActionViewDualMonitorTabbed", "Dual Monitor, &Tabbed",
      "Dual Monitor, Tabbed|The results and the editor fill the other monitor.",
      [this] { ApplyDockLayout(static_cast<int>(TDockLayout::DualMonitorTabbed)); });
  ActionViewDualMonitorSide = add("ActionViewDualMonitorSide", "Dual Monitor, Side by Si&de",
      "Dual Monitor, Side by Side|The results over the editor on the other monitor.",
      [this] { ApplyDockLayout(static_cast<int>(TDockLayout::DualMonitorSide)); });
  for (QAction* action : {ActionViewRestore, ActionViewSideBySide, ActionViewWidescreen,
                          ActionViewDualMonitorTabbed, ActionViewDualMonitorSide}) {
    view->removeAction(action);
    layouts->addAction(action);
  }
  ActionViewOffice = add("ActionViewOffice", "&Office Look",
      "Office Look|A light blue look; off, Scandroft looks like the rest of the desktop.",
      [this] { SetOfficeLook(!FOfficeLook); });
  ActionViewOffice->setCheckable(true);
  ActionViewLargeIcons = add("ActionViewLargeIcons", "Large &Icons",
      "Large Icons|Toolbar buttons with icons of 24 pixels instead of 16.",
      [this] { SetLargeIcons(!FLargeIcons); });
  ActionViewLargeIcons->setCheckable(true);
  UpdateDualMonitorCommands();
  connect(qApp, &QGuiApplication::screenAdded, this, [this] { UpdateDualMonitorCommands(); });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { UpdateDualMonitorCommands(); });
}

// The toolbars inside the panes (a search list's own bar is part of its
// list, not of the pane), each with the pane's title.
QList<QToolBar*> TFormScandroft::PaneToolBars() const {
  QList<QToolBar*> bars;
  for (TFrame* frame : Frames())
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
      bool inList = false;
      for (QObject* o = bar->parent(); o && o != frame; o = o->parent())
        if (dynamic_cast<TFrameSearchList*>(o)) inList = true;
      if (!inList && !bar->objectName().isEmpty()) bars << bar;
    }
  return bars;
}

void TFormScandroft::BuildToolbarsMenu(QMenu* view) {
  QMenu* menu = view->addMenu("&Toolbars");
  menu->setObjectName("MenuToolbars");
  QAction* main = ToolbarMain->toggleViewAction();
  main->setText("&Main");
  main->setObjectName("ShowToolbarMain");
  menu->addAction(main);
  for (QToolBar* bar : PaneToolBars()) {
    QAction* toggle = bar->toggleViewAction();
    const auto* panel = qobject_cast<const QDockWidget*>(bar->parentWidget());
    for (QWidget* w = bar->parentWidget(); w && !panel; w = w->parentWidget())
      panel = qobject_cast<const QDockWidget*>(w);
    toggle->setText(panel ? panel->windowTitle() : bar->objectName());
    toggle->setObjectName("Show" + bar->objectName());
    menu->addAction(toggle);
  }
}

// The window's toolbar docked at the top again, every toolbar shown.
void TFormScandroft::PutToolBarsBack() {
  addToolBar(Qt::TopToolBarArea, ToolbarMain);
  ToolbarMain->show();
  for (QToolBar* bar : PaneToolBars()) bar->show();
}

void TFormScandroft::UpdateDualMonitorCommands() {
  const bool dual = QGuiApplication::screens().size() >= 2;
  ActionViewDualMonitorTabbed->setEnabled(dual);
  ActionViewDualMonitorSide->setEnabled(dual);
}

void TFormScandroft::ApplyDockLayout(int layout) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  TRect other{};
  const int index = OtherMonitorIndex(static_cast<int>(screens.size()),
                                      static_cast<int>(screens.indexOf(screen())));
  if (index >= 0) {
    const QRect r = screens[index]->availableGeometry();
    other = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  const TDockArrangement arrangement =
      ComputeDockLayout(static_cast<TDockLayout>(layout), width(), height(), other,
                        FrameAction->ColumnsWidth());
  QDockWidget* panels[kDockPanelCount] = {PanelFileSelector, PanelAction, PanelLibrary, PanelResults,
                                          PanelEditor, PanelUndo, PanelAssistant};
  FActionFitted = false;
  for (QDockWidget* panel : panels) {
    panel->setFloating(false);
    removeDockWidget(panel);
  }
  for (const TDockStep& step : arrangement.Steps) {
    QDockWidget* panel = panels[step.Panel];
    QDockWidget* relative = panels[step.Relative];
    switch (step.Kind) {
      case TDockStep::Main: addDockWidget(Qt::RightDockWidgetArea, panel); break;
      case TDockStep::Left: addDockWidget(Qt::LeftDockWidgetArea, panel); break;
      case TDockStep::Below: splitDockWidget(relative, panel, Qt::Vertical); break;
      case TDockStep::RightOf: splitDockWidget(relative, panel, Qt::Horizontal); break;
      case TDockStep::TabBeside: tabifyDockWidget(relative, panel); break;
      case TDockStep::Floating: {
        addDockWidget(Qt::RightDockWidgetArea, panel);
        panel->setFloating(true);
        const TRect& r = step.FloatRect;
        panel->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        break;
      }
    }
    panel->show();
  }
  auto resizeGroups = [&](const std::vector<std::vector<TDockSize>>& groups, Qt::Orientation o) {
    for (const auto& group : groups) {
      QList<QDockWidget*> docks;
      QList<int> sizes;
      for (const TDockSize& size : group) {
        docks << panels[size.Panel];
        sizes << size.Size;
      }
      resizeDocks(docks, sizes, o);
    }
  };
  resizeGroups(arrangement.Widths, Qt::Horizontal);
  resizeGroups(arrangement.Heights, Qt::Vertical);
  for (TDockPanel panel : arrangement.Raised) panels[panel]->raise();
  // With the action pane above the results, it gets what the action shows
  // as in the designed layout; its place is known once laid out.
  QMainWindow::layout()->activate();
  if (!PanelsBelowAction().isEmpty()) FitActionPane();
  PutToolBarsBack();
  FrameAssistant->ShowWelcome();
}

void TFormScandroft::RestoreDesignedLayout() {
  if (!FDesignedLayout.isNull()) restoreState(FDesignedLayout);
  // The state holds the sizes of the first show's window: this one may
  // have another.
  FitDesignedSizes();
  PutToolBarsBack();
  FrameAssistant->ShowWelcome();
}

void TFormScandroft::SetOfficeLook(bool on) {
  FOfficeLook = on;
  if (on) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(OfficePalette());
  } else {
    QStyle* themed = QStyleFactory::create(ThemedStyleName());
    QApplication::setStyle(themed ? themed : QStyleFactory::create("Windows"));
    QApplication::setPalette(QApplication::style()->standardPalette());
  }
  ActionViewOffice->setChecked(on);
}

void TFormScandroft::SetLargeIcons(bool on) {
  FLargeIcons = on;
  const int size = on ? 24 : 16;
  for (QToolBar* bar : findChildren<QToolBar*>()) bar->setIconSize(QSize(size, size));
  // The action pane's lists take the size too and the pane lays out again.
  if (FrameAction) FrameAction->SetLargeIcons(on);
  ActionViewLargeIcons->setChecked(on);
}

// The window's place, the versions and the look from the main store; the
// docks (with the main toolbars, one blob) from theirs, only when both
// versions are the current ones.
void TFormScandroft::LoadWindowState() {
  bool toolbarsCurrent = false, dockingCurrent = false;
  if (FStore) {
    LoadFormPosition(*FStore, "MainForm", *this);
    toolbarsCurrent = FStore->ReadInteger("State", "ToolbarVersion", 0) == kToolbarVersion;
    dockingCurrent = FStore->ReadInteger("State", "DockingVersion", 0) == kDockingVersion;
    if (FStore->ReadBool("State", "Office11", false)) SetOfficeLook(true);
  }
  FToolbarStore = OpenStoreOnce(kToolbarsFile);
  FDockingStore = OpenStoreOnce(kDockingFile);
  // Small unless stored otherwise: the first start looks as the next ones.
  SetLargeIcons(toolbarsCurrent && FToolbarStore &&
                FToolbarStore->ReadBool("Toolbars", "LargeIcons", false));
  if (toolbarsCurrent && FToolbarStore) {
    for (QToolBar* bar : PaneToolBars())
      bar->setVisible(FToolbarStore->ReadBool("PaneToolbars", bar->objectName().toStdString(), true));
  }
  if (toolbarsCurrent && dockingCurrent && FDockingStore) {
    const std::string state = FDockingStore->ReadBinary("Docking", "State");
    if (!state.empty()) {
      // Docks restored into a window of another size are squeezed or
      // stretched, and each start would move the splitters a little more:
      // they wait for the size the window had when they were saved.
      FPendingDocks = QByteArray::fromStdString(state);
      FPendingDocksSize = QSize(FDockingStore->ReadInteger("Docking", "Width", 0),
                                FDockingStore->ReadInteger("Docking", "Height", 0));
      RestorePendingDocks(false);
      // A window manager that gives another size (a smaller screen, another
      // scale) gets the arrangement at the size it gave.
      if (DocksPending())
        QTimer::singleShot(kDocksWait, this, [this] { RunGuarded([this] { RestorePendingDocks(true); }); });
    }
  }
}

void TFormScandroft::RestorePendingDocks(bool force) {
  if (FPendingDocks.isEmpty()) return;
  if (!force && !FPendingDocksSize.isEmpty() && size() != FPendingDocksSize) return;
  const QByteArray state = std::exchange(FPendingDocks, QByteArray());
  if (restoreState(state, kDockingVersion)) {
    FActionFitted = false;
    PanelAction->show();
    PanelAction->raise();
  }
}

void TFormScandroft::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  RestorePendingDocks(false);
}

void TFormScandroft::SaveWindowState() {
  if (FStore) {
    SaveFormPosition(*FStore, "MainForm", *this);
    FStore->WriteInteger("State", "ToolbarVersion", kToolbarVersion);
    FStore->WriteInteger("State", "DockingVersion", kDockingVersion);
    FStore->WriteBool("State", "Office11", FOfficeLook);
  }
  if (FToolbarStore) {
    FToolbarStore->EraseSection("Toolbars");
    FToolbarStore->WriteBool("Toolbars", "LargeIcons", FLargeIcons);
    FToolbarStore->EraseSection("PaneToolbars");
    // Hidden by the user, not by a hidden panel.
    for (QToolBar* bar : PaneToolBars())
      FToolbarStore->WriteBool("PaneToolbars", bar->objectName().toStdString(), !bar->isHidden());
    FToolbarStore->UpdateFile();
  }
  if (FDockingStore) {
    // Closed before the arrangement came back: it stays as it was.
    const bool pending = DocksPending();
    const QByteArray state = pending ? FPendingDocks : saveState(kDockingVersion);
    const QSize at = pending ? FPendingDocksSize : size();
    FDockingStore->EraseSection("Docking");
    FDockingStore->WriteBinary("Docking", "State", state.toStdString());
    FDockingStore->WriteInteger("Docking", "Width", at.width());
    FDockingStore->WriteInteger("Docking", "Height", at.height());
    FDockingStore->UpdateFile();
  }
}

void TFormScandroft::NewInstance() {
  SaveSettings();
  StartDetachedProcess({ProgramFileName()});
}

}  // namespace scandroft
