/*
 * Forwards start-up to InitPrefs, which is its one step.
 */
#include "ui/ui.h"

#include "ui/prefs/prefs.h"

namespace scandroft {

void InitUi() { InitPrefs(); }

}  // namespace scandroft
