#include "model/model.h"

#include "model/action/description.h"
#include "model/archive/archive_list.h"
#include "model/undo/undo_control.h"

namespace scandroft {

void InitModel() {
  // The width of the description's labels, so that no worker thread is the
  // first to ask for it.
  DescriptionLabelWidth();
  CreateArchiveList();
  CreateUndoControls();
}

}  // namespace scandroft
