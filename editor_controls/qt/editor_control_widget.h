// The editor controls in a window: the widget hands the control the
// window's events and moves the keyboard focus for it. Tab reaches the
// control only while it wants tabs (else Tab moves the focus, Ctrl+Tab
// types one), Enter only while it wants returns (else the window's default
// button takes a plain Enter).
#pragma once

#include <memory>

#include "editor_controls/qt/editor_widget.h"

namespace scandroft {

class TVXCustomEditorControl;
class TVXFileEditorControl;
class TVXStringEditorControl;

class EditorControlWidget : public EditorWidget {
 public:
  TVXCustomEditorControl& Control() const { return *FControl; }

 protected:
  // makeControl makes the control over this widget's host.
  EditorControlWidget(QWidget* parent, const TViewFactory& makeControl);

  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  TVXCustomEditorControl* FControl = nullptr;
};

// A file shown as text or as hexadecimal rows.
class FileEditorWidget : public EditorControlWidget {
 public:
  using TControlFactory = std::function<std::unique_ptr<TVXFileEditorControl>(scandroft::IViewHost& host)>;

  explicit FileEditorWidget(QWidget* parent = nullptr);
  // With a control of a class derived from the file control (made with
  // TVXCustomEditorControl::New).
  FileEditorWidget(QWidget* parent, const TControlFactory& makeControl);

  TVXFileEditorControl& Control() const;
};

// One string: a search text, a replacement, a file mask.
class StringEditorWidget : public EditorControlWidget {
 public:
  explicit StringEditorWidget(QWidget* parent = nullptr);

  TVXStringEditorControl& Control() const;
};

}  // namespace scandroft
