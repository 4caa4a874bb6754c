// Qt's keys and modifiers as the editor views number them.
#pragma once

#include <Qt>

#include "editor_model/input.h"
#include "editor_model/view/keys.h"

namespace scandroft {

// vkNone for a key the views give no meaning.
TKey KeyOfQt(int qtKey);
TShift ShiftOfQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// Application commands 34 undo ... 38 paste; 0 for other keys.
int AppCommandOfQt(int qtKey);

}  // namespace scandroft
