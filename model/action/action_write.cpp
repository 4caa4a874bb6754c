// Writing the "action" element. Its attributes and children, their order
// and the conditions under which each is written are a file format.
#include <string>

#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/action/action_part.h"
#include "model/action/part_names.h"

namespace scandroft {

namespace {

using actionxml::kCollectNames;
using actionxml::kReplaceNames;
using actionxml::TPartNames;

void WriteName(TVXXMLWriter& W, const char* Attribute, std::string_view Name) {
  W.WriteRawAttribute(Attribute, Name);
}

void WriteFlag(TVXXMLWriter& W, const char* Attribute, bool Value) {
  if (Value) W.WriteRawAttribute(Attribute, "1");
}

void WriteDelimiters(TVXXMLWriter& W, const TConstActionPart& P, const TPartNames& Names) {
  if (!IsDelimitedSearchType(P.SearchType)) return;
  const std::pair<const char*, const AnsiString*> delimiters[] = {
      {"prefixdelimiter", &P.PrefixDelimiter},
      {"searchdelimiter", &P.SearchDelimiter},
      {Names.ThirdDelimiter, &P.ReplaceDelimiter}};
  for (const auto& [name, value] : delimiters)
    if (!value->empty()) W.WriteElement(name, Utf8ToWide(*value));
}

// A list item's start tag with its label and enabled flag.
void OpenListItem(TVXXMLWriter& W, const char* Name, const AnsiString& Label, bool Enabled) {
  W.OpenElement(Name);
  if (!Label.empty()) W.WriteAttribute("label", Utf8ToWide(Label));
  if (!Enabled) W.WriteRawAttribute("enabled", "0");
}

// The search items of a part and, with Replace, its replacements: one for
// each list item, or the single one (for every form with Single, else only
// for the forms that are not delimited).
void WriteItems(TVXXMLWriter& W, const TConstActionPart& P, const TPartNames& Names, bool Replace,
                bool Single) {
  const TSearchType type = P.SearchType;
  if (type == stHexList) {
    for (std::size_t i = 0; i < P.SearchBytesList.size(); ++i) {
      OpenListItem(W, "searchbytes", P.At(P.BytesLabels, i), P.BytesItemEnabled(i));
      if (!P.SearchBytesList[i].empty()) W.WriteHexText(P.SearchBytesList[i]);
      W.CloseElement("searchbytes");
    }
    if (!Replace) return;
    if (Single) {
      W.WriteHexElement(Names.ReplaceBytes, P.ReplacementBytes);
    } else {
      for (const AnsiString& bytes : P.ReplacementBytesList) W.WriteHexElement(Names.ReplaceBytes, bytes);
    }
  } else if (IsHexSearchType(type)) {
    W.WriteHexElement("searchbytes", P.SearchBytes);
    if (Replace && (type == stHex || Single)) W.WriteHexElement(Names.ReplaceBytes, P.ReplacementBytes);
  } else if (IsListSearchType(type)) {
    for (std::size_t i = 0; i < P.SearchTexts.size(); ++i) {
      OpenListItem(W, "searchtext", P.At(P.TextLabels, i), P.TextItemEnabled(i));
      if (!P.SearchTexts[i].empty()) W.WriteText(P.SearchTexts[i]);
      W.CloseElement("searchtext");
    }
    if (!Replace) return;
    if (Single) {
      W.WriteElement(Names.ReplaceText, P.Replacement);
    } else {
      for (const WideString& text : P.Replacements) W.WriteElement(Names.ReplaceText, text);
    }
  } else {
    W.WriteElement("searchtext", P.SearchText);
    if (Replace && (!IsDelimitedSearchType(type) || Single))
      W.WriteElement(Names.ReplaceText, P.Replacement);
  }
}

void WriteAttributes(TVXXMLWriter& W, const TScandroftAction& A) {
  WriteName(W, "actiontype", StoredName(A.ActionType));
  WriteName(W, "searchtype", StoredName(A.SearchType));
  W.WriteBoolAttribute("concurrent", A.Concurrent);
  WriteFlag(W, "casesensitive", A.CaseSensitive);
  WriteFlag(W, "caseadaptive", A.CaseAdaptive);
  WriteFlag(W, "wholewords", A.WholeWords);
  WriteFlag(W, "dotall", A.DotAll);
  WriteFlag(W, "findall", A.FindAll);
  WriteFlag(W, "groupfiles", A.GroupFiles);
  WriteFlag(W, "groupmatches", A.GroupMatches);
  if (A.ActionType == atCollect) {
    WriteName(W, "collectsort", StoredName(A.CollectSort));
    if (A.CollectMinimum > 1)
      W.WriteAttribute("collectminimum", Utf8ToWide(std::to_string(A.CollectMinimum)));
  }
  const TTargetType target = A.TargetType;
  if (target == ttNone) return;
  WriteName(W, "targettype", StoredName(target));
  if (target != ttSame && target != ttSingle && target != ttDelete)
    WriteName(W, "targetdest", StoredName(A.TargetDest));
  if (target != ttSame && target != ttDelete)
    W.WriteAttribute("targetlocation", Utf8ToWide(A.TargetLocation));
  if (A.ActionType == atCollect || A.ActionType == atFind) {
    const std::string_view encoding =
        A.TargetEncoding < kDataFormatCount ? DataFormatNames[A.TargetEncoding] : "";
    W.WriteAttribute("targetencoding", Utf8ToWide(encoding));
    W.WriteAttribute("targetlinebreakstyle", Utf8ToWide(StoredName(A.TargetLineBreakStyle)));
    W.WriteAttribute("targetdelimiter", Utf8ToWide(A.TargetDelimiter));
  }
  WriteName(W, "backuptype", StoredName(A.BackupType));
  if (A.BackupType == btNone) return;
  WriteName(W, "backupdest", StoredName(A.BackupDest));
  if (A.BackupDest != bdSameFolder)
    W.WriteAttribute("backuplocation", Utf8ToWide(A.BackupLocation));
}

void WriteExtraProcessing(TVXXMLWriter& W, const TScandroftAction& A) {
  W.OpenElement("extraprocessing");
  W.WriteRawAttribute("enable", "1");
  WriteName(W, "searchtype", StoredName(A.ExtraSearchType));
  W.WriteBoolAttribute("concurrent", A.ExtraConcurrent);
  WriteFlag(W, "casesensitive", A.ExtraCaseSensitive);
  WriteFlag(W, "caseadaptive", A.ExtraCaseAdaptive);
  WriteFlag(W, "wholewords", A.ExtraWholeWords);
  WriteFlag(W, "dotall", A.ExtraDotAll);
  const TConstActionPart part = ActionPart(A, apExtra);
  WriteDelimiters(W, part, kReplaceNames);
  // The replacements always belong to the extra part.
  WriteItems(W, part, kReplaceNames, true, false);
  W.CloseElement("extraprocessing");
}

void WriteSectioning(TVXXMLWriter& W, const TScandroftAction& A) {
  W.OpenElement("sectioning");
  WriteName(W, "sectiontype", StoredName(A.SectionType));
  const bool searched = A.SectionType >= scSplit && A.SectionType <= scSectionCollect;
  if (searched) {
    WriteName(W, "searchtype", StoredName(A.SectionSearchType));
    W.WriteBoolAttribute("concurrent", A.SectionConcurrent);
    WriteFlag(W, "casesensitive", A.SectionCaseSensitive);
    WriteFlag(W, "wholewords", A.SectionWholeWords);
    WriteFlag(W, "dotall", A.SectionDotAll);
  }
  if (A.SectionType >= scLine) {
    WriteFlag(W, "invertresults", A.InvertResults);
    WriteFlag(W, "wholesections", A.WholeSections);
    WriteFlag(W, "replacesections", A.ReplaceSections);
    WriteFlag(W, "findall", A.SectionFindAll);
  }
  if (searched) {
    const TConstActionPart part = ActionPart(A, apSection);
    WriteDelimiters(W, part, kCollectNames);
    WriteItems(W, part, kCollectNames, A.SectionType == scSectionCollect, false);
  }
  W.CloseElement("sectioning");
}

}  // namespace

void TScandroftAction::SaveToXML(TVXXMLWriter& Writer) const {
  WriteAttributes(Writer, *this);
  const TConstActionPart main = ActionPart(*this, apMain);
  WriteDelimiters(Writer, main, kReplaceNames);
  WriteItems(Writer, main, kReplaceNames, HasReplacePart() > 0, SingleReplacementApplies());
  if (ExtraEnabled) WriteExtraProcessing(Writer, *this);
  WriteSectioning(Writer, *this);
  if (!Comments.empty()) Writer.WriteElement("comments", Comments);
}

}  // namespace scandroft
