// The colouring state of a scheme parser: the coloured runs plus one record
// per match of an item with a click action, holding the action's two
// expanded parameter texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/schemes/cscs_scheme.h"
#include "editor_controls/syntax/syntax_data.h"

namespace scandroft {

struct TCSCSActionData {
  std::int64_t Position = 0;  // where the match starts
  TCSCSAction Action = actNone;  // actNone: no record
  std::string Param1;  // UTF-8
  std::string Param2;
};

class TCSCSSyntaxData : public TSyntaxDataThreaded {
 public:
  // Stored records, ascending by Position.
  std::vector<TCSCSActionData> Actions;
  // Records of the running parse, ascending.
  std::vector<TCSCSActionData> PendingActions;

  std::unique_ptr<TSyntaxData> CreateCopy() const override;
  // The runs and, when source is scheme data, its records.
  void Assign(const TSyntaxData& source) override;
  // Drops the records too.
  void Clear() override;
  // Merges the runs, then puts the pending records in place of the stored
  // ones inside [start, stop), moving the later ones over the edit.
  void EndParse(std::int64_t start, std::int64_t stop) override;

  // After the parser thread was stopped before its first pass ended: the
  // runs are cut back before the edit and the edit is forgotten, so records
  // from there on (never moved over it) go too, with the pass's own.
  void AbortParse() override;
  void DropPendingActions();
  // Appends a record of the running parse.
  void AddAction(TCSCSActionData record);
  // The stored record at position; Action actNone when there is none.
  TCSCSActionData GetActionAt(std::int64_t position) const;
};

}  // namespace scandroft
