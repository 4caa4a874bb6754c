/*
 * Keeps the click-action records in step with the coloured runs. A running parse collects its
 * records in a pending list through AddAction; EndParse merges them into the stored list, while
 * AbortParse and DropPendingActions discard them. Lookups search the stored list by halving, so it
 * must stay ascending by Position.
 */
#include "editor_controls/schemes/cscs_syntax_data.h"

#include <algorithm>

namespace scandroft {

namespace {

bool PositionBefore(const TCSCSActionData& record, std::int64_t position) {
  return record.Position < position;
}

}  // namespace

std::unique_ptr<TSyntaxData> TCSCSSyntaxData::CreateCopy() const {
  auto copy = std::make_unique<TCSCSSyntaxData>();
  copy->Assign(*this);
  return copy;
}

void TCSCSSyntaxData::Assign(const TSyntaxData& source) {
  TSyntaxData::Assign(source);
  if (const auto* scheme = dynamic_cast<const TCSCSSyntaxData*>(&source)) {
    TSyntaxDataLock readLock(source);
    TSyntaxDataLock writeLock(*this);
    Actions = scheme->Actions;
  }
}

void TCSCSSyntaxData::Clear() {
  TSyntaxDataLock lock(*this);
  TSyntaxDataThreaded::Clear();
  Actions.clear();
}

void TCSCSSyntaxData::EndParse(std::int64_t start, std::int64_t stop) {
  TSyntaxDataLock lock(*this);
  // The base forgets the edit once merged: take it first.
  const std::int64_t editPos = EditPos, editEnd = EditEnd, editDelta = EditDelta;
  TSyntaxDataThreaded::EndParse(start, stop);
  std::vector<TCSCSActionData> merged;
  merged.reserve(Actions.size() + PendingActions.size());
  // Tests one stored record by its place after the edit. With editPos 10, editEnd 10 and editDelta
  // -5, the old text from 10 to 14 is gone: a record at 12 is dropped and one at 20 moves to 15. A
  // record that then lies in [start, stop) is dropped too, as the pending ones replace it.
  auto keep = [&](TCSCSActionData& record) {
    std::int64_t p = record.Position;
    if (editPos >= 0 && p >= editPos) {
      // Records in the changed text go; later ones move with it.
      if (p < editEnd - editDelta) return;
      p += editDelta;
    }
    if (p >= start && p < stop) return;
    record.Position = p;
    merged.push_back(std::move(record));
  };
  auto pending = PendingActions.begin();
  for (TCSCSActionData& record : Actions) {
    keep(record);
    if (!merged.empty() && merged.back().Position >= start) {
      // The window's records belong before the first record after it.
      TCSCSActionData later = std::move(merged.back());
      merged.pop_back();
      // Runs through the pending records once; for later stored records pending is already at its
      // end, and they are just put back.
      for (; pending != PendingActions.end(); ++pending)
        if (pending->Position >= start && pending->Position < stop)
          merged.push_back(std::move(*pending));
      merged.push_back(std::move(later));
    }
  }
  // Records are still left here when no stored one lies after the window.
  for (; pending != PendingActions.end(); ++pending)
    if (pending->Position >= start && pending->Position < stop) merged.push_back(std::move(*pending));
  Actions = std::move(merged);
  PendingActions.clear();
}

void TCSCSSyntaxData::AbortParse() {
  TSyntaxDataLock lock(*this);
  TSyntaxDataThreaded::AbortParse();
  // Read after the base call, which changes the parsed range. With nothing parsed the limit is 0
  // and no stored record stays.
  const std::int64_t validTo = ParsedFrom < 0 ? 0 : ParsedTo;
  Actions.erase(std::lower_bound(Actions.begin(), Actions.end(), validTo, PositionBefore),
                Actions.end());
  PendingActions.clear();
}

void TCSCSSyntaxData::DropPendingActions() {
  TSyntaxDataLock lock(*this);
  PendingActions.clear();
}

void TCSCSSyntaxData::AddAction(TCSCSActionData record) {
  TSyntaxDataLock lock(*this);
  PendingActions.push_back(std::move(record));
}

TCSCSActionData TCSCSSyntaxData::GetActionAt(std::int64_t position) const {
  TSyntaxDataLock lock(*this);
  // Finds only the exact start of a match; a position further inside it gives an empty record.
  auto it = std::lower_bound(Actions.begin(), Actions.end(), position, PositionBefore);
  if (it != Actions.end() && it->Position == position) return *it;
  return {};
}

}  // namespace scandroft
