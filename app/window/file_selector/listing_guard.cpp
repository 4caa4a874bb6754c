/*
 * Brackets a long listing between constructor and destructor: the first takes the dispatcher hold
 * and filters the whole application's events, the second undoes both. In between, the listing
 * calls Poll, which runs the event loop, and the events delivered there pass through eventFilter.
 * The filter only leaves marks: FStopped, which Poll returns inverted, and FCloseWaits, which
 * makes the destructor ask for the close again.
 */
#include "app/window/file_selector/listing_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTimer>

#include "editor_controls/qt/qt_dispatcher_pump.h"

namespace scandroft {

namespace {

constexpr int kPollIntervalMs = 40;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

TListingGuard::TListingGuard(QWidget* window)
    : FHold(std::make_unique<TDispatcherPumpHold>()), FWindow(window) {
  qApp->installEventFilter(this);
}

TListingGuard::~TListingGuard() {
  qApp->removeEventFilter(this);
  // The calls that waited run from the loop, after the listing's caller
  // is done with the tree.
  FHold.reset();
  if (FCloseWaits && FWindow) {
    QPointer<QWidget> window = FWindow;
    // The window is the timer's context as well, so one deleted before the loop runs gets no call.
    QTimer::singleShot(0, window, [window] {
      if (window) window->close();
    });
  }
}

bool TListingGuard::Poll() {
  // The first call finds the timer invalid and runs the events at once. Calls at 0, 15, 30 and 45
  // ms run them at 0 and 45.
  if (!FLastPoll.isValid() || FLastPoll.elapsed() >= kPollIntervalMs) {
    FLastPoll.start();
    QApplication::processEvents();
  }
  return !FStopped;
}

bool TListingGuard::eventFilter(QObject* watched, QEvent* event) {
  // Esc may reach the loop as a key or, where a command has it, as that
  // command's shortcut.
  const QEvent::Type type = event->type();
  // Esc has to be noted before the IsInput test, which swallows the same event.
  if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    FStopped = true;
  if (type == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape))
    FStopped = true;
  if (IsInput(event->type())) return true;
  if (type == QEvent::Close && FWindow && watched == FWindow) {
    FCloseWaits = true;
    event->ignore();
    return true;
  }
  return false;
}

}  // namespace scandroft
