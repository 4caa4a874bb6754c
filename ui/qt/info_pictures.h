// The pictures of the information dialogs, drawn in code: a header band
// with the close square at its top-right corner, a footer band, a
// signature, and the text editor's emblem.
#pragma once

#include <QPixmap>
#include <QString>

namespace scandroft {

QPixmap InfoHeaderPicture(int width, int height, const QString& title, const QString& subtitle);
QPixmap InfoFooterPicture(int width, int height);
QPixmap SignaturePicture(int width, int height);
// A page with lines of text and a quill: the text editor.
QPixmap TextEditorPicture(int size);
// The regex tool's emblem: a magnifier over a pattern.
QPixmap RegexToolPicture(int size);

}  // namespace scandroft
