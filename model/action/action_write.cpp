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

// Meant for names from the program's fixed sets. Text the user can type, such as labels and
// locations, goes through WriteAttribute instead.
void WriteName(TVXXMLWriter& w, const char* attribute, std::string_view name) {
  w.WriteRawAttribute(attribute, name);
}

// A false flag is left out, and reading restores it because Clear sets it to false. This suits
// only fields with that default: Concurrent defaults to true and is therefore written with
// WriteBoolAttribute, or a false would come back as true.
void WriteFlag(TVXXMLWriter& w, const char* attribute, bool value) {
  if (value) w.WriteRawAttribute(attribute, "1");
}

void WriteDelimiters(TVXXMLWriter& w, const TConstActionPart& p, const TPartNames& names) {
  // The other forms do not use delimiters, so theirs are not stored and come back as the defaults.
  if (!IsDelimitedSearchType(p.SearchType)) return;
  const std::pair<const char*, const AnsiString*> delimiters[] = {
      {"prefixdelimiter", &p.PrefixDelimiter},
      {"searchdelimiter", &p.SearchDelimiter},
      {names.ThirdDelimiter, &p.ReplaceDelimiter}};
  for (const auto& [name, value] : delimiters)
    if (!value->empty()) w.WriteElement(name, Utf8ToWide(*value));
}

// A list item's start tag with its label and enabled flag.
void OpenListItem(TVXXMLWriter& w, const char* name, const AnsiString& label, bool enabled) {
  // Leaves the element open for the caller to add the content and close it. Label and flag are
  // written only where they differ from what ReadSearchItem assumes, which is no label and
  // enabled.
  w.OpenElement(name);
  if (!label.empty()) w.WriteAttribute("label", Utf8ToWide(label));
  if (!enabled) w.WriteRawAttribute("enabled", "0");
}

// The search items of a part and, with Replace, its replacements: one for
// each list item, or the single one (for every form with Single, else only
// for the forms that are not delimited).
void WriteItems(TVXXMLWriter& w, const TConstActionPart& p, const TPartNames& names, bool replace,
                bool single) {
  const TSearchType type = p.SearchType;
  // Tested first because this form is both hex and a list. The branches after it can then treat
  // hex as one byte string and a list as texts.
  if (type == stHexList) {
    // The search array sets the count. With three items and a BytesEnabled holding just one false,
    // the first item gets enabled="0" and the other two count as enabled.
    for (std::size_t i = 0; i < p.SearchBytesList.size(); ++i) {
      OpenListItem(w, "searchbytes", p.At(p.BytesLabels, i), p.BytesItemEnabled(i));
      // An empty item still gets its element, so that the items after it keep their index when
      // read back.
      if (!p.SearchBytesList[i].empty()) w.WriteHexText(p.SearchBytesList[i]);
      w.CloseElement("searchbytes");
    }
    if (!replace) return;
    // The reader first stores this one element as entry 0 of the list, and ReconcileMainLists then
    // moves it to the single field.
    if (single) {
      w.WriteHexElement(names.ReplaceBytes, p.ReplacementBytes);
    } else {
      for (const AnsiString& bytes : p.ReplacementBytesList) w.WriteHexElement(names.ReplaceBytes, bytes);
    }
  } else if (IsHexSearchType(type)) {
    w.WriteHexElement("searchbytes", p.SearchBytes);
    // In a delimited form the replacements are inside the search bytes, split off by the
    // delimiter, so a separate element is written only when one replacement serves all items.
    if (replace && (type == stHex || single)) w.WriteHexElement(names.ReplaceBytes, p.ReplacementBytes);
  } else if (IsListSearchType(type)) {
    for (std::size_t i = 0; i < p.SearchTexts.size(); ++i) {
      OpenListItem(w, "searchtext", p.At(p.TextLabels, i), p.TextItemEnabled(i));
      if (!p.SearchTexts[i].empty()) w.WriteText(p.SearchTexts[i]);
      w.CloseElement("searchtext");
    }
    if (!replace) return;
    if (single) {
      w.WriteElement(names.ReplaceText, p.Replacement);
    } else {
      for (const WideString& text : p.Replacements) w.WriteElement(names.ReplaceText, text);
    }
  } else {
    w.WriteElement("searchtext", p.SearchText);
    if (replace && (!IsDelimitedSearchType(type) || single))
      w.WriteElement(names.ReplaceText, p.Replacement);
  }
}

void WriteAttributes(TVXXMLWriter& w, const TScandroftAction& a) {
  WriteName(w, "actiontype", StoredName(a.ActionType));
  WriteName(w, "searchtype", StoredName(a.SearchType));
  w.WriteBoolAttribute("concurrent", a.Concurrent);
  WriteFlag(w, "casesensitive", a.CaseSensitive);
  WriteFlag(w, "caseadaptive", a.CaseAdaptive);
  WriteFlag(w, "wholewords", a.WholeWords);
  WriteFlag(w, "dotall", a.DotAll);
  WriteFlag(w, "findall", a.FindAll);
  WriteFlag(w, "groupfiles", a.GroupFiles);
  WriteFlag(w, "groupmatches", a.GroupMatches);
  // For other action types these two settings are not stored and read back as their defaults.
  if (a.ActionType == atCollect) {
    WriteName(w, "collectsort", StoredName(a.CollectSort));
    // The default of 1 is omitted. A lower value is omitted too and reads back as 1.
    if (a.CollectMinimum > 1)
      w.WriteAttribute("collectminimum", Utf8ToWide(std::to_string(a.CollectMinimum)));
  }
  const TTargetType target = a.TargetType;
  // This skips the backup settings as well. On reading, BackupType then comes from the preferences
  // again.
  if (target == ttNone) return;
  WriteName(w, "targettype", StoredName(target));
  // A single target file has no destination kind but does have a location, so the next condition
  // leaves out one type fewer.
  if (target != ttSame && target != ttSingle && target != ttDelete)
    WriteName(w, "targetdest", StoredName(a.TargetDest));
  if (target != ttSame && target != ttDelete)
    w.WriteAttribute("targetlocation", Utf8ToWide(a.TargetLocation));
  if (a.ActionType == atCollect || a.ActionType == atFind) {
    // The check against the count keeps a value beyond the table from indexing past its end.
    const std::string_view encoding =
        a.TargetEncoding < kDataFormatCount ? DataFormatNames[a.TargetEncoding] : "";
    w.WriteAttribute("targetencoding", Utf8ToWide(encoding));
    w.WriteAttribute("targetlinebreakstyle", Utf8ToWide(StoredName(a.TargetLineBreakStyle)));
    // Written even when empty, since a missing attribute would bring back the default CR LF.
    w.WriteAttribute("targetdelimiter", Utf8ToWide(a.TargetDelimiter));
  }
  // Written for btNone too: without it, reading would take the type from the preferences, which
  // may ask for backups.
  WriteName(w, "backuptype", StoredName(a.BackupType));
  if (a.BackupType == btNone) return;
  WriteName(w, "backupdest", StoredName(a.BackupDest));
  if (a.BackupDest != bdSameFolder)
    w.WriteAttribute("backuplocation", Utf8ToWide(a.BackupLocation));
}

void WriteExtraProcessing(TVXXMLWriter& w, const TScandroftAction& a) {
  w.OpenElement("extraprocessing");
  // Fixed, as SaveToXML calls this only for an enabled part. The settings of a disabled one are
  // not stored.
  w.WriteRawAttribute("enable", "1");
  WriteName(w, "searchtype", StoredName(a.ExtraSearchType));
  w.WriteBoolAttribute("concurrent", a.ExtraConcurrent);
  WriteFlag(w, "casesensitive", a.ExtraCaseSensitive);
  WriteFlag(w, "caseadaptive", a.ExtraCaseAdaptive);
  WriteFlag(w, "wholewords", a.ExtraWholeWords);
  WriteFlag(w, "dotall", a.ExtraDotAll);
  const TConstActionPart part = ActionPart(a, apExtra);
  WriteDelimiters(w, part, kReplaceNames);
  // The replacements always belong to the extra part.
  WriteItems(w, part, kReplaceNames, true, false);
  w.CloseElement("extraprocessing");
}

void WriteSectioning(TVXXMLWriter& w, const TScandroftAction& a) {
  w.OpenElement("sectioning");
  WriteName(w, "sectiontype", StoredName(a.SectionType));
  // This and the scLine tests below rely on the order of TSectionType, so a new section type must
  // be placed with these ranges in mind.
  const bool searched = a.SectionType >= scSplit && a.SectionType <= scSectionCollect;
  if (searched) {
    WriteName(w, "searchtype", StoredName(a.SectionSearchType));
    w.WriteBoolAttribute("concurrent", a.SectionConcurrent);
    WriteFlag(w, "casesensitive", a.SectionCaseSensitive);
    WriteFlag(w, "wholewords", a.SectionWholeWords);
    WriteFlag(w, "dotall", a.SectionDotAll);
  }
  // A find inverts whole files too; without this its flag would be lost.
  if (a.SectionType >= scLine || a.ActionType == atFind) WriteFlag(w, "invertresults", a.InvertResults);
  if (a.SectionType >= scLine) {
    WriteFlag(w, "wholesections", a.WholeSections);
    WriteFlag(w, "replacesections", a.ReplaceSections);
    WriteFlag(w, "findall", a.SectionFindAll);
  }
  if (searched) {
    const TConstActionPart part = ActionPart(a, apSection);
    WriteDelimiters(w, part, kCollectNames);
    // Collect texts belong to scSectionCollect alone. For the other searched types
    // MatchCollectList adds empty ones on reading.
    WriteItems(w, part, kCollectNames, a.SectionType == scSectionCollect, false);
  }
  w.CloseElement("sectioning");
}

}  // namespace

void TScandroftAction::SaveToXML(TVXXMLWriter& writer) const {
  // Attributes must come first, while the start tag opened by the caller can still take them.
  WriteAttributes(writer, *this);
  const TConstActionPart main = ActionPart(*this, apMain);
  WriteDelimiters(writer, main, kReplaceNames);
  // A stats action with Dimensions 0 has no replacement part, so only its search items are
  // written.
  WriteItems(writer, main, kReplaceNames, HasReplacePart() > 0, SingleReplacementApplies());
  if (ExtraEnabled) WriteExtraProcessing(writer, *this);
  WriteSectioning(writer, *this);
  if (!Comments.empty()) writer.WriteElement("comments", Comments);
}

}  // namespace scandroft
