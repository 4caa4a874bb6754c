// While the file selector lists a big folder the event loop keeps running,
// so the tree paints and Esc can stop the listing. Nothing else may change
// the tree meanwhile: a TListingGuard drops the other input, holds the
// workers' calls to the GUI thread until it ends, and puts off the close
// of the window that shows the tree till then.
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace scandroft {

class TDispatcherPumpHold;

class TListingGuard : public QObject {
 public:
  explicit TListingGuard(QWidget* window);
  ~TListingGuard() override;

  // Runs the event loop's pending work, at most every few hundredths of a
  // second; false once Esc was pressed.
  bool Poll();
  bool Stopped() const { return FStopped; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<TDispatcherPumpHold> FHold;
  QPointer<QWidget> FWindow;
  bool FCloseWaits = false;
  QElapsedTimer FLastPoll;
  bool FStopped = false;
};

}  // namespace scandroft
