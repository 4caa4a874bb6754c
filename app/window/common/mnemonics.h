// Alt+letter keys inside a pane: every label of a box, check box, radio
// button, push button and group box that the pane shows gets a letter of
// its own, never one the menu bar takes; the labels of boxes come first,
// the buttons take what is left. A caption's own "&" letter is kept where
// it is free; the others take the first free letter of a word, then any
// letter of the caption.
#pragma once

#include <QString>

class QWidget;

namespace scandroft {

// Assigns the letters among what pane shows now; run again when the pane
// shows other controls. taken: letters (lower case) never used (the menu
// bar's); shunned: letters other panes use, taken only when a box would
// otherwise go without one (Qt then cycles between the two).
void AssignMnemonics(QWidget* pane, const QString& taken, const QString& shunned = {});

// The letters the captions pane shows now take (lower case).
QString MnemonicsShown(const QWidget* pane);

// The mnemonic letter of a caption (lower case), or 0.
QChar MnemonicOf(const QString& caption);

}  // namespace scandroft
