// The "results" element: reader and writer. The writer writes exactly what
// the reader reads back, so a set read and written again gives the same
// bytes.
#include <memory>

#include "foundations/editdata/binary_data.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/results/results.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "model/stored/selection_access.h"
#include "model/types/error_element.h"
#include "platform/numbers.h"

namespace scandroft {

// Turns a results set into XML and back, walking the same nesting both ways: set, file, section,
// match, with steps and unique texts beside them. The readers share one XML reader and depend on
// its position: attributes first, then children, then a check of the end tag, and an unknown name
// raises. Membership of a step is stored as an index, so ReadFile and ReadSection rebuild the step
// lists once the children are in. ReadFile also links nodes of the selection to the new file, so
// reading changes the selection passed in. New sections and matches stay in a pool hold until a
// list takes them.
struct TResultsXml {
  // ---- Reading ----
  static void ReadResults(TVXXMLReader& r, TScandroftResults& results, TResultsOptions& options,
                          TScandroftFileSelection& selection);
  static void ReadOptions(TVXXMLReader& r, TResultsOptions& options);
  static std::unique_ptr<TResultsFile> ReadFile(TVXXMLReader& r, TScandroftResults& results,
                                                TScandroftFileSelection& selection);
  static void ReadSectionStep(TVXXMLReader& r, TResultsFile& file);
  static void ReadSection(TVXXMLReader& r, TResultsFile& file);
  static void ReadMatchStep(TVXXMLReader& r, TResultsSection& section);
  static void ReadMatch(TVXXMLReader& r, TResultsSection& section);
  static void ReadUnique(TVXXMLReader& r, TResultsUniqueMatch& unique, const char* type,
                         std::int32_t* fileCount);
  static void LinkNode(TResultsFile& file, TFSItem* node, TResultsFileRole role);

  // ---- Writing ----
  static void WriteFile(TVXXMLWriter& w, TResultsFile& file);
  static void WriteSection(TVXXMLWriter& w, const TResultsSection& section);
  static void WriteUnique(TVXXMLWriter& w, const TResultsUniqueMatch& unique,
                          const std::int32_t* fileCount);
};

namespace {

// A stored full path's node, found or created (not scanned).
TFSItem* PlacePath(TScandroftFileSelection& selection, const AnsiString& path) {
  return PlaceSelectionPath(selection, path, false, true, false);
}

// For use once the children are read: r.Name then holds the name of the end tag the reader stopped
// at.
void CheckEndTag(const TVXXMLReader& r, const char* name) {
  if (r.Name != name) RaiseXMLTagMismatch(name, r.Name);
}

// A text element without attributes ("filename", "text", ...).
WideString ReadTextElement(TVXXMLReader& r, const char* name) {
  if (r.NextAttribute()) RaiseXMLInvalidAttribute(r.Name, name);
  WideString text;
  r.ReadElementText(name, text);
  return text;
}

// Character content and nothing else, up to the end tag.
void ReadOnlyText(TVXXMLReader& r, const char* type, WideString& text) {
  // An element without content leaves text as the caller had it.
  if (!r.HasContent) return;
  r.ReadText(text);
  // Looking for a child also moves the reader on to the end tag, which the caller checks next.
  if (r.NextElement()) RaiseXMLNoChildElements(type);
}

// Empty text counts as white too, so an element with nothing between its tags passes.
bool IsWhiteOnly(const WideString& text) {
  for (WideChar c : text)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

// The end tag is checked here when the reader still has a name after the data; an empty name
// passes unchecked.
std::unique_ptr<TVXEditorData> ReadData(TVXXMLReader& r, const char* name) {
  std::unique_ptr<TVXEditorData> data = r.ReadDataElement();
  if (!r.Name.empty()) CheckEndTag(r, name);
  return data;
}

}  // namespace

void TResultsXml::ReadResults(TVXXMLReader& r, TScandroftResults& results,
                              TResultsOptions& options, TScandroftFileSelection& selection) {
  // Attributes may come in any order or be left out; a missing one leaves its field as it was.
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "mode") results.FMode = StrToExecutionMode(r.ValueAsAnsi());
    else if (name == "matchedfilecount") results.FMatchedFileCount = StrToInt(r.ValueAsAnsi());
    else if (name == "matchcount") results.FMatchCount = StrToInt(r.ValueAsAnsi());
    else if (name == "deletedmatchcount") results.FDeletedMatchCount = StrToInt(r.ValueAsAnsi());
    else if (name == "deleteduniquematchcount")
      results.FDeletedUniqueMatchCount = StrToInt(r.ValueAsAnsi());
    else RaiseXMLInvalidAttribute(name, "Results");
  }
  if (r.HasContent) {
    while (r.NextElement()) {
      // A copy, not a reference as in the attribute loop: reading a child moves the reader on and
      // changes r.Name, while name is still tested after ReadTextElement below.
      const AnsiString name = r.Name;
      if (name == "options") {
        ReadOptions(r, options);
      } else if (name == "error") {
        ReadErrorElement(r, results.FErrorType, results.FErrorMessage);
      } else if (name == "targetfile" || name == "backupfile") {
        const AnsiString path = WideToUtf8(ReadTextElement(r, name.c_str()));
        // Null when the path's node is not a TFSFile. The path text is stored either way, and
        // SaveToXML writes the text, not the node.
        auto* node = dynamic_cast<TFSFile*>(PlacePath(selection, path));
        if (name == "targetfile") {
          results.FTargetFile = node;
          results.FTargetFileName = path;
        } else {
          results.FBackupFile = node;
          results.FBackupFileName = path;
        }
      } else if (name == "file") {
        // LinkNode has already given the selection's nodes the address of this file. Handing over
        // the pointer does not move the object, so those links hold.
        results.FFiles.push_back(ReadFile(r, results, selection));
        TResultsFile& file = *results.FFiles.back();
        // One file with sections or unique texts is enough to ask for a regroup. Global texts
        // alone do not ask for it.
        if (file.HasSections() || file.FUniqueMatches.Count() > 0) results.FRegroup = true;
      } else if (name == "match") {
        auto unique = std::make_unique<TResultsUniqueGlobalMatch>(WideString());
        // Passing the count's address is what lets the "filecount" attribute through; for a file's
        // own texts ReadFile passes nullptr, and the same attribute raises.
        ReadUnique(r, *unique, "ResultsUniqueGlobalMatch", &unique->FFileCount);
        results.FUniqueMatches.AppendSorted(std::move(unique));
      } else {
        RaiseXMLInvalidChild(name, "Results");
      }
    }
    CheckEndTag(r, "results");
  }
  // The stored counts stay until a regroup recomputes them, so a set saved
  // again before grouping keeps them.
  if (results.FRegroup) results.FCountsFromFile = true;
  // The orders by count and by date are not stored, so they are marked stale after the lists were
  // filled directly.
  results.FUniqueByCountDirty = results.FFilesByCountDirty = results.FFilesByDateDirty = true;
  // Comes after the files are read, when LinkNode has set the results flags on the selection's
  // nodes.
  CountSelectionResults(selection);
}

// Overwrites just the options whose attributes are present; the others keep the values the caller
// passed in.
void TResultsXml::ReadOptions(TVXXMLReader& r, TResultsOptions& o) {
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "display") o.Display = StrToResultsDisplayOption(r.ValueAsAnsi());
    else if (name == "group") o.Group = StrToResultsGroupOption(r.ValueAsAnsi());
    else if (name == "totals") o.Totals = StrToResultsTotalsOption(r.ValueAsAnsi());
    else if (name == "sortfiles") o.SortFiles = StrToResultsSortFilesOption(r.ValueAsAnsi());
    else if (name == "sortmatches") o.SortMatches = StrToResultsSortMatchesOption(r.ValueAsAnsi());
    else if (name == "replace") o.Replace = StrToResultsReplaceOption(r.ValueAsAnsi());
    else RaiseXMLInvalidAttribute(name, "ResultsOptions");
  }
  // An element closed within its own tag has no end tag to check.
  if (!r.HasContent) return;
  if (r.NextElement()) RaiseXMLMustBeEmpty("ResultsOptions");
  CheckEndTag(r, "options");
}

// Links a file node or an archive node to its results. Any other kind of node, and a null one,
// fails both casts and is passed over; the file then keeps its path as text without a link.
void TResultsXml::LinkNode(TResultsFile& file, TFSItem* node, TResultsFileRole role) {
  if (auto* f = dynamic_cast<TFSFile*>(node)) {
    f->SetResultsFile(&file, role);
    // FMatched is final here although the file is still being read: it comes from an attribute,
    // and links are made while reading the children. Target and backup nodes get the link but no
    // results flag.
    if (role == frSource) f->SetHasResults(file.FMatched);
  } else if (auto* a = dynamic_cast<TFSArchive*>(node)) {
    a->SetResultsFile(&file, role);
    if (role == frSource) a->SetArchiveHasResults(file.FMatched);
  }
}

std::unique_ptr<TResultsFile> TResultsXml::ReadFile(TVXXMLReader& r, TScandroftResults& results,
                                                    TScandroftFileSelection& selection) {
  auto file = std::make_unique<TResultsFile>(&results);
  TResultsFile& f = *file;
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "binary") f.FBinary = r.ValueAsBoolean();
    else if (name == "skippedbinary") f.FSkippedBinary = r.ValueAsBoolean();
    else if (name == "filefindermatch") f.FMatched = r.ValueAsBoolean();
    else if (name == "matchcount") f.FMatchCount = StrToInt(r.ValueAsAnsi());
    else RaiseXMLInvalidAttribute(name, "ResultsFile");
  }
  if (r.HasContent) {
    while (r.NextElement()) {
      // Copied because the child readers below change r.Name.
      const AnsiString name = r.Name;
      if (name == "error") {
        ReadErrorElement(r, f.FErrorType, f.FErrorMessage);
      } else if (name == "filename") {
        f.FFileName = WideToUtf8(ReadTextElement(r, "filename"));
        LinkNode(f, PlacePath(selection, f.FFileName), frSource);
      } else if (name == "targetfile") {
        f.FTargetFileName = WideToUtf8(ReadTextElement(r, "targetfile"));
        LinkNode(f, PlacePath(selection, f.FTargetFileName), frTarget);
      } else if (name == "backupfile") {
        f.FBackupFileName = WideToUtf8(ReadTextElement(r, "backupfile"));
        LinkNode(f, PlacePath(selection, f.FBackupFileName), frBackup);
      } else if (name == "step") {
        ReadSectionStep(r, f);
      } else if (name == "section") {
        ReadSection(r, f);
      } else if (name == "match") {
        // The text is filled in before it joins the list, and the unique_ptr frees it when
        // ReadUnique raises.
        auto unique = std::make_unique<TResultsUniqueFileMatch>(&f, WideString());
        ReadUnique(r, *unique, "ResultsUniqueFileMatch", nullptr);
        f.FUniqueMatches.AppendSorted(std::move(unique));
      } else {
        RaiseXMLInvalidChild(name, "ResultsFile");
      }
    }
    CheckEndTag(r, "file");
  }
  if (f.FHasSections) {
    // Step 0 is a step like the others.
    const auto steps = static_cast<std::int32_t>(f.FSectionSteps.size());
    // Waiting until the children are read lets steps and sections come in any order. With two
    // steps, sections with step 0 and 1 are listed; one with -1 (the default) or 2 joins no step
    // but stays in FSections.
    for (auto& section : f.FSections)
      if (section->FStep >= 0 && section->FStep < steps)
        f.FSectionSteps[static_cast<std::size_t>(section->FStep)]->FSections.push_back(section);
    // With sections present the unique texts can be derived again from the matches, so those just
    // read are marked stale, while the stored counts are flagged as coming from the file.
    f.FUniqueDirty = true;
    f.FCountsFromFile = true;
  } else {
    // Without sections there are no matches to derive unique texts from, so the ones read stand as
    // they are.
    f.FUniqueDirty = false;
  }
  f.FUniqueByCountDirty = true;
  return file;
}

void TResultsXml::ReadSectionStep(TVXXMLReader& r, TResultsFile& file) {
  auto step = std::make_unique<TResultsSectionStep>();
  while (r.NextAttribute()) {
    // "sectioncount" is accepted but its value is dropped: SectionCount is the size of the list
    // that ReadFile fills from the sections.
    if (r.Name == "steplabel") step->FLabel = r.Value;
    else if (r.Name != "sectioncount") RaiseXMLInvalidAttribute(r.Name, "ResultsSectionStep");
  }
  if (r.HasContent) {
    WideString text;
    r.ReadText(text);
    // White space between the tags is allowed. NextElement runs only when the text is white, and
    // must find no child; it leaves the reader at the end tag for the check that follows.
    if (!IsWhiteOnly(text) || r.NextElement()) RaiseXMLMustBeEmpty("ResultsSectionStep");
    CheckEndTag(r, "step");
  }
  file.FSectionSteps.push_back(std::move(step));
}

void TResultsXml::ReadSection(TVXXMLReader& r, TResultsFile& file) {
  // The hold gives the section back to the pool when anything below raises, and the section's
  // destructor frees the matches read so far.
  TResultsPool<TResultsSection>::THold section(file.FStore->Sections, file.FStore->Sections.New(&file, nullptr));
  TResultsSection& s = *section.Get();
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    // SetOffsets takes the corrector index and both target offsets at once, so the two target
    // branches pass the other values back as they stand, and the attributes may come in either
    // order. With targetstart 40 and then targetstop 52 the calls are (0, 40, 0) and (0, 40, 52).
    if (name == "filestart") s.FFileStart = StrToInt64(r.ValueAsAnsi());
    else if (name == "filestop") s.FFileStop = StrToInt64(r.ValueAsAnsi());
    else if (name == "targetstart") s.SetOffsets(s.CorrectorIndex(), StrToInt64(r.ValueAsAnsi()), s.TargetStop());
    else if (name == "targetstop") s.SetOffsets(s.CorrectorIndex(), s.TargetStart(), StrToInt64(r.ValueAsAnsi()));
    else if (name == "number") s.FNumber = StrToInt(r.ValueAsAnsi());
    else if (name == "step") s.FStep = StrToInt(r.ValueAsAnsi());
    else RaiseXMLInvalidAttribute(name, "ResultsSection");
  }
  if (r.HasContent) {
    while (r.NextElement()) {
      const AnsiString name = r.Name;
      // The text comes back as a data object even when it was written from a kept line.
      if (name == "data") s.FData = ReadData(r, "data");
      else if (name == "step") ReadMatchStep(r, s);
      else if (name == "match") ReadMatch(r, s);
      else RaiseXMLInvalidChild(name, "ResultsSection");
    }
    CheckEndTag(r, "section");
  }
  // This is 0 when no step was read and the section has no extra part. The range test below then
  // fails for each match, so Steps, which reads that part unchecked, is not called.
  const std::int32_t steps = s.StepCount();
  // A match names its step by index, and its step may be read after it, so the lists are filled
  // here. A match with an index out of range stays in the section's list alone.
  for (TResultsMatch* match : s.FMatches)
    if (match->FStep >= 0 && match->FStep < steps) s.Steps(match->FStep)->FMatches.push_back(match);
  file.FSections.push_back(&s);
  // Released after the push: had push_back thrown, the hold would still have freed the section.
  // From here the file's list has it.
  section.Release();
  file.FHasSections = true;
}

void TResultsXml::ReadMatchStep(TVXXMLReader& r, TResultsSection& section) {
  auto step = std::make_unique<TResultsMatchStep>();
  while (r.NextAttribute()) {
    // "matchcount" is accepted and dropped; the count follows from the matches linked in
    // ReadSection.
    if (r.Name == "steplabel") step->FLabel = r.Value;
    else if (r.Name != "matchcount") RaiseXMLInvalidAttribute(r.Name, "ResultsMatchStep");
  }
  if (r.HasContent) {
    bool hadData = false;
    while (r.NextElement()) {
      // A second "sectiondata" raises just as an unknown child does.
      if (r.Name != "sectiondata" || hadData) RaiseXMLInvalidChild(r.Name, "ResultsMatchStep");
      step->FData = ReadData(r, "sectiondata");
      hadData = true;
    }
    CheckEndTag(r, "step");
  }
  // The position in this list is the index that a match's "step" attribute refers to, so steps
  // must be appended in reading order, empty ones included.
  section.Extra().MatchSteps.push_back(std::move(step));
}

void TResultsXml::ReadMatch(TVXXMLReader& r, TResultsSection& section) {
  // Until the section lists the match, the hold is what frees it on a raise; the section's
  // destructor frees just the matches in its list.
  TResultsPool<TResultsMatch>::THold match(section.FFile->FStore->Matches, section.FFile->FStore->Matches.New(&section));
  TResultsMatch& m = *match.Get();
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    // SetTargetOffsets makes a target for offsets other than 0. A search's match, written with
    // targetstart 0 and targetstop 0, thus reads back without one and stays small; the two calls
    // pass the other offset back, so their order is free.
    if (name == "filestart") m.FFileStart = StrToInt64(r.ValueAsAnsi());
    else if (name == "filestop") m.FFileStop = StrToInt64(r.ValueAsAnsi());
    else if (name == "sectionstart") m.FSectionStart = StrToInt64(r.ValueAsAnsi());
    else if (name == "sectionstop") m.FSectionStop = StrToInt64(r.ValueAsAnsi());
    else if (name == "targetstart") m.SetTargetOffsets(StrToInt64(r.ValueAsAnsi()), m.TargetStop());
    else if (name == "targetstop") m.SetTargetOffsets(m.TargetStart(), StrToInt64(r.ValueAsAnsi()));
    else if (name == "step") m.FStep = StrToInt(r.ValueAsAnsi());
    else if (name == "sourcereplaced") m.FSourceReplaced = r.ValueAsBoolean();
    else if (name == "targetreplaced") m.FTargetReplaced = r.ValueAsBoolean();
    else RaiseXMLInvalidAttribute(name, "ResultsMatch");
  }
  if (r.HasContent) {
    while (r.NextElement()) {
      // A "replacement" child makes a target even when both target offsets are 0.
      if (r.Name == "text") m.FText = ReadTextElement(r, "text");
      else if (r.Name == "replacement") m.Target().Replacement = ReadTextElement(r, "replacement");
      else RaiseXMLInvalidChild(r.Name, "ResultsMatch");
    }
    CheckEndTag(r, "match");
  }
  // Appended as read, without the ordered insert of AddMatch. The binary searches by offset need
  // matches sorted by start, so the element order must already be that order; the writer keeps it
  // by writing the list from front to back.
  section.FMatches.push_back(&m);
  match.Release();
}

// Serves file texts and global texts alike. type is the name used in error messages, and a null
// fileCount makes "filecount" an invalid attribute.
void TResultsXml::ReadUnique(TVXXMLReader& r, TResultsUniqueMatch& unique, const char* type,
                             std::int32_t* fileCount) {
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "matchcount") unique.FCount = StrToInt(r.ValueAsAnsi());
    else if (name == "filecount" && fileCount) *fileCount = StrToInt(r.ValueAsAnsi());
    else if (name == "collectstart") unique.FCollectStart = StrToInt64(r.ValueAsAnsi());
    else if (name == "collectstop") unique.FCollectStop = StrToInt64(r.ValueAsAnsi());
    else RaiseXMLInvalidAttribute(name, type);
  }
  // The text then stays empty, as the callers constructed it.
  if (!r.HasContent) return;
  ReadOnlyText(r, type, unique.FText);
  CheckEndTag(r, "match");
}

// The set is built at its final address because its files keep a pointer to it. When reading
// raises, the unique_ptr frees the partly read set, but options already read stay changed in the
// caller's object.
std::unique_ptr<TScandroftResults> TScandroftResults::CreateFromXML(
    TVXXMLReader& reader, TResultsOptions& options, TScandroftFileSelection& selection) {
  auto results = std::make_unique<TScandroftResults>();
  TResultsXml::ReadResults(reader, *results, options, selection);
  return results;
}

// ---- Writing -------------------------------------------------------------------

namespace {

// Digits and a minus sign need no XML escaping, so the raw form will do; labels go through
// WriteAttribute instead.
void WriteNumber(TVXXMLWriter& w, const char* name, std::int64_t value) {
  w.WriteRawAttribute(name, std::to_string(value));
}

// A false flag is left out, and the reader then keeps the field's initial value, which is false
// for the two flags of a match.
void WriteFlag(TVXXMLWriter& w, const char* name, bool value) {
  if (value) w.WriteRawAttribute(name, "1");
}

void WriteError(TVXXMLWriter& w, TErrorType type, const AnsiString& message) {
  w.OpenElement("error");
  w.WriteRawAttribute("type", StoredName(type));
  if (!message.empty()) {
    w.WriteText(Utf8ToWide(message));
    w.CloseElement("error");
  } else {
    w.CloseEmptyElement();
  }
}

// An empty path writes no element, so a file without a target or backup reads back without one.
void WritePath(TVXXMLWriter& w, const char* name, const AnsiString& path) {
  if (!path.empty()) w.WriteElement(name, Utf8ToWide(path));
}

// The data element of section text: the binary data classes write their own;
// other data gives its stored bytes in its format.
void WriteData(TVXXMLWriter& w, const char* name, TVXEditorData& data) {
  // Opened here and closed below for both kinds of data, so WriteToXML has to add just what
  // belongs inside the element.
  w.OpenElement(name);
  if (auto* binary = dynamic_cast<TVXEditorDataBinary*>(&data)) {
    binary->WriteToXML(w);
  } else {
    w.WriteRawAttribute("format", DataFormatNames[data.Format]);
    TBytes bytes;
    data.GetRangeBytes(bytes, 0, data.Size);
    // Empty data gives an element with a format and no hex text.
    if (!bytes.empty())
      w.WriteHexText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  w.CloseElement(name);
}

}  // namespace

// fileCount is null for a file's texts, which leaves out an attribute that ReadUnique would reject
// for them.
void TResultsXml::WriteUnique(TVXXMLWriter& w, const TResultsUniqueMatch& unique,
                              const std::int32_t* fileCount) {
  w.OpenElement("match");
  WriteNumber(w, "matchcount", unique.FCount);
  if (fileCount) WriteNumber(w, "filecount", *fileCount);
  WriteNumber(w, "collectstart", unique.FCollectStart);
  WriteNumber(w, "collectstop", unique.FCollectStop);
  // Always with an end tag, the text even when empty.
  w.WriteText(unique.FText);
  w.CloseElement("match");
}

void TResultsXml::WriteSection(TVXXMLWriter& w, const TResultsSection& s) {
  w.OpenElement("section");
  WriteNumber(w, "filestart", s.FFileStart);
  WriteNumber(w, "filestop", s.FFileStop);
  // Target offsets are written even when the section has no extra part; the getters give 0 then.
  // The corrector index is not written, so it reads back as 0.
  WriteNumber(w, "targetstart", s.TargetStart());
  WriteNumber(w, "targetstop", s.TargetStop());
  WriteNumber(w, "number", s.FNumber);
  WriteNumber(w, "step", s.FStep);
  // Owns a data object made from a kept line for the length of this call. Calling Data instead
  // would leave one behind in each section with a kept line, and saving a large set would make it
  // grow.
  std::unique_ptr<TVXEditorData> scratch;
  if (TVXEditorData* data = s.ReadableData(scratch)) WriteData(w, "data", *data);
  // Empty steps are written too: leaving one out would shift the indexes that the matches below
  // refer to.
  for (int i = 0; i < s.StepCount(); ++i) {
    const TResultsMatchStep* step = s.Steps(i);
    w.OpenElement("step");
    w.WriteAttribute("steplabel", step->FLabel);
    WriteNumber(w, "matchcount", step->MatchCount());
    if (step->FData) WriteData(w, "sectiondata", *step->FData);
    w.CloseElement("step");
  }
  for (const auto& m : s.FMatches) {
    w.OpenElement("match");
    WriteNumber(w, "filestart", m->FFileStart);
    WriteNumber(w, "filestop", m->FFileStop);
    WriteNumber(w, "sectionstart", m->FSectionStart);
    WriteNumber(w, "sectionstop", m->FSectionStop);
    WriteNumber(w, "targetstart", m->TargetStart());
    WriteNumber(w, "targetstop", m->TargetStop());
    // The default of -1 is written as well, and the reader puts such a match in no step.
    WriteNumber(w, "step", m->FStep);
    WriteFlag(w, "sourcereplaced", m->FSourceReplaced);
    WriteFlag(w, "targetreplaced", m->FTargetReplaced);
    w.WriteElement("text", m->FText);
    // Left out when empty, so a match that has no target does not get one on reading.
    if (!m->Replacement().empty()) w.WriteElement("replacement", m->Replacement());
    w.CloseElement("match");
  }
  w.CloseElement("section");
}

void TResultsXml::WriteFile(TVXXMLWriter& w, TResultsFile& f) {
  w.OpenElement("file");
  WriteFlag(w, "binary", f.FBinary);
  WriteFlag(w, "skippedbinary", f.FSkippedBinary);
  WriteFlag(w, "filefindermatch", f.FMatched);
  WriteNumber(w, "matchcount", f.FMatchCount);
  if (f.FErrorType != etNone) WriteError(w, f.FErrorType, f.FErrorMessage);
  // Unlike the target and backup paths, this one is written even when empty.
  w.WriteElement("filename", Utf8ToWide(f.FFileName));
  WritePath(w, "targetfile", f.FTargetFileName);
  WritePath(w, "backupfile", f.FBackupFileName);
  // Steps carry a label and a count, not their sections: a section names its step by its position
  // in this list, so the order must stay.
  for (const auto& step : f.FSectionSteps) {
    w.OpenElement("step");
    w.WriteAttribute("steplabel", step->FLabel);
    WriteNumber(w, "sectioncount", step->SectionCount());
    w.CloseEmptyElement();
  }
  for (const auto& section : f.FSections) WriteSection(w, *section);
  // Written also for a file with sections, although the reader then marks them stale.
  for (const auto& unique : f.FUniqueMatches.Items()) WriteUnique(w, *unique, nullptr);
  w.CloseElement("file");
}

void TScandroftResults::SaveToXML(TVXXMLWriter& w, const TResultsOptions& o) {
  w.OpenElement("results");
  w.WriteRawAttribute("mode", StoredName(FMode));
  // The counts go out as they stand, without a regroup first.
  WriteNumber(w, "matchedfilecount", FMatchedFileCount);
  WriteNumber(w, "matchcount", FMatchCount);
  WriteNumber(w, "deletedmatchcount", FDeletedMatchCount);
  WriteNumber(w, "deleteduniquematchcount", FDeletedUniqueMatchCount);
  // The options come from the caller, as the set itself does not hold them; ReadResults likewise
  // fills the caller's object.
  w.OpenElement("options");
  w.WriteRawAttribute("display", StoredName(o.Display));
  w.WriteRawAttribute("group", StoredName(o.Group));
  w.WriteRawAttribute("totals", StoredName(o.Totals));
  w.WriteRawAttribute("sortfiles", StoredName(o.SortFiles));
  w.WriteRawAttribute("sortmatches", StoredName(o.SortMatches));
  w.WriteRawAttribute("replace", StoredName(o.Replace));
  w.CloseEmptyElement();
  if (FErrorType != etNone) WriteError(w, FErrorType, FErrorMessage);
  // A path the tree could not place is kept as text and written back.
  WritePath(w, "targetfile", FTargetFileName);
  WritePath(w, "backupfile", FBackupFileName);
  for (auto& file : FFiles) TResultsXml::WriteFile(w, *file);
  // Global texts carry their file count, which is read back through the same pointer argument in
  // ReadUnique.
  for (const auto& unique : FUniqueMatches.Items())
    TResultsXml::WriteUnique(w, *unique, &unique->FFileCount);
  w.CloseElement("results");
}

}  // namespace scandroft
