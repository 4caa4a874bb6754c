/*
 * Asks for the private message folder only when the action changes files, and returns a failure's
 * message as text.
 */
#include "app/batch/undo_record_check.h"

#include "model/action/action.h"
#include "platform/messages/private_folder.h"

namespace scandroft {

std::string UndoRecordProblem(const TScandroftAction& action) {
  if (!action.ChangesFiles()) return {};
  try {
    MessageFolder();
  } catch (const EPrivateFolder& e) {
    return e.Message();
  }
  return {};
}

}  // namespace scandroft
