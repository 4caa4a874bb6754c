/*
 * Maps an action type to the target types it may use, and derives the hint, the button captions
 * and the corrected target type from that. The tables hold the data; TargetTypeItems picks one,
 * and both TargetTypeHint and SelectTargetType work on the span it returns, taking an empty span
 * as "no choice here". RunButtonCaptions reads no table, so a target type added to one gets its
 * captions separately.
 */
#include "ui/action/target_types.h"

#include "model/action/action.h"

namespace scandroft {

namespace {

// Order counts in this table and the two below: SelectTargetType falls back to the first item, and
// each hint except the last ends with its own line break, so reordering items means moving that
// break too.
constexpr TTargetTypeItem kReplaceItems[] = {
    {"Modify original files", ttSame,
     "<LI><B>Modify original files</B>: Make the replacements in the files searched through.<BR>"},
    {"Copy only modified files", ttCopyModified,
     "<LI><B>Copy only modified files</B>: If a file has one or more search matches, make a copy "
     "of it and modify the copy.<BR>"},
    {"Copy all searched files", ttCopyAll,
     "<LI><B>Copy all searched files</B>: Make a copy of all files searched through, and modify "
     "the copy if the file has one or more search matches."},
};
constexpr TTargetTypeItem kCollectItems[] = {
    {"Do not save results to file", ttNone,
     "<LI><B>Do not save results to file</B>: Display the results in Scandroft only.<BR>"},
    {"Save results into a single file", ttSingle,
     "<LI><B>Save results into a single file</B>: Save the text collected from all the files "
     "into a single new file.<BR>"},
    {"Modify original files", ttSame,
     "<LI><B>Modify original files</B>: Save the text collected in each file to the file, "
     "overwriting the original file.  The end result is a search and replace that deletes "
     "unmatched parts of the file.<BR>"},
    {"Save one file for each searched file", ttCopyModified,
     "<LI><B>Save one file for each searched file</B>: Create a new file for each file that has "
     "one or more search matches.  Save the text collected from the file into the new file."},
};
constexpr TTargetTypeItem kFindItems[] = {
    {"Do not save results to file", ttNone,
     "<LI><B>Do not save results to file</B>: Display the results in Scandroft only.<BR>"},
    {"Save list of matching files to file", ttSingle,
     "<LI><B>Save list of matching files to file</B>: Save the list of file names into a single "
     "new file.<BR>"},
    {"Copy matching files", ttCopyModified,
     "<LI><B>Copy matching files</B>: If a file has one or more search matches, make a copy of "
     "it.<BR>"},
    {"Move matching files", ttMove,
     "<LI><B>Move matching files</B>: If a file has one or more search matches, rename it and/or "
     "move it into a different folder.<BR>"},
    {"Delete matching files", ttDelete,
     "<LI><B>Delete matching files</B>: If a file has one or more search matches, permanently "
     "delete it."},
};

}  // namespace

// The spans view constant tables that last as long as the program, so a caller may keep one.
std::span<const TTargetTypeItem> TargetTypeItems(TActionType actionType) {
  switch (actionType) {
    case atReplace: return kReplaceItems;
    case atCollect: return kCollectItems;
    case atFind: return kFindItems;
    default: return {};
  }
}

std::string TargetTypeHint(TActionType actionType) {
  std::span<const TTargetTypeItem> items = TargetTypeItems(actionType);
  if (items.empty()) return {};
  std::string hint = "<B>Target File Creation<BR><BR><UL>";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) hint += "\r\n";
    hint += items[i].Hint;
  }
  return hint + "</UL>";
}

TRunCaptions RunButtonCaptions(TActionType actionType, TTargetType targetType) {
  switch (actionType) {
    case atReplace: return {"Replace", "Quick Replace"};
    case atCollect:
      if (targetType == ttNone) return {"Search", "Quick Search"};
      return {"Collect", "Quick Collect"};
    // A find with ttNone, or with a type it does not offer such as ttCopyAll, leaves this switch
    // and gets the shared search captions at the end.
    case atFind:
      switch (targetType) {
        case ttCopyModified: return {"Copy Files", "Quick Copy"};
        case ttSingle: return {"Collect", "Quick Collect"};
        case ttMove: return {"Move Files", "Quick Move"};
        case ttDelete: return {"Delete Files", "Quick Delete"};
        default: break;
      }
      break;
    default: break;
  }
  return {"Search", "Quick Search"};
}

bool SelectTargetType(TScandroftAction& action) {
  std::span<const TTargetTypeItem> items = TargetTypeItems(action.ActionType);
  // Without this return, items[0] would read past an empty span and size() - 1 would wrap to a
  // huge index.
  if (items.empty()) return false;
  TTargetType chosen = items[0].Type;
  // The index is unsigned, so the loop must stop at 1. Item 0 needs no test, being the fallback
  // already: a find with ttCopyAll matches nothing and ends as ttNone.
  for (std::size_t i = items.size() - 1; i >= 1; --i) {
    if (items[i].Type == action.TargetType) {
      chosen = items[i].Type;
      break;
    }
  }
  if (chosen == action.TargetType) return false;
  action.TargetType = chosen;
  // The location was entered for the old target type, so it goes only when the type really
  // changes.
  action.TargetLocation.clear();
  return true;
}

}  // namespace scandroft
