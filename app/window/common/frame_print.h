// The window's one print preview, made on first use and kept.
#pragma once

class QWidget;

namespace scandroft {

class TVXEditorPrintPreview;

// window: the main window, which owns the preview.
TVXEditorPrintPreview& SharedPrintPreview(QWidget& window);

}  // namespace scandroft
