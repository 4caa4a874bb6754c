/*
 * Ties two widgets to their own view classes: each constructor hands EditorControlWidget a factory
 * for its view, and Control narrows the base reference back to that class.
 */
#include "ui/qt/results_widgets.h"

#include "ui/results/results_views.h"

namespace scandroft {

ResultsEditorWidget::ResultsEditorWidget(QWidget* parent)
    : EditorControlWidget(parent, [](scandroft::IViewHost& host) -> std::unique_ptr<TVXEditorView> {
        return TScandroftResultsEditor::Create(host);
      }) {}

TScandroftResultsEditor& ResultsEditorWidget::Control() const {
  // The cast is unchecked and relies on the factory above.
  return static_cast<TScandroftResultsEditor&>(EditorControlWidget::Control());
}

UndoEditorWidget::UndoEditorWidget(QWidget* parent)
    : EditorControlWidget(parent, [](scandroft::IViewHost& host) -> std::unique_ptr<TVXEditorView> {
        return TScandroftUndoEditor::Create(host);
      }) {}

TScandroftUndoEditor& UndoEditorWidget::Control() const {
  return static_cast<TScandroftUndoEditor&>(EditorControlWidget::Control());
}

}  // namespace scandroft
