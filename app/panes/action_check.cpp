/*
 * Checks an action before it runs and returns the first fault as a title and an HTML message, or
 * nothing when it finds none. The checks go from the main search through extra processing and
 * sectioning to the target and backup locations, and last to the mix of binary and text searches.
 * Messages link to the control that needs attention, and a fault in a list step also carries the
 * part and the step's index. The action is only read, and the question whether a folder exists
 * goes to a function the caller passes in.
 */
#include "app/panes/action_check.h"

#include "app/panes/html_text.h"
#include "model/action/action.h"
#include "model/action/action_part.h"

namespace scandroft {

namespace {

// Gives a link such as "Action.EditSearchText", from the prefix and the control's name. Neither
// argument is escaped, so both have to be fixed text that is valid HTML.
std::string Link(const char* text, const char* control) {
  return std::string("<A HREF=\"Action.") + control + "\">" + text + "</A>";
}

const char kBlankTitle[] = "Search text cannot be blank";
const char kPairTitle[] = "Search pair delimiter cannot be blank";
const char kExtraTitle[] = "Extra processing search text cannot be blank";
const char kSectionTitle[] = "Section search text cannot be blank";

const char kReplacePairs[] =
    "To use a delimited list of search-and-replace pairs, please specify a delimiter to separate "
    "the parts with the search text and the replacement text of a search-and-replace pair.";
const char kCollectPairs[] =
    "To use a delimited list of search-and-collect pairs, please specify a delimiter to separate "
    "the parts with the search text and the text to be collected of a search-and-collect pair.";

// The default of -1 for part and item says that the fault belongs to no single step.
TActionCheckFault Fault(const char* title, std::string message, int part = -1, int item = -1) {
  return {title, std::move(message), part, item};
}

// The label in straight double quotes, else "#" and the number the list
// shows.
std::string StepName(const TConstActionPart& part, int item) {
  // Binary and text steps keep separate label lists, so the search type decides which one the
  // index refers to.
  const bool hex = IsHexSearchType(part.SearchType);
  const AnsiString& label = TConstActionPart::At(hex ? part.BytesLabels : part.TextLabels, item);
  // The label is the user's text going into an HTML message; unescaped, a "<" in it would be read
  // as markup.
  if (!label.empty()) return "\"" + EscapeHtml(label) + "\"";
  // The index counts from 0 and the shown number from 1: item 2 gives "#3".
  return "#" + std::to_string(item + 1);
}

// An empty list gives false as well, so a list without steps is reported like one whose steps are
// all disabled.
bool AnyItemEnabled(const TConstActionPart& part) {
  if (IsHexSearchType(part.SearchType)) {
    for (std::size_t i = 0; i < part.SearchBytesList.size(); ++i)
      if (part.BytesItemEnabled(i)) return true;
  } else {
    for (std::size_t i = 0; i < part.SearchTexts.size(); ++i)
      if (part.TextItemEnabled(i)) return true;
  }
  return false;
}

// Looks at the single search field only. List searches keep their terms in steps, so callers deal
// with those first.
bool SearchEmpty(const TConstActionPart& part) {
  return IsHexSearchType(part.SearchType) ? part.SearchBytes.empty() : part.SearchText.empty();
}

// Strips spaces and control characters, the bytes below 33, from both ends. The casts keep UTF-8
// bytes from counting as negative where char is signed. Text made only of such bytes gives an
// empty string.
std::string Trimmed(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) < 33) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) < 33) --b;
  return text.substr(a, b - a);
}

std::optional<TActionCheckFault> CheckMain(const TScandroftAction& a) {
  const TConstActionPart part = ActionPart(a, apMain);
  // Finding files is the one action that may go without a search text.
  if (a.ActionType != atFind && !a.HasSearchText())
    return Fault(kBlankTitle,
                 "In the " + Link("Search box", "EditSearchText") +
                     ", please enter the text or regular expression that Scandroft should "
                     "search for inside the files. If you do not want to search inside the "
                     "files, change the " + Link("Action Type", "ComboActionType") +
                     " to \"Find files\".");
  // This applies to atFind too, which is why the message also tells how to leave the list type.
  if (IsListSearchType(a.SearchType) && !AnyItemEnabled(part))
    return Fault(kBlankTitle,
                 "Please enable one or more steps in the " + Link("Search List", "ListSearch") +
                     ". If you do not want to search inside the files, change the " +
                     Link("Action Type", "ComboActionType") + " to \"Find files\" and set the " +
                     Link("Search Type", "ComboSearchType") +
                     " to a non-list type and blank out the search text.");
  // A negative result means no enabled step is blank. The index found goes into the message and
  // the fault, so that the caller can point at the step.
  if (const int item = a.LastEmptyEnabledItem(); item >= 0)
    return Fault(kBlankTitle,
                 "You did not enter any text to search for step " + StepName(part, item) +
                     " in the search list.  Either enter a search term in the " +
                     Link("Search Box", "EditSearchText") + ", or disable the step in the " +
                     Link("Search List", "ListSearch") + ".",
                 apMain, item);
  // The delimiter separates the two halves of a pair, so it matters only to actions that use the
  // second half. Other actions pass with a blank one.
  if (IsDelimitedSearchType(a.SearchType) && a.ReplaceDelimiter.empty() && a.HasSearchText()) {
    if (a.ActionType == atReplace) return Fault(kPairTitle, kReplacePairs);
    // Statistics share the wording for collecting.
    if (a.ActionType == atCollect || a.ActionType == atStats) return Fault(kPairTitle, kCollectPairs);
  }
  return std::nullopt;
}

std::optional<TActionCheckFault> CheckExtra(const TScandroftAction& a) {
  // Settings left behind in a disabled extra part must not block the action, so they are not
  // looked at.
  if (!a.ExtraEnabled || !a.AllowsExtraProcessing()) return std::nullopt;
  const TConstActionPart part = ActionPart(a, apExtra);
  const std::string clear = Link("Extra Processing checkbox", "CheckExtraProcessing");
  if (IsListSearchType(a.ExtraSearchType)) {
    if (const int item = a.LastEmptyEnabledExtraItem(); item >= 0)
      return Fault(kExtraTitle,
                   "You did not enter any text to search for step " + StepName(part, item) +
                       " in the extra processing list.  Either enter a search term in the " +
                       Link("extra processing search box", "EditExtraText") +
                       ", or disable the step in the " +
                       Link("extra processing list", "ListExtra") + ".",
                   apExtra, item);
    if (!AnyItemEnabled(part))
      return Fault(kExtraTitle, "Please enable one or more steps in the " +
                                    Link("extra processing list", "ListExtra") +
                                    ". If you do not want to perform an extra "
                                    "search-and-replace, clear the " + clear + ".");
    // A list is done here; going on would test the single search field, which a list search does
    // not use.
    return std::nullopt;
  }
  if (SearchEmpty(part))
    return Fault(kExtraTitle,
                 "In the " + Link("Extra Processing Search box", "EditExtraText") +
                     ", please enter the text or regular expression to use for the "
                     "search-and-replace on the replacement text or collect text of the main "
                     "action. If you do not want to perform an extra search-and-replace, clear "
                     "the " + clear + ".");
  // The extra part is a search-and-replace whatever the main action is, so the wording for
  // replacing always fits.
  if (IsDelimitedSearchType(a.ExtraSearchType) && a.ExtraReplaceDelimiter.empty())
    return Fault(kPairTitle, kReplacePairs);
  return std::nullopt;
}

// The section types that need a search text. With any other type the section fields are ignored,
// both in CheckSection and in the comparison of search types in CheckAction.
bool SearchesSections(TSectionType type) {
  return type == scSplit || type == scSection || type == scSectionCollect;
}

std::optional<TActionCheckFault> CheckSection(const TScandroftAction& a) {
  if (!SearchesSections(a.SectionType)) return std::nullopt;
  const TConstActionPart part = ActionPart(a, apSection);
  // Starts with a period because it is appended to an unfinished sentence in two messages below.
  const std::string change = ". If you do not want to customize file sectioning, change the " +
                             Link("File Sectioning option", "ComboSectionType") +
                             " to \"Do not section files\" or to \"Line by line\".";
  if (IsListSearchType(a.SectionSearchType)) {
    if (const int item = a.LastEmptyEnabledSectionItem(); item >= 0)
      return Fault(kSectionTitle,
                   "You did not enter any text to search for step " + StepName(part, item) +
                       " in the section search list.  Either enter a search term in the " +
                       Link("section search box", "EditSectionText") +
                       ", or disable the step in the " + Link("sectioning list", "ListSection") +
                       ".",
                   apSection, item);
    if (!AnyItemEnabled(part))
      return Fault(kSectionTitle, "Please enable one or more steps in the " +
                                      Link("sectioning list", "ListSection") + change);
    return std::nullopt;
  }
  if (SearchEmpty(part))
    return Fault(kSectionTitle,
                 "In the " + Link("Section Search box", "EditSectionText") +
                     ", please enter the text or regular expression to use to split each file "
                     "into sections" + change);
  // Unlike the main search, a delimited section search needs its delimiter for all three section
  // types.
  if (IsDelimitedSearchType(a.SectionSearchType) && a.SectionCollectDelimiter.empty())
    return Fault(kPairTitle, kCollectPairs);
  return std::nullopt;
}

std::optional<TActionCheckFault> CheckLocation(const std::string& location, int kind,
                                               bool target, const TFolderProbe& folderExists) {
  // Sentence endings indexed by kind - 1, so their order has to follow the numbering of the kinds.
  static const char* const kTargetEnds[] = {
      "the folder into which the target files should be created.",
      "the .zip archive into which the target files should be created.",
      "each target file using path placeholders.",
      "the file into which the results should be saved."};
  static const char* const kBackupEnds[] = {
      "the folder into which the backup files should be created.",
      "the .zip archive into which the backup files should be created.",
      "the full path to each backup file using path placeholders."};
  // Kinds count from 1, up to 4 for targets and 3 for backups. Anything else needs no location,
  // and returning here also keeps the index into the endings within bounds.
  if (kind < 1 || kind > (target ? 4 : 3)) return std::nullopt;
  const std::string trimmed = Trimmed(location);
  const char* title = nullptr;
  if (trimmed.empty()) {
    title = target ? "Target file location required" : "Backup file location required";
  } else if (!(target && kind == 3)) {
    // Only the root is tested, not the folders below it: "/new/out" passes when "/" exists, while
    // "new/out" has no root and is invalid. A target of kind 3 is a pattern with placeholders, so
    // for it just the blank test applies.
    const std::string root = LocationRoot(trimmed);
    if (root.empty() || !folderExists(root))
      title = target ? "Target file location invalid" : "Backup file location invalid";
  }
  if (!title) return std::nullopt;
  // The endings finish the sentence begun here, for a target of kind 1 "the full path to the
  // folder into which the target files should be created."
  const std::string message =
      target ? "In the " + Link("Target File Location", "ComboTargetLocation") +
                   " field, please specify the full path to " + kTargetEnds[kind - 1] +
                   "  Or select another " + Link("target type", "ComboTargetType") + "."
             : "In the " + Link("Backup File Location", "ComboBackupLocation") +
                   " field, please specify the full path to " + kBackupEnds[kind - 1] +
                   "  Or select another " +
                   Link("backup file destination type", "ComboBackupDest") + ".";
  return Fault(title, message);
}

}  // namespace

// Gives "/" for an absolute path and an empty string for a relative or empty one, which
// CheckLocation takes as invalid.
std::string LocationRoot(const std::string& location) {
  return !location.empty() && location[0] == '/' ? "/" : std::string();
}

std::optional<TActionCheckFault> CheckAction(const TScandroftAction& a, int targetKind,
                                             int backupKind, const TFolderProbe& folderExists) {
  // The order decides what the user sees first: with a blank main search and a bad backup folder,
  // only the blank search is reported until it is corrected.
  if (auto fault = CheckMain(a)) return fault;
  if (auto fault = CheckExtra(a)) return fault;
  if (auto fault = CheckSection(a)) return fault;
  // With atSearch neither location is checked, so leftover paths cannot stop it.
  if (a.ActionType != atSearch) {
    if (auto fault = CheckLocation(a.TargetLocation, targetKind, true, folderExists)) return fault;
    if (auto fault = CheckLocation(a.BackupLocation, backupKind, false, folderExists)) return fault;
  }
  const bool hex = IsHexSearchType(a.SearchType);
  // Each part is compared with the main search only while it is in use. A text search with a
  // binary scSplit section search is a fault; the same binary setting under a section type that
  // does not search is ignored.
  if ((a.ActionType == atReplace && a.ExtraEnabled && IsHexSearchType(a.ExtraSearchType) != hex) ||
      (SearchesSections(a.SectionType) && IsHexSearchType(a.SectionSearchType) != hex))
    return Fault("Cannot mix text and binary",
                 "Binary searches cannot be mixed with text or regular expression searches.  The " +
                     Link("main action", "ComboSearchType") + ", " +
                     Link("extra processing", "ComboExtraSearchType") + " and " +
                     Link("sectioning", "ComboSectionSearchType") +
                     " must either all three use literal text or regular expressions (any "
                     "combination), or they must all three use binary data.");
  return std::nullopt;
}

}  // namespace scandroft
