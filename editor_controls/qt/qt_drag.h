// Drag and drop of the editor views over Qt: a drag of a selection runs as
// QDrag::exec with the same MIME types as the clipboard; drop events are
// read into TDropInfo (files and addresses from text/uri-list or
// text/x-moz-url) and answered with the effect the target chose.
#pragma once

#include <functional>

#include <Qt>

#include "editor_model/drag_drop_helper.h"

class QDropEvent;
class QMimeData;
class QWidget;

namespace scandroft {

class QtDragBackend final : public IDragBackend {
 public:
  // Runs a drag of data (owned by the call) and returns the drop's action;
  // tests stand in for the platform's drag loop with one.
  using TRunner = std::function<Qt::DropAction(QMimeData* data, Qt::DropActions allowed)>;

  // source: the widget the drag starts from, which owns the backend.
  explicit QtDragBackend(QWidget* source) : FSource(source) {}
  unsigned ExecuteDrag(const TVXEditorDataDataFormat& source, unsigned allowed) override;
  // Drags data with the allowed effects: QDrag::exec, or the runner.
  unsigned RunDrag(QMimeData* data, unsigned allowed);

  // Set for every drag of the process (null: QDrag::exec).
  static void SetRunner(TRunner runner);

 private:
  QWidget* FSource;
};

// The drag's content in the program clipboard's formats, as MIME data.
QMimeData* DragMimeData(const TDragFormats& formats);
// What a drop event brings, at point (client coordinates); Effect is the
// one proposed: copy with Ctrl, else move when the source allows it.
TDropInfo DropInfoOf(const QDropEvent& event, TPoint point);
// Accepts the event with the effect chosen (deScroll aside), or ignores it.
void AnswerDrop(QDropEvent& event, unsigned effect);

}  // namespace scandroft
