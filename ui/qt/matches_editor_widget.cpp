/*
 * Gives the base widget a factory that builds a match editor, which is why Editor can cast Control
 * statically.
 */
#include "ui/qt/matches_editor_widget.h"

namespace scandroft {

MatchesEditorWidget::MatchesEditorWidget(QWidget* parent)
    : FileEditorWidget(parent, [](scandroft::IViewHost& host) {
        return TVXCustomEditorControl::New<TScandroftMatchesEditor>(host);
      }) {}

TScandroftMatchesEditor& MatchesEditorWidget::Editor() const {
  return static_cast<TScandroftMatchesEditor&>(Control());
}

}  // namespace scandroft
