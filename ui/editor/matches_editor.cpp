/*
 * Shows a file with the highlights of a run over its normal colouring, and keeps the results in
 * step with edits. Opening drops the old results, detaches the model, loads the data as hex,
 * converted document or text, reattaches the model and then links the new results. Stored offsets
 * belong to the file as the run left it; the model's corrector maps them to the edited text and
 * back, so caret actions go through it in both directions. Saving backs up, writes, folds the
 * edits into the results, restarts the corrector and hands out an undo record.
 */
#include "ui/editor/matches_editor.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "conversion/converter.h"
#include "editor_controls/ide/column_header.h"
#include "foundations/editdata/eight_bit_text.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/editdata/offset_corrector.h"
#include "foundations/xml_reader/xml_reader.h"
#include "model/archive/archive_list.h"
#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "model/undo/undo_action.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "ui/editor/matches_models.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

// Rests on the numeric order of TVXDataFormat, so reordering that enum changes the answer.
bool IsUnicodeFormat(TVXDataFormat format) { return format >= 1 && format <= 7; }

// The name part of a path or of an archive member's path.
std::string NamePart(const std::string& path) {
  // The last "::" counts, and +2 steps over it: "a.zip::docs/b.txt" leaves "docs/b.txt", from
  // which ExtractFileName takes the name.
  const std::size_t archive = path.rfind("::");
  const std::string member = archive == std::string::npos ? path : path.substr(archive + 2);
  return ExtractFileName(member);
}

// Date and size are zeroed first, so a file or member that cannot be read reports 0 for both. The
// control serves archive members alone; a disk path does not touch it.
void ReadInfo(TFileControl& control, const std::string& path, TDateTime& date,
              std::int64_t& size) {
  date = 0;
  size = 0;
  if (path.find("::") == std::string::npos) {
    TFileInfo info;
    if (GetFileInfo(path, info)) {
      date = info.ModTime;
      size = info.Size;
    }
    return;
  }
  control.SetPath(path);
  if (control.SwitchArchive(false)) control.GetSourceInfo(date, size);
}

}  // namespace

TScandroftMatchesEditor::TScandroftMatchesEditor(IViewHost& host) : TVXFileEditorControl(host) {
  SetMatchBrackets(true);
}

// The parsers are members and are destroyed before the base class, which still points at one of
// them, and the model was built on this object. Both are let go here while the members exist.
TScandroftMatchesEditor::~TScandroftMatchesEditor() {
  SetSyntaxParser(nullptr);
  DestroyModel();
}

std::unique_ptr<TVXEditorHex> TScandroftMatchesEditor::CreateHexModel() {
  return std::make_unique<TEditorMatchesHex>(this);
}

std::unique_ptr<TVXEditorText> TScandroftMatchesEditor::CreateTextModel() {
  return std::make_unique<TEditorMatches>(this);
}

TMatchesCorrection* TScandroftMatchesEditor::Correction() const {
  return MatchesCorrectionOf(Model());
}

// Compares addresses with the two parsers owned here; a scheme parser from the preferences does
// not count.
bool TScandroftMatchesEditor::UsesMatchParser() const {
  TSyntaxParser* parser = SyntaxParser();
  return parser && (parser == &FMatchesParser || parser == &FPlugInParser);
}

// ---- Results and colouring ----

void TScandroftMatchesEditor::SetResults(TScandroftResults* results, TResultsFile* resultsFile,
                                         TSyntaxMatchRole showMode) {
  // The requested mode falls back to smrNone when there is nothing to highlight: no results for
  // the overall mode, or grouped ones without unique matches; no results file for the others, or
  // one without sections unless the mode is smrCollect.
  TSyntaxMatchRole mode = showMode;
  if (mode == smrCollectOverall) {
    if (!results || (results->GroupMatches() && results->UniqueMatchCount() == 0)) mode = smrNone;
  } else if (!resultsFile || (mode != smrCollect && !resultsFile->HasSections())) {
    mode = smrNone;
  }
  TScandroftPrefs* prefs = Prefs();
  TVXEditorFile& data = FileData();
  TSyntaxParser* scheme = nullptr;
  if (prefs && !HexEditor()) scheme = prefs->GetSyntaxParser(data.FileName);
  // A file whose name gives no scheme is still coloured as XML when its data begins with the
  // declaration.
  if (prefs && !scheme && data.Size > 0) {
    TVXDataCursor cursor(0);
    data.LocateCursor(cursor);
    if (data.MatchTextAt(u"<?xml", cursor, data.Size)) scheme = prefs->FindXMLScheme();
  }
  // Four outcomes: scheme and results use the plug-in parser wrapped around the scheme, a scheme
  // alone is used directly, results alone use the matches parser, and neither leaves no parser.
  TSyntaxParser* chosen = nullptr;
  if (scheme) {
    if (prefs) scheme->AssignColors(prefs->GetSyntaxColors());
    if (mode != smrNone) {
      if (prefs) FPlugInParser.AssignColors(prefs->GetResultsColors());
      FPlugInParser.SetResults(results, resultsFile, mode);
      FPlugInParser.SetPlugIn(scheme);
      chosen = &FPlugInParser;
    } else {
      chosen = scheme;
    }
  } else if (mode != smrNone) {
    if (prefs) FMatchesParser.AssignColors(prefs->GetResultsColors());
    FMatchesParser.SetResults(results, resultsFile, mode);
    chosen = &FMatchesParser;
  }
  // Our parsers colour afresh: the highlights may have changed.
  if (UsesMatchParser()) SetSyntaxParser(nullptr);
  SetSyntaxParser(chosen);
  // Keeps the reduced mode, not the requested one, so HasResults is false when nothing could be
  // highlighted.
  FLink = {results, resultsFile, mode};
}

void TScandroftMatchesEditor::DropResults() {
  FLink = {};
  FMatchesParser.SetResults(nullptr, nullptr, smrNone);
  FPlugInParser.SetResults(nullptr, nullptr, smrNone);
  if (UsesMatchParser()) SetSyntaxParser(nullptr);
}

void TScandroftMatchesEditor::ClearResults() {
  // Must be read before DropResults, which takes a match parser off and would make the answer
  // false. A plain scheme parser stays in place.
  const bool matching = UsesMatchParser();
  DropResults();
  if (!matching) return;
  TScandroftPrefs* prefs = Prefs();
  SetSyntaxParser(prefs ? prefs->GetSyntaxParser(FileData().FileName) : nullptr);
}

// With the plug-in parser two sets of colours are in play: the wrapped scheme takes the syntax
// colours and the wrapper the highlight colours. Without preferences or a parser nothing happens,
// not even a repaint.
void TScandroftMatchesEditor::ApplyColors(bool print) {
  TScandroftPrefs* prefs = Prefs();
  TSyntaxParser* parser = SyntaxParser();
  if (!prefs || !parser) return;
  const TSyntaxColors& syntax = print ? prefs->GetPrintSyntaxColors() : prefs->GetSyntaxColors();
  const TSyntaxColors& highlights =
      print ? prefs->GetPrintResultsColors() : prefs->GetResultsColors();
  if (parser == &FMatchesParser) {
    FMatchesParser.AssignColors(highlights);
  } else if (parser == &FPlugInParser) {
    if (FPlugInParser.PlugIn()) FPlugInParser.PlugIn()->AssignColors(syntax);
    FPlugInParser.AssignColors(highlights);
  } else {
    parser->AssignColors(syntax);
  }
  Repaint();
}

void TScandroftMatchesEditor::ApplyScreenColors() { ApplyColors(false); }

void TScandroftMatchesEditor::ApplyPrintColors() { ApplyColors(true); }

// ---- Matches at the caret ----

bool TScandroftMatchesEditor::HasMatchAtCaret() {
  const TSyntaxMatchRole mode = FLink.ShowMode;
  // The range test relies on the order of the enum, and leaves out the collect modes. Only a
  // replace run has a replacement to make or revert.
  if (mode < smrMatch || mode > smrReplacement || !FLink.ResultsFile || !FLink.Results ||
      FLink.Results->ActionType() != atReplace)
    return false;
  auto* linear = dynamic_cast<TVXLinearEditor*>(Model());
  TMatchesCorrection* correction = Correction();
  if (!linear || !correction) return false;
  // The caret counts in the edited text while the results hold stored offsets, so it is mapped
  // back before the lookup.
  const std::int64_t orig = correction->Corrector.Uncorrect(linear->GetCaretOffset());
  return (mode == smrReplacement ? FLink.ResultsFile->FindMatchAtTarget(orig)
                                 : FLink.ResultsFile->FindMatchAt(orig)) != nullptr;
}

void TScandroftMatchesEditor::GotoMatch(bool previous) {
  const TSyntaxMatchRole mode = FLink.ShowMode;
  auto* linear = dynamic_cast<TVXLinearEditor*>(Model());
  TMatchesCorrection* correction = Correction();
  if (mode < smrMatch || mode > smrReplacement || !FLink.ResultsFile || !linear || !correction ||
      !linear->Data())
    return;
  const TOffsetCorrector& corrector = correction->Corrector;
  const std::int64_t orig = corrector.Uncorrect(linear->GetCaretOffset());
  const TResultsFile& file = *FLink.ResultsFile;
  // These zeros are also the answer when no earlier match exists: going back then lands at the
  // start of the file, while going forward lands at its end.
  std::int64_t start = 0, stop = 0;
  if (mode == smrReplacement) {
    const TResultsMatch* m =
        previous ? file.FindPreviousMatchInTarget(orig) : file.FindNextMatchInTarget(orig);
    if (m) {
      start = corrector.Correct(m->TargetStart());
      stop = corrector.Correct(m->TargetStop());
    } else if (!previous) {
      start = stop = linear->Data()->Size;
    }
  } else {
    const TResultsMatch* m = previous ? file.FindPreviousMatch(orig) : file.FindNextMatch(orig);
    if (m) {
      start = corrector.Correct(m->FileStart());
      stop = corrector.Correct(m->FileStop());
    } else if (!previous) {
      start = stop = linear->Data()->Size;
    }
  }
  start = linear->ConvertOffset(false, start);
  stop = linear->ConvertOffset(true, stop);
  // The caret first: placing it afterwards would drop the selection.
  if (previous) {
    linear->ClampOffset(start);
    linear->SelectOffsets(false, stop, start);
  } else {
    linear->ClampOffset(stop);
    linear->SelectOffsets(false, start, stop);
  }
  linear->ScrollToCaretCentered(true);
}

void TScandroftMatchesEditor::MakeReplacement(bool revert) {
  const TSyntaxMatchRole mode = FLink.ShowMode;
  auto* linear = dynamic_cast<TVXLinearEditor*>(Model());
  TMatchesCorrection* correction = Correction();
  if (mode < smrMatch || !FLink.ResultsFile || !linear || !correction) return;
  const TOffsetCorrector& corrector = correction->Corrector;
  const std::int64_t orig = corrector.Uncorrect(linear->GetCaretOffset());
  TResultsMatch* m = nullptr;
  std::int64_t start = 0, stop = 0;
  // The range is taken from the side being shown, target or source, and the flag set is the one of
  // that side. MatchHighlight reads these flags: a replaced match gets highlight 3, and a reverted
  // one in a target goes back to 1.
  if (mode >= smrReplacement) {
    m = FLink.ResultsFile->FindMatchAtTarget(orig);
    if (!m) return;
    start = corrector.Correct(m->TargetStart());
    stop = corrector.Correct(m->TargetStop());
    m->SetTargetReplaced(!revert);
  } else {
    m = FLink.ResultsFile->FindMatchAt(orig);
    if (!m) return;
    start = corrector.Correct(m->FileStart());
    stop = corrector.Correct(m->FileStop());
    m->SetSourceReplaced(!revert);
  }
  // The range found above covers what now stands in the text, so reverting puts the matched text
  // over the replacement and making does the opposite.
  const WideString& text = revert ? m->Text() : m->Replacement();
  if (auto* text_ = dynamic_cast<TEditorMatches*>(Model()))
    text_->ReplaceRange(text, revert, start, stop);
  else if (auto* hex = dynamic_cast<TEditorMatchesHex*>(Model()))
    hex->ReplaceRange(text, revert, start, stop);
}

void TScandroftMatchesEditor::SelectFileRange(std::int64_t start, std::int64_t stop) {
  if (auto* text = dynamic_cast<TEditorMatches*>(Model()))
    text->SelectOriginalRange(start, stop);
  else if (auto* hex = dynamic_cast<TEditorMatchesHex*>(Model()))
    hex->SelectOriginalRange(start, stop);
}

// ---- Opening ----

void TScandroftMatchesEditor::Reattach() {
  // Gives the model its data again after a load. The open methods pass it null first, so it does
  // not look at the data while that is being replaced.
  if (auto* linear = dynamic_cast<TVXLinearEditor*>(Model())) linear->SetData(&FileData());
}

void TScandroftMatchesEditor::EmptyFile() {
  FileData().NewFile(dfUTF16LE);
  // A converted document sets ReadOnly, so the empty file that follows a failed load is made
  // writable explicitly.
  FileData().ReadOnly = false;
}

void TScandroftMatchesEditor::HideColumnHeaders() {
  if (auto* ide = dynamic_cast<TVXEditorIDE*>(Model())) {
    ide->SetShowColumnHeaders(0);
    ide->SetColumnHeaders(nullptr);
  }
}

void TScandroftMatchesEditor::ShowColumnHeaders(const void* list) {
  // The header declares a bare pointer; it must point to a TConvertColumnHeaders, as nothing here
  // can check it.
  const auto& headers = *static_cast<const TConvertColumnHeaders*>(list);
  auto* ide = dynamic_cast<TVXEditorIDE*>(Model());
  if (!ide) return;
  if (headers.empty()) {
    HideColumnHeaders();
  } else {
    TVXEditorColumnHeaders columns;
    for (const TConvertColumnHeader& h : headers)
      columns.push_back(std::make_unique<TVXEditorColumnHeader>(h.Column, h.Caption, h.Alignment,
                                                                h.ExtraFlag, h.ShowLeader));
    // The vector is local to this block, so the pointer is good for the duration of the call and
    // no longer.
    ide->SetColumnHeaders(&columns);
    ide->SetShowColumnHeaders(-1);
  }
  ide->UpdateColumnTabStops();
}

// Takes off the parser and the headers but leaves the linked results and the data as they are.
void TScandroftMatchesEditor::ResetForNewFile() {
  SetSyntaxParser(nullptr);
  HideColumnHeaders();
}

void TScandroftMatchesEditor::SetDataFormatOptions(bool detectXML, bool detectBinary,
                                                   bool detectUnicode) {
  TVXEditorFile& data = FileData();
  if (detectXML) {
    const TVXDataFormat before = data.Format;
    // The declaration has to be read as text, so a format outside the Unicode range is switched to
    // UTF-8 for the attempt and put back if no declaration is found. A declaration that is found
    // settles the matter, and the binary and Unicode detection is passed over.
    if (!IsUnicodeFormat(before)) data.SetDataFormat(dfUTF8);
    TVXDataCursor cursor(0);
    data.LocateCursor(cursor);
    if (!ReadXMLDeclaration(data, cursor, true)) {
      data.SetDataFormat(before);
      if (detectBinary || detectUnicode) data.DetectDataFormat(detectBinary, detectUnicode);
    }
  } else if (detectBinary || detectUnicode) {
    data.DetectDataFormat(detectBinary, detectUnicode);
  }
  data.CheckEightBitText();
  // The view follows the settled format, so this comes after the detection. The model is fetched
  // after SetHexEditor, which may have exchanged it, and column leaders left by an earlier
  // converted document are cleared.
  if (data.Format == dfBytes) {
    SetHexEditor(true);
  } else {
    SetHexEditor(false);
    HideColumnHeaders();
    if (auto* text = dynamic_cast<TVXEditorText*>(Model())) text->SetColumnLeaders({});
  }
}

void TScandroftMatchesEditor::OpenFile(const std::string& fileName, TScandroftResults* results,
                                       TResultsFile* resultsFile, TSyntaxMatchRole showMode) {
  // Stays false until the load has succeeded, so a save after a failed load corrects no results.
  FCorrectOnSave = false;
  // The previous results may already be gone: nothing colours with them
  // while the new file loads.
  DropResults();
  if (auto* linear = dynamic_cast<TVXLinearEditor*>(Model())) linear->SetData(nullptr);
  TVXEditorFile& data = FileData();
  // Large files stay on disk and are read block by block, as they are shown.
  TVXFileOpenOptions lazy;
  lazy.Lazy = true;
  try {
    // The offsets of a binary run count bytes, so the file is loaded as bytes, without conversion
    // or format detection.
    if (resultsFile && resultsFile->Binary()) {
      data.NewFile(dfBytes);
      SetHexEditor(true);
      data.LoadFromFile(fileName, lazy, dfBytes);
    } else {
      TConverterKind kind = TScandroftConverter::ConverterKind(fileName);
      TConvertColumnHeaders headers;
      bool converted = false;
      // A conversion that fails or has no converter ends in the plain text branch below.
      if (kind != ckNone && Converter) {
        data.NewFile(dfUTF16LE);
        converted = Converter->ConvertInto(fileName, kind, &headers, data);
      }
      if (converted) {
        // The data was started by NewFile and filled by the converter, so it is told its name
        // here. It holds extracted text rather than the document's own bytes, hence read-only.
        data.SetFileName(fileName);
        data.ReadOnly = true;
        SetHexEditor(false);
        ShowColumnHeaders(&headers);
      } else {
        TScandroftPrefs* prefs = Prefs();
        const TDataFormatChoice choice =
            prefs ? prefs->GetDataFormat(NamePart(fileName)) : TDataFormatChoice{dfUTF8};
        data.LoadFromFile(fileName, lazy, choice.DataFormat);
        data.ReadOnly = false;
        SetDataFormatOptions(choice.DetectXML, choice.DetectBinary, choice.DetectUnicode);
      }
    }
    // SetResults looks at the data and at the view to choose a parser, so it comes after both are
    // settled.
    Reattach();
    SetResults(results, resultsFile, showMode);
    FCorrectOnSave = showMode != smrNone;
  } catch (...) {
    // Whatever was half loaded is replaced by an empty file and the model attached to it, so the
    // editor remains usable when the caller gets the exception.
    EmptyFile();
    Reattach();
    throw;
  }
}

void TScandroftMatchesEditor::OpenArchivedFile(const std::string& memberName,
                                               const std::string& archivePath,
                                               TScandroftResults* results,
                                               TResultsFile* resultsFile,
                                               TSyntaxMatchRole showMode) {
  FCorrectOnSave = false;
  // The previous results may already be gone: nothing colours with them
  // while the new file loads.
  DropResults();
  if (auto* linear = dynamic_cast<TVXLinearEditor*>(Model())) linear->SetData(nullptr);
  TVXEditorFile& data = FileData();
  TListedVCLZip* archive = nullptr;
  std::string temp;
  try {
    archive = ArchiveList().OpenArchive(archivePath, false);
    // An archive that does not open gives an empty file and no exception, unlike a failure further
    // down.
    if (!archive) {
      EmptyFile();
      Reattach();
      return;
    }
    const bool binary = resultsFile && resultsFile->Binary();
    const TConverterKind kind =
        binary || !Converter ? ckNone : TScandroftConverter::ConverterKind(memberName);
    std::unique_ptr<TStream> stream;
    // The converter reads from a path, so a document is unpacked to a temporary file; other
    // members stay in memory.
    if (kind != ckNone) {
      temp = MakeTempFileName();
      stream = std::make_unique<TFileStream>(temp, fmOpenReadWrite);
    } else {
      stream = std::make_unique<TMemoryStream>();
    }
    // An empty member counts as not extracted: the editor then shows an empty file without the
    // member's name or its results.
    const bool extracted = archive->UnZipToStream(*stream, memberName) == 1 && stream->Size() > 0;
    TScandroftPrefs* prefs = Prefs();
    const TDataFormatChoice choice =
        prefs ? prefs->GetDataFormat(NamePart(memberName)) : TDataFormatChoice{dfUTF8};
    if (!extracted) {
      EmptyFile();
    } else if (kind != ckNone) {
      // Closes the temporary file, so that the converter can open it and its contents are written
      // out.
      stream.reset();
      data.NewFile(dfUTF16LE);
      TConvertColumnHeaders headers;
      TConvertOptions options;
      options.Keep = false;
      if (Converter->ConvertInto(temp, kind, &headers, data, options)) {
        SetHexEditor(false);
        ShowColumnHeaders(&headers);
      } else {
        // Default options here, not the lazy ones of OpenFile: the temporary file is deleted
        // below, and blocks still to be read from it would be lost.
        data.LoadFromFile(temp, {}, choice.DataFormat);
        SetDataFormatOptions(choice.DetectXML, choice.DetectBinary, choice.DetectUnicode);
      }
    } else if (binary) {
      data.NewFile(dfBytes);
      SetHexEditor(true);
      // Unpacking leaves the position at the end of the stream, so it is rewound before loading.
      stream->Seek(0, TSeekOrigin::soBeginning);
      data.LoadFromStream(*stream, dfBytes);
    } else {
      stream->Seek(0, TSeekOrigin::soBeginning);
      data.LoadFromStream(*stream, choice.DataFormat);
      SetDataFormatOptions(choice.DetectXML, choice.DetectBinary, choice.DetectUnicode);
    }
    // Closed before the deletion, and the name is cleared so that the handler below does not
    // delete it a second time.
    stream.reset();
    if (!temp.empty()) DeleteFile(temp);
    temp.clear();
    if (extracted) {
      // The "::" form is what NamePart and ReadInfo split again.
      data.SetFileName(archivePath + "::" + memberName);
      data.ReadOnly = kind != ckNone;
    }
    Reattach();
    if (extracted) SetResults(results, resultsFile, showMode);
    ArchiveList().ReleaseArchive(archive, false);
    archive = nullptr;
    FCorrectOnSave = extracted && showMode != smrNone;
  } catch (...) {
    if (!temp.empty()) DeleteFile(temp);
    if (archive) {
      // A failure to release is swallowed; otherwise it would replace the first error and skip the
      // reset below.
      try {
        ArchiveList().ReleaseArchive(archive, false);
      } catch (...) {
      }
    }
    EmptyFile();
    Reattach();
    throw;
  }
}

// ---- Saving ----

namespace {

// Carries the edits, and then the rewrites of characters into the 8-bit
// form (last to first, so each position holds), into the linked results.
void CorrectResults(const TMatchesLink& link, const TOffsetCorrector& corrector) {
  TResultsFile* file = link.ResultsFile;
  switch (link.ShowMode) {
    case smrMatch:
      if (file) file->CorrectOffsets(corrector, true, false);
      break;
    case smrReplaced:
      // The shown side is corrected, and the other side too when source and target are one file,
      // since the same edits then move both.
      if (file) file->CorrectOffsets(corrector, true, file->TargetIsSource());
      break;
    case smrReplacement:
      if (file) file->CorrectOffsets(corrector, file->TargetIsSource(), true);
      break;
    case smrCollect:
      if (file) file->CorrectUniqueOffsets(corrector);
      break;
    case smrCollectOverall:
      if (link.Results) link.Results->CorrectUniqueOffsets(corrector);
      break;
    default:
      break;
  }
}

}  // namespace

void TScandroftMatchesEditor::SaveFile(const std::string& fileName) {
  TVXEditorFile& data = FileData();
  // An empty name means the file's own, which is how Save calls this.
  const std::string name = fileName.empty() ? data.FileName : fileName;
  // Typing writes UTF-8 into the data; a file that was 8-bit text takes
  // those characters in its own encoding, and a character that encoding
  // cannot hold stops the save before anything is touched.
  std::vector<TEightBitRewrite> rewrites;
  std::unique_ptr<TVXEditorDataBuffered> eightBit;
  // In the hex view the bytes are saved as they stand. In the text view a null result means the
  // data itself is written.
  if (!HexEditor()) eightBit = data.EightBitCopy(name, rewrites);
  TScandroftPrefs* prefs = Prefs();
  TTargetControl target(ttSingle, tdPlaceholders, name);
  TBackupControl backup(prefs ? prefs->DefaultBackupType : btMultiName, bdSameFolder,
                        std::string());
  std::string targetPath;
  if (!target.PrepareTarget(name, targetPath)) throw Exception(target.ErrorMessage());
  // Asked before writing, because afterwards the file exists in either case. The answer decides on
  // the backup and on the byte-order mark.
  const bool existed = target.FileExists();
  std::string backupName;
  // The backup comes before the target is overwritten, and a failed backup ends the save with the
  // old file in place.
  if (existed && !backup.MakeBackup(target, false, backupName))
    throw Exception(backup.ErrorMessage());
  if (eightBit) {
    if (!target.SaveEditorTarget(*eightBit, false, 0)) throw Exception(target.ErrorMessage());
    // The data keeps what was typed; unloaded blocks still read from the
    // replaced file, which stays open.
    if (!target.InArchive()) {
      data.SetFileName(targetPath);
      data.ReadOnly = false;
    }
  } else {
    // An existing file keeps its byte-order-mark state (a script never gains
    // one); only a new file follows its encoding definition.
    const bool writeBOM =
        existed ? data.HasByteOrderMark : (prefs ? prefs->GetWriteBOM(targetPath, data.Format) : false);
    if (!target.SaveEditorTarget(data, writeBOM, 0)) throw Exception(target.ErrorMessage());
  }
  // Reached only after a successful write; the failures above throw and leave the save point where
  // it was.
  if (Model() && Model()->Undo) Model()->Undo->SetSavePoint();

  TMatchesCorrection* correction = Correction();
  if (FCorrectOnSave && correction) {
    // A copy, so the rewrites added for the file do not disturb the live corrector. Without
    // rewrites the loops do nothing and the corrector is simply reset.
    TOffsetCorrector toFile = correction->Corrector;
    for (auto r = rewrites.rbegin(); r != rewrites.rend(); ++r)
      toFile.AddReplacement(r->Position, r->OldLength, r->NewLength);
    CorrectResults(FLink, toFile);
    correction->Reset();
    // The results now hold the file's offsets; the data's lie further on
    // past each rewritten character.
    std::int64_t shift = 0;
    // Turns data positions into file positions. Two rewrites at 10 and 20, each from 2 bytes to 1,
    // lie at 10 and 19 in the file, as shift goes from 0 to -1 to -2.
    std::vector<std::int64_t> filePositions;
    for (const TEightBitRewrite& r : rewrites) {
      filePositions.push_back(r.Position + shift);
      shift += r.NewLength - r.OldLength;
    }
    // Adds the rewrites in reverse, lengths swapped and last first, so that earlier positions
    // hold. In the example above, file offset 25 becomes 27 in the data.
    for (std::size_t i = rewrites.size(); i-- > 0;)
      correction->Corrector.AddReplacement(filePositions[i], rewrites[i].NewLength, rewrites[i].OldLength);
  }

  // Without a backup there is nothing to restore, so no undo record is made.
  if (backupName.empty()) return;
  TUndoFileRecord record;
  record.SourceFile = name;
  record.TargetFile = name;
  record.BackupFile = backupName;
  record.BackupNeeded = true;
  record.Hexadecimal = HexEditor();
  TFileControl reader;
  // Read after the write, so the record describes the file as this save left it.
  ReadInfo(reader, targetPath, record.TargetAge, record.TargetSize);
  ReadInfo(reader, backupName, record.BackupAge, record.BackupSize);
  std::unique_ptr<TUndoAction> action = TUndoAction::CreateSingleFile(record);
  // Ownership passes to the handler; with none set, the action is destroyed on return.
  if (OnSaveUndo) OnSaveUndo(*this, std::move(action));
}

}  // namespace scandroft
