/*
 * Carries drags between the editor's formats and Qt, in both directions. Outgoing, the source's
 * formats become QMimeData and run through QDrag or an installed runner, and the resulting action
 * comes back as an effect. Incoming, a drop event is read into a TDropInfo with a proposed effect,
 * and the target's choice is later written back to the same event.
 */
#include "editor_controls/qt/qt_drag.h"

#include <memory>

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "editor_controls/qt/mime_formats.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

namespace {

Qt::DropActions ActionsOf(unsigned effects) {
  Qt::DropActions actions;
  if (effects & deCopy) actions |= Qt::CopyAction;
  if (effects & deMove) actions |= Qt::MoveAction;
  if (effects & deLink) actions |= Qt::LinkAction;
  return actions;
}

unsigned EffectOf(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return deCopy;
    case Qt::MoveAction:
    case Qt::TargetMoveAction: return deMove;
    case Qt::LinkAction: return deLink;
    default: return deNone;
  }
}

}  // namespace

QMimeData* DragMimeData(const TDragFormats& formats) {
  auto* data = new QMimeData;
  IClipboardBackend& names = ClipboardExt().Backend();
  for (const auto& [format, bytes] : formats) {
    // This constructor copies the bytes, so the MIME data does not depend on the formats map
    // afterwards.
    const QByteArray content(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (const QString& type : MimeTypesOf(format, names.FormatName(format)))
      data->setData(type, content);
  }
  return data;
}

namespace {

QtDragBackend::TRunner& Runner() {
  static QtDragBackend::TRunner runner;
  return runner;
}

}  // namespace

void QtDragBackend::SetRunner(TRunner runner) { Runner() = std::move(runner); }

unsigned QtDragBackend::ExecuteDrag(const TVXEditorDataDataFormat& source, unsigned allowed) {
  return RunDrag(DragMimeData(source.AllFormats()), allowed);
}

unsigned QtDragBackend::RunDrag(QMimeData* data, unsigned allowed) {
  const Qt::DropActions actions = ActionsOf(allowed);
  if (Runner()) {
    // A runner only borrows the data, which is deleted here even if the runner throws. On the
    // other path setMimeData hands it to the QDrag.
    std::unique_ptr<QMimeData> owned(data);
    return EffectOf(Runner()(data, actions));
  }
  QDrag drag(FSource);
  drag.setMimeData(data);
  // The second argument is the default action: a plain drag moves if the source allows it, else
  // copies.
  return EffectOf(drag.exec(actions, actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction));
}

TDropInfo DropInfoOf(const QDropEvent& event, TPoint point) {
  TDropInfo info;
  info.Point = point;
  info.Ctrl = event.modifiers() & Qt::ControlModifier;
  // As on other desktops: Ctrl copies, else a move where the source allows
  // one (Qt's own proposal depends on the platform's drag).
  const Qt::DropActions possible = event.possibleActions();
  // Ctrl on a source that allows no copy falls through, so a move-only source still proposes a
  // move.
  if (info.Ctrl && (possible & Qt::CopyAction)) {
    info.Effect = deCopy;
  } else if (possible & Qt::MoveAction) {
    info.Effect = deMove;
  } else if (possible & Qt::CopyAction) {
    info.Effect = deCopy;
  } else if (possible & Qt::LinkAction) {
    info.Effect = deLink;
  }
  const QMimeData* data = event.mimeData();
  if (!data) return info;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      info.Files.push_back(url.toLocalFile().toStdString());
    } else if (info.URL.empty() && url.isValid()) {
      // Local files are all collected, but only the first other valid URL is kept.
      info.URL = url.toString().toStdString();
    }
  }
  if (info.URL.empty() && info.Files.empty() && data->hasFormat(kMimeMozUrl))
    info.URL = AddressOf(data->data(kMimeMozUrl));
  TClipboardExt& clipboard = ClipboardExt();
  IClipboardBackend& names = clipboard.Backend();
  for (TClipFormat format :
       {clipboard.FormatColumnSelection, clipboard.FormatEditorData, cfText, cfUnicodeText}) {
    if (std::optional<AnsiString> bytes = ForeignRead(*data, format, names.FormatName(format)))
      info.Formats.emplace(format, std::move(*bytes));
  }
  return info;
}

void AnswerDrop(QDropEvent& event, unsigned effect) {
  const Qt::DropActions actions = ActionsOf(effect & ~deScroll) & event.possibleActions();
  Qt::DropAction action = Qt::IgnoreAction;
  // The last match wins, so the list runs from least to most preferred: an effect of copy and move
  // becomes a move, or a copy if the source allows only that.
  for (Qt::DropAction a : {Qt::LinkAction, Qt::CopyAction, Qt::MoveAction})
    if (actions & a) action = a;
  if (action == Qt::IgnoreAction) {
    event.ignore();
    return;
  }
  event.setDropAction(action);
  // acceptProposedAction would put Qt's proposal back in place of the action just set.
  event.accept();
}

}  // namespace scandroft
