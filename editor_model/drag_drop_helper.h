// Drag and drop of an editor control: its selection dragged out, text,
// editor data, column blocks, files and addresses dropped in.
//
// The helper decides; the platform drags. IDragBackend runs a drag (modal,
// as QDrag::exec does) while the drop events of the controls under the
// pointer reach their helpers' DragOver, Drop and DragLeave. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor_model/clipboard/drag_formats.h"
#include "editor_model/geometry.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorBaseView;
class TVXEditorData;
class TVXLinearEditor;

// Drop effects; deScroll only says the pointer may scroll the target.
enum TDropEffect : unsigned {
  deNone = 0,
  deCopy = 1,
  deMove = 2,
  deLink = 4,
  deScroll = 0x80000000u,
};

// What a drop event brings, and the effect the target answers in Effect.
struct TDropInfo {
  bool Ctrl = false;
  TPoint Point;
  unsigned Effect = deNone;  // in: proposed; out: accepted
  TDragFormats Formats;      // editor data, column block, text
  std::vector<std::string> Files;
  AnsiString URL;
};

class IDragBackend {
 public:
  virtual ~IDragBackend() = default;
  // Runs the drag of source's data with the allowed effects; returns the
  // effect the drop took (deNone when it was cancelled).
  virtual unsigned ExecuteDrag(const TVXEditorDataDataFormat& source, unsigned allowed) = 0;
};

class TDragDropHelper {
 public:
  // Scroll requests of AutoScroll.
  static constexpr unsigned kScrollUp = 1, kScrollDown = 2, kScrollLeft = 4, kScrollRight = 8;

  TDragDropHelper(TVXEditorBaseView& view, IDragBackend& backend);
  virtual ~TDragDropHelper();
  TDragDropHelper(const TDragDropHelper&) = delete;
  TDragDropHelper& operator=(const TDragDropHelper&) = delete;

  // Program-wide: a drag from one of the program's editors runs; the last
  // drop landed in one of them.
  static inline bool DragInProgress = false;
  static inline bool DropLandedInEditor = false;

  bool DraggingFromSelf() const { return FDraggingFromSelf; }
  bool DroppedOnSelf() const { return FDroppedOnSelf; }

  // Shows the ghost caret at a rectangle, or hides it (null).
  std::function<void(const TRect*)> OnGhostCaret;
  // A drop that could not be read: the message for the user. Unset, it
  // goes to standard error.
  std::function<void(const std::string&)> OnDropError;

  // The user starts dragging the selection.
  void StartDrag();
  void DragOver(TDropInfo& info);
  void Drop(TDropInfo& info);
  void DragLeave();
  // Scrolls the model 3 lines or columns per asked direction and clears
  // the request.
  void AutoScroll(unsigned& request);

  // Dropped files for a subclass to take; true when it did (data, when not
  // null, is inserted at the drop point).
  virtual bool HandleDroppedFiles(const std::vector<std::string>& files,
                                  std::unique_ptr<TVXEditorData>& data);

 private:
  TVXLinearEditor* Model() const;
  bool MacroHoldsCommands() const;
  void ShowGhost(const class TCaretPos* pos);
  // The data of this one drop: files, an address, or the data formats;
  // null when there is none.
  std::unique_ptr<TVXEditorData> DroppedData(const TDropInfo& info, bool& rectangular);
  void ReportDropError(const std::string& message);

  TVXEditorBaseView& FView;
  IDragBackend& FBackend;
  bool FDraggingFromSelf = false;
  bool FDroppedOnSelf = false;
  TVXEditorDataDataFormat FSource;
  TVXEditorDataDataFormat FTarget;
};

}  // namespace scandroft
