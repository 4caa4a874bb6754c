// The results view and the undo action view in a window: read-only editor
// controls whose Tab and Shift+Tab move the focus and whose coloured
// pieces answer a double click.
#pragma once

#include "editor_controls/qt/editor_control_widget.h"

namespace scandroft {

class TScandroftResultsEditor;
class TScandroftUndoEditor;

class ResultsEditorWidget : public EditorControlWidget {
 public:
  explicit ResultsEditorWidget(QWidget* parent = nullptr);
  TScandroftResultsEditor& Control() const;
};

class UndoEditorWidget : public EditorControlWidget {
 public:
  explicit UndoEditorWidget(QWidget* parent = nullptr);
  TScandroftUndoEditor& Control() const;
};

}  // namespace scandroft
