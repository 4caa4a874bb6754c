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

TScandroftAction::TScandroftAction() : BackupType(DefaultBackupType()) {}

// Only this class's fields: a derived object keeps its own.
void TScandroftAction::Clear() { TScandroftAction::operator=(TScandroftAction()); }

void TScandroftAction::Assign(const TScandroftAction& Source) {
  if (&Source != this) TScandroftAction::operator=(Source);
}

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
  return SectionType >= scLine && SectionType <= scSectionCollect;
}

bool TScandroftAction::UsesSectionFindAll() const {
  return SectionFindAll && IsMultiItemSearchType(SearchType) && HasSections();
}

bool TScandroftAction::SectionsAreLines() const {
  return SectionType == scWholeFileCountLines || SectionType == scLine ||
         SectionType == scLineBreaks;
}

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

bool TScandroftAction::HasOutputFile() const {
  return (ActionType == atCollect && TargetType != ttNone) ||
         (ActionType == atFind && TargetType == ttSingle);
}

namespace {

int LastEmptyEnabled(const TConstActionPart& Part) {
  if (Part.SearchType == stLiteralList || Part.SearchType == stRegexList) {
    for (std::size_t i = Part.SearchTexts.size(); i-- > 0;)
      if (Part.SearchTexts[i].empty() && Part.TextItemEnabled(i)) return static_cast<int>(i);
  } else if (Part.SearchType == stHexList) {
    for (std::size_t i = Part.SearchBytesList.size(); i-- > 0;)
      if (Part.SearchBytesList[i].empty() && Part.BytesItemEnabled(i)) return static_cast<int>(i);
  }
  return -1;
}

template <typename Part, typename Action>
Part MakePart(Action& A, TActionPartKind Kind) {
  switch (Kind) {
    case apExtra:
      return Part{A.ExtraSearchType,       A.ExtraPrefixDelimiter, A.ExtraSearchDelimiter,
                  A.ExtraReplaceDelimiter, A.ExtraSearchText,      A.ExtraReplacement,
                  A.ExtraSearchBytes,      A.ExtraReplacementBytes, A.ExtraTextEnabled,
                  A.ExtraBytesEnabled,     A.ExtraTextLabels,      A.ExtraBytesLabels,
                  A.ExtraSearchTexts,      A.ExtraReplacements,    A.ExtraSearchBytesList,
                  A.ExtraReplacementBytesList};
    case apSection:
      return Part{A.SectionSearchType,       A.SectionPrefixDelimiter, A.SectionSearchDelimiter,
                  A.SectionCollectDelimiter, A.SectionSearchText,      A.SectionCollectText,
                  A.SectionSearchBytes,      A.SectionCollectBytes,    A.SectionTextEnabled,
                  A.SectionBytesEnabled,     A.SectionTextLabels,      A.SectionBytesLabels,
                  A.SectionSearchTexts,      A.SectionCollectTexts,    A.SectionSearchBytesList,
                  A.SectionCollectBytesList};
    default:
      return Part{A.SearchType,       A.PrefixDelimiter,  A.SearchDelimiter, A.ReplaceDelimiter,
                  A.SearchText,       A.Replacement,      A.SearchBytes,     A.ReplacementBytes,
                  A.TextEnabled,      A.BytesEnabled,     A.TextLabels,      A.BytesLabels,
                  A.SearchTexts,      A.Replacements,     A.SearchBytesList,
                  A.ReplacementBytesList};
  }
}

}  // namespace

int TScandroftAction::LastEmptyEnabledItem() const {
  return LastEmptyEnabled(ActionPart(*this, apMain));
}
int TScandroftAction::LastEmptyEnabledExtraItem() const {
  return LastEmptyEnabled(ActionPart(*this, apExtra));
}
int TScandroftAction::LastEmptyEnabledSectionItem() const {
  return LastEmptyEnabled(ActionPart(*this, apSection));
}

TActionPart ActionPart(TScandroftAction& Action, TActionPartKind Kind) {
  return MakePart<TActionPart>(Action, Kind);
}

TConstActionPart ActionPart(const TScandroftAction& Action, TActionPartKind Kind) {
  return MakePart<TConstActionPart>(Action, Kind);
}

}  // namespace scandroft
