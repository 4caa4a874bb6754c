// The editor pane's file editor on screen: the file editor widget around a
// match editor control.
#pragma once

#include "editor_controls/qt/editor_control_widget.h"
#include "ui/editor/matches_editor.h"

namespace scandroft {

class MatchesEditorWidget : public FileEditorWidget {
 public:
  explicit MatchesEditorWidget(QWidget* parent = nullptr);

  TScandroftMatchesEditor& Editor() const;
};

}  // namespace scandroft
