#include "model/model.h"

#include "model/action/description.h"

namespace scandroft {

void InitModel() {
  // The width of the description's labels, so that no worker thread is the
  // first to ask for it.
  DescriptionLabelWidth();
}

}  // namespace scandroft
