/*
 * Answers what an action's settings amount to, by testing its type fields together: which options
 * count, whether there is a search text, whether files change or output is written. Each answer is
 * worked out from the current fields at every call, so a flag may stay set while the action type
 * makes it irrelevant. The main, extra and section field sets are also offered under one set of
 * names through ActionPart, which lets a single helper serve the three.
 */
#include "model/action/action.h"

#include "model/action/action_part.h"
#include "model/prefs/base_prefs.h"

namespace scandroft {

namespace {

// Tools, tests and the undo manager's reader may run before any
// preferences exist.
TBackupType DefaultBackupType() {
  const TScandroftBasePrefs* prefs = BasePrefs();
  return prefs ? prefs->DefaultBackupType : btMultiName;
}

}  // namespace

// The preference is read once, at construction: changing it later leaves existing actions alone,
// while Clear picks up the new value because it assigns a freshly built action.
TScandroftAction::TScandroftAction() : BackupType(DefaultBackupType()) {}

// Only this class's fields: a derived object keeps its own.
void TScandroftAction::Clear() { TScandroftAction::operator=(TScandroftAction()); }

void TScandroftAction::Assign(const TScandroftAction& source) {
  // The qualified operator copies this class's fields alone, also when either object is of a
  // derived class.
  if (&source != this) TScandroftAction::operator=(source);
}

// Builds a plain TScandroftAction, so fields added by a derived class are not in the copy.
std::unique_ptr<TScandroftAction> TScandroftAction::Clone() const {
  auto copy = std::make_unique<TScandroftAction>();
  copy->Assign(*this);
  return copy;
}

bool TScandroftAction::HasTargetOptions() const {
  return ActionType == atReplace || ActionType == atCollect || ActionType == atFind;
}

bool TScandroftAction::AllowsExtraProcessing() const {
  return ActionType == atReplace || ActionType == atCollect || ActionType == atStats;
}

int TScandroftAction::HasReplacePart() const {
  switch (ActionType) {
    case atReplace:
    case atCollect: return 1;
    // Passes the number on instead of reducing it to 0 or 1; zero dimensions mean no replace part.
    case atStats: return Dimensions;
    default: return 0;
  }
}

bool TScandroftAction::SingleReplacementApplies() const {
  return (InvertResults && HasSections()) || (UsesSectionFindAll() && ReplaceSections);
}

bool TScandroftAction::UsesFindAll() const {
  return FindAll && (ActionType == atSearch || ActionType == atFind) &&
         IsMultiItemSearchType(SearchType);
}

bool TScandroftAction::UsesGroupMatches() const {
  return GroupMatches &&
         (ActionType == atSearch || ActionType == atCollect || ActionType == atStats);
}

bool TScandroftAction::HasSections() const {
  // A range test: it relies on the order of the enumerators, and a value inserted between these
  // two would count as a section type.
  return SectionType >= scLine && SectionType <= scSectionCollect;
}

bool TScandroftAction::UsesSectionFindAll() const {
  // The multi-item test is on the main SearchType, not on SectionSearchType.
  return SectionFindAll && IsMultiItemSearchType(SearchType) && HasSections();
}

bool TScandroftAction::SectionsAreLines() const {
  return SectionType == scWholeFileCountLines || SectionType == scLine ||
         SectionType == scLineBreaks;
}

// One non-empty item is enough for a list, whether or not that item is enabled; an empty list
// gives false.
bool TScandroftAction::HasSearchText() const {
  switch (SearchType) {
    case stLiteralList:
    case stRegexList:
      for (const WideString& text : SearchTexts)
        if (!text.empty()) return true;
      return false;
    case stHex:
    case stHexDelimited: return !SearchBytes.empty();
    case stHexList:
      for (const AnsiString& bytes : SearchBytesList)
        if (!bytes.empty()) return true;
      return false;
    default: return !SearchText.empty();
  }
}

bool TScandroftAction::HasTargetFiles() const { return TargetType != ttNone && TargetType != ttDelete; }

// Unlike HasTargetFiles this counts ttDelete: a replace with ttDelete changes files but has no
// target files.
bool TScandroftAction::ChangesFiles() const {
  return (ActionType == atReplace || ActionType == atCollect || ActionType == atFind) &&
         TargetType != ttNone;
}

bool TScandroftAction::HasOutputFile() const {
  return (ActionType == atCollect && TargetType != ttNone) ||
         (ActionType == atFind && TargetType == ttSingle);
}

namespace {

int LastEmptyEnabled(const TConstActionPart& part) {
  if (part.SearchType == stLiteralList || part.SearchType == stRegexList) {
    // Walks backwards with an unsigned index, testing before decrementing: size 3 visits 2, 1, 0
    // and size 0 visits nothing.
    for (std::size_t i = part.SearchTexts.size(); i-- > 0;)
      if (part.SearchTexts[i].empty() && part.TextItemEnabled(i)) return static_cast<int>(i);
  } else if (part.SearchType == stHexList) {
    for (std::size_t i = part.SearchBytesList.size(); i-- > 0;)
      if (part.SearchBytesList[i].empty() && part.BytesItemEnabled(i)) return static_cast<int>(i);
  }
  // Also reached for search types that hold no list.
  return -1;
}

// The braces fill Part by position, so the three cases must keep the same order as its members;
// two swapped fields of one type would still compile.
template <typename Part, typename Action>
Part MakePart(Action& a, TActionPartKind kind) {
  switch (kind) {
    case apExtra:
      return Part{a.ExtraSearchType,       a.ExtraPrefixDelimiter, a.ExtraSearchDelimiter,
                  a.ExtraReplaceDelimiter, a.ExtraSearchText,      a.ExtraReplacement,
                  a.ExtraSearchBytes,      a.ExtraReplacementBytes, a.ExtraTextEnabled,
                  a.ExtraBytesEnabled,     a.ExtraTextLabels,      a.ExtraBytesLabels,
                  a.ExtraSearchTexts,      a.ExtraReplacements,    a.ExtraSearchBytesList,
                  a.ExtraReplacementBytesList};
    case apSection:
      // The section's collect fields take the places of the replacement fields.
      return Part{a.SectionSearchType,       a.SectionPrefixDelimiter, a.SectionSearchDelimiter,
                  a.SectionCollectDelimiter, a.SectionSearchText,      a.SectionCollectText,
                  a.SectionSearchBytes,      a.SectionCollectBytes,    a.SectionTextEnabled,
                  a.SectionBytesEnabled,     a.SectionTextLabels,      a.SectionBytesLabels,
                  a.SectionSearchTexts,      a.SectionCollectTexts,    a.SectionSearchBytesList,
                  a.SectionCollectBytesList};
    default:
      return Part{a.SearchType,       a.PrefixDelimiter,  a.SearchDelimiter, a.ReplaceDelimiter,
                  a.SearchText,       a.Replacement,      a.SearchBytes,     a.ReplacementBytes,
                  a.TextEnabled,      a.BytesEnabled,     a.TextLabels,      a.BytesLabels,
                  a.SearchTexts,      a.Replacements,     a.SearchBytesList,
                  a.ReplacementBytesList};
  }
}

}  // namespace

int TScandroftAction::LastEmptyEnabledItem() const {
  // The object is const here, which selects the TConstActionPart overload.
  return LastEmptyEnabled(ActionPart(*this, apMain));
}
int TScandroftAction::LastEmptyEnabledExtraItem() const {
  return LastEmptyEnabled(ActionPart(*this, apExtra));
}
int TScandroftAction::LastEmptyEnabledSectionItem() const {
  return LastEmptyEnabled(ActionPart(*this, apSection));
}

TActionPart ActionPart(TScandroftAction& action, TActionPartKind kind) {
  return MakePart<TActionPart>(action, kind);
}

TConstActionPart ActionPart(const TScandroftAction& action, TActionPartKind kind) {
  return MakePart<TConstActionPart>(action, kind);
}

}  // namespace scandroft
