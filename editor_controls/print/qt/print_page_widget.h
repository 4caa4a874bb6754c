// The page of a print preview: the widget a TVXEditorPrinter shows its
// page on and takes the mouse from (margin dragging). It sits in the
// preview's scroll area and takes the size the printer gives it.
#pragma once

#include <functional>

#include <QWidget>

#include "editor_controls/print/print_device.h"

class QMouseEvent;

namespace scandroft {

class TVXEditorPrinter;

class TPrintPageWidget final : public QWidget, public IPrintPreviewHost {
 public:
  explicit TPrintPageWidget(QWidget* parent = nullptr);

  // The printer that paints here (not owned; null: none).
  void SetPrinter(TVXEditorPrinter* printer) { FPrinter = printer; }
  // Every mouse move, after the printer had it (the dialog pans with the
  // middle button).
  std::function<void(QMouseEvent*)> OnMouseMove;

  // ---- IPrintPreviewHost ----
  void Invalidate() override;
  void SetPreviewSize(TSize size) override;
  void SetCursor(TPreviewCursor cursor) override;
  void ShowHint(const WideString& text, TPoint at) override;
  void HideHint() override;
  // The hint shown now; empty when hidden.
  const QString& HintText() const { return FHint; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TVXEditorPrinter* FPrinter = nullptr;
  QString FHint;
};

}  // namespace scandroft
