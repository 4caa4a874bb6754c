// Reading the "action" element. Labels, delimiters and locations are taken
// from the attribute or element text unchanged (a delimiter of one blank or
// CR LF must survive); only names, numbers and flags go through the
// reader's trimming views.
#include <charconv>
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "model/action/action.h"
#include "model/action/action_part.h"
#include "model/action/part_names.h"

namespace scandroft {

namespace {

using actionxml::kCollectNames;
using actionxml::kReplaceNames;
using actionxml::TPartNames;

std::int32_t StrToInt(const AnsiString& Text) {
  std::int32_t value = 0;
  const char* first = Text.data();
  const char* last = first + Text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last)
    throw EConvertError("'%s' is not a valid integer value", {Text});
  return value;
}

AnsiString ElementText(TVXXMLReader& R, const char* Element) {
  WideString text;
  R.ReadElementText(Element, text);
  return WideToUtf8(text);
}

// "searchtext" or "searchbytes": a new item of a list form, else the
// single text when the element has any.
void ReadSearchItem(TVXXMLReader& R, TActionPart& P, bool Bytes) {
  const char* element = Bytes ? "searchbytes" : "searchtext";
  const bool list = IsListSearchType(P.SearchType);
  AnsiString label;
  bool enabled = true;
  while (R.NextAttribute()) {
    if (R.Name == "label") {
      label = WideToUtf8(R.Value);
    } else if (R.Name == "enabled") {
      if (list) enabled = R.ValueAsBoolean();
    } else {
      RaiseXMLInvalidAttribute(R.Name, Bytes ? "SearchBytes" : "SearchText");
    }
  }
  if (!list && !R.HasContent) return;
  if (Bytes) {
    AnsiString bytes;
    R.ReadElementHex(element, bytes);
    if (!list) {
      P.SearchBytes = std::move(bytes);
      return;
    }
    P.BytesEnabled.push_back(enabled);
    P.BytesLabels.push_back(std::move(label));
    P.SearchBytesList.push_back(std::move(bytes));
  } else {
    WideString text;
    R.ReadElementText(element, text);
    if (!list) {
      P.SearchText = std::move(text);
      return;
    }
    P.TextEnabled.push_back(enabled);
    P.TextLabels.push_back(std::move(label));
    P.SearchTexts.push_back(std::move(text));
  }
}

// "replacetext", "replacebytes" and the collect twins: no attributes; a
// new entry for a list form, else the single one when there is content.
void ReadReplacement(TVXXMLReader& R, TActionPart& P, const TPartNames& Names, bool Bytes) {
  if (R.InStartTag) RaiseXMLNoAttributes(Bytes ? Names.ReplaceBytesType : Names.ReplaceTextType);
  const bool list = IsListSearchType(P.SearchType);
  if (!list && !R.HasContent) return;
  if (Bytes) {
    AnsiString bytes;
    R.ReadElementHex(Names.ReplaceBytes, bytes);
    if (list)
      P.ReplacementBytesList.push_back(std::move(bytes));
    else
      P.ReplacementBytes = std::move(bytes);
  } else {
    WideString text;
    R.ReadElementText(Names.ReplaceText, text);
    if (list)
      P.Replacements.push_back(std::move(text));
    else
      P.Replacement = std::move(text);
  }
}

// One child element of a part; false when the current element is none of
// a part's.
bool ReadPartChild(TVXXMLReader& R, TActionPart& P, const TPartNames& Names) {
  const AnsiString& name = R.Name;
  if (name == "prefixdelimiter") {
    P.PrefixDelimiter = ElementText(R, "prefixdelimiter");
  } else if (name == "searchdelimiter") {
    P.SearchDelimiter = ElementText(R, "searchdelimiter");
  } else if (name == Names.ThirdDelimiter) {
    P.ReplaceDelimiter = ElementText(R, Names.ThirdDelimiter);
  } else if (name == "searchtext") {
    ReadSearchItem(R, P, false);
  } else if (name == "searchbytes") {
    ReadSearchItem(R, P, true);
  } else if (name == Names.ReplaceText) {
    ReadReplacement(R, P, Names, false);
  } else if (name == Names.ReplaceBytes) {
    ReadReplacement(R, P, Names, true);
  } else {
    return false;
  }
  return true;
}

void ReadAttributes(TVXXMLReader& R, TScandroftAction& A) {
  while (R.NextAttribute()) {
    const AnsiString& name = R.Name;
    if (name == "actiontype") A.ActionType = StrToActionType(R.ValueAsAnsi());
    else if (name == "searchtype") A.SearchType = StrToSearchType(R.ValueAsAnsi());
    else if (name == "concurrent") A.Concurrent = R.ValueAsBoolean();
    else if (name == "casesensitive") A.CaseSensitive = R.ValueAsBoolean();
    else if (name == "caseadaptive") A.CaseAdaptive = R.ValueAsBoolean();
    else if (name == "wholewords") A.WholeWords = R.ValueAsBoolean();
    else if (name == "dotall") A.DotAll = R.ValueAsBoolean();
    else if (name == "findall") A.FindAll = R.ValueAsBoolean();
    else if (name == "groupfiles") A.GroupFiles = R.ValueAsBoolean();
    else if (name == "groupmatches") A.GroupMatches = R.ValueAsBoolean();
    else if (name == "collectsort") A.CollectSort = StrToResultsSortMatchesOption(R.ValueAsAnsi());
    else if (name == "collectminimum") A.CollectMinimum = StrToInt(R.ValueAsAnsi());
    else if (name == "targettype") A.TargetType = StrToTargetType(R.ValueAsAnsi());
    else if (name == "targetdest") A.TargetDest = StrToTargetDest(R.ValueAsAnsi());
    else if (name == "targetlocation") A.TargetLocation = WideToUtf8(R.Value);
    else if (name == "targetencoding") A.TargetEncoding = ValueAsDataFormat(R.ValueAsAnsi());
    else if (name == "targetlinebreakstyle") A.TargetLineBreakStyle = StrToLineBreakStyle(R.ValueAsAnsi());
    else if (name == "targetdelimiter") A.TargetDelimiter = WideToUtf8(R.Value);
    else if (name == "backuptype") A.BackupType = StrToBackupType(R.ValueAsAnsi());
    else if (name == "backupdest") A.BackupDest = StrToBackupDest(R.ValueAsAnsi());
    else if (name == "backuplocation") A.BackupLocation = WideToUtf8(R.Value);
    else RaiseXMLInvalidAttribute(name, "Action");
  }
}

void ReadExtraProcessing(TVXXMLReader& R, TScandroftAction& A) {
  static constexpr char kType[] = "Action/extraprocessing";
  while (R.NextAttribute()) {
    const AnsiString& name = R.Name;
    if (name == "enable") A.ExtraEnabled = R.ValueAsBoolean();
    else if (name == "searchtype") A.ExtraSearchType = StrToSearchType(R.ValueAsAnsi());
    else if (name == "concurrent") A.ExtraConcurrent = R.ValueAsBoolean();
    else if (name == "casesensitive") A.ExtraCaseSensitive = R.ValueAsBoolean();
    else if (name == "caseadaptive") A.ExtraCaseAdaptive = R.ValueAsBoolean();
    else if (name == "wholewords") A.ExtraWholeWords = R.ValueAsBoolean();
    else if (name == "dotall") A.ExtraDotAll = R.ValueAsBoolean();
    else RaiseXMLInvalidAttribute(name, kType);
  }
  const bool content = R.HasContent;
  if (content) {
    TActionPart part = ActionPart(A, apExtra);
    while (R.NextElement())
      if (!ReadPartChild(R, part, kReplaceNames)) RaiseXMLInvalidChild(R.Name, kType);
  }
  if (A.ExtraReplacements.size() != A.ExtraSearchTexts.size() ||
      A.ExtraReplacementBytesList.size() != A.ExtraSearchBytesList.size())
    throw EVXXMLReader(
        "The number of search items and replacement items in the extra processing part of a "
        "Scandroft action must be identical.");
  if (content && R.Name != "extraprocessing") RaiseXMLTagMismatch("extraprocessing", R.Name);
}

// An empty collected list is filled to the search list's length; any
// other difference is an error.
template <typename T>
void MatchCollectList(const std::vector<T>& Search, std::vector<T>& Collect) {
  if (Search.empty()) return;
  if (Collect.empty()) Collect.resize(Search.size());
  if (Collect.size() != Search.size())
    throw EVXXMLReader(
        "The number of search items and collect items in the sectioning part of a Scandroft "
        "action must be identical.");
}

void ReadSectioning(TVXXMLReader& R, TScandroftAction& A) {
  static constexpr char kType[] = "Action/sectioning";
  while (R.NextAttribute()) {
    const AnsiString& name = R.Name;
    if (name == "sectiontype") A.SectionType = StrToSectionType(R.ValueAsAnsi());
    else if (name == "searchtype") A.SectionSearchType = StrToSearchType(R.ValueAsAnsi());
    else if (name == "concurrent") A.SectionConcurrent = R.ValueAsBoolean();
    else if (name == "casesensitive") A.SectionCaseSensitive = R.ValueAsBoolean();
    else if (name == "wholewords") A.SectionWholeWords = R.ValueAsBoolean();
    else if (name == "dotall") A.SectionDotAll = R.ValueAsBoolean();
    else if (name == "invertresults") A.InvertResults = R.ValueAsBoolean();
    else if (name == "wholesections") A.WholeSections = R.ValueAsBoolean();
    else if (name == "replacesections") A.ReplaceSections = R.ValueAsBoolean();
    else if (name == "findall") A.SectionFindAll = R.ValueAsBoolean();
    else RaiseXMLInvalidAttribute(name, kType);
  }
  const bool content = R.HasContent;
  if (content) {
    TActionPart part = ActionPart(A, apSection);
    while (R.NextElement())
      if (!ReadPartChild(R, part, kCollectNames)) RaiseXMLInvalidChild(R.Name, kType);
  }
  MatchCollectList(A.SectionSearchTexts, A.SectionCollectTexts);
  MatchCollectList(A.SectionSearchBytesList, A.SectionCollectBytesList);
  if (content && R.Name != "sectioning") RaiseXMLTagMismatch("sectioning", R.Name);
}

void ReadComments(TVXXMLReader& R, TScandroftAction& A) {
  // White space before ">" is no attribute here.
  if (R.NextAttribute()) RaiseXMLNoAttributes("Action/comments");
  A.Comments.clear();
  if (!R.HasContent) return;
  R.ReadText(A.Comments);
  if (R.NextElement()) RaiseXMLNoChildElements("Action/comments");
  if (R.Name != "comments") RaiseXMLTagMismatch("comments", R.Name);
}

// Makes the main lists agree in length: one replacement per item, or the
// single replacement taken from the first entry.
void ReconcileMainLists(TScandroftAction& A) {
  if (IsListSearchType(A.SearchType)) {
    if (A.SingleReplacementApplies()) {
      // The one stored replacement serves every item; the items' own are
      // not stored and come back empty.
      if (!A.Replacements.empty()) A.Replacement = A.Replacements.front();
      A.Replacements.assign(A.SearchTexts.size(), WideString());
      if (!A.ReplacementBytesList.empty()) A.ReplacementBytes = A.ReplacementBytesList.front();
      A.ReplacementBytesList.assign(A.SearchBytesList.size(), AnsiString());
    } else {
      if (A.Replacements.empty()) A.Replacements.resize(A.SearchTexts.size());
      if (A.ReplacementBytesList.empty()) A.ReplacementBytesList.resize(A.SearchBytesList.size());
      if (A.Replacements.size() != A.SearchTexts.size() ||
          A.ReplacementBytesList.size() != A.SearchBytesList.size())
        throw EVXXMLReader(
            "The number of search items and replacement items in the main part of a Scandroft "
            "action must be identical.");
    }
  }
  A.Replacements2.resize(A.SearchTexts.size());
  A.Replacements3.resize(A.SearchTexts.size());
  A.ReplacementBytesList2.resize(A.SearchBytesList.size());
  A.ReplacementBytesList3.resize(A.SearchBytesList.size());
}

}  // namespace

std::unique_ptr<TScandroftAction> TScandroftAction::CreateFromXML(TVXXMLReader& Reader) {
  auto action = std::make_unique<TScandroftAction>();
  action->ReadFromXML(Reader);
  return action;
}

void TScandroftAction::ReadFromXML(TVXXMLReader& Reader) {
  Clear();
  ReadAttributes(Reader, *this);
  if (Reader.HasContent) {
    TActionPart main = ActionPart(*this, apMain);
    while (Reader.NextElement()) {
      if (ReadPartChild(Reader, main, kReplaceNames)) continue;
      if (Reader.Name == "extraprocessing")
        ReadExtraProcessing(Reader, *this);
      else if (Reader.Name == "sectioning")
        ReadSectioning(Reader, *this);
      else if (Reader.Name == "comments")
        ReadComments(Reader, *this);
      else
        RaiseXMLInvalidChild(Reader.Name, "Action");
    }
  } else {
    // "/>" leaves no end tag; what the caller checks is the element's name.
    Reader.Name = "action";
  }
  ReconcileMainLists(*this);
}

}  // namespace scandroft
