// The results text for every combination of the display options: the
// totals line, the file list, the file details (sections, matches with
// their replacements, contexts, collected texts) and the listing grouped
// by match; appends during a run.
#include <algorithm>

#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_data.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "ui/results/results_text_support.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

namespace {


// The matches of a section in the order they are written: step by step,
// then those of no step.
std::vector<TResultsMatch*> MatchesInOrder(const TResultsSection& section) {
  std::vector<TResultsMatch*> out;
  // Without steps the stored order serves. The loops below would then find just the matches with a
  // negative step and lose the others.
  if (section.StepCount() == 0) {
    for (int i = 0; i < section.MatchCount(); ++i) out.push_back(section.Matches(i));
    return out;
  }
  for (int s = 0; s < section.StepCount(); ++s)
    for (int i = 0; i < section.Steps(s)->MatchCount(); ++i)
      out.push_back(section.Steps(s)->Matches(i));
  // The test on the step keeps a match already taken from its step from being listed a second
  // time.
  for (int i = 0; i < section.MatchCount(); ++i)
    if (section.Matches(i)->Step() < 0) out.push_back(section.Matches(i));
  return out;
}

// The text a match's offsets point into: its step's when that has one.
TVXEditorData* MatchData(const TResultsSection& section, std::int32_t step) {
  // A negative step, one past the last, or a step without data falls back to the section's data.
  // That may be null as well, in which case RangeBytes works from the match text.
  if (step >= 0 && step < section.StepCount() && section.Steps(step)->Data())
    return section.Steps(step)->Data();
  return section.Data();
}

}  // namespace

AnsiString RangeBytes(TVXEditorData* data, std::int64_t start, std::int64_t stop,
                      const WideString& text) {
  if (!data) return LowBytes(text);
  // The stop is held against the start already clamped, so the range can't run backwards. With a
  // size of 10, 4 to 20 becomes 4 to 10, and 4 to 2 becomes the empty range 4 to 4.
  start = std::clamp<std::int64_t>(start, 0, data->Size);
  stop = std::clamp<std::int64_t>(stop, start, data->Size);
  TBytes bytes;
  data->GetRangeBytes(bytes, start, stop);
  return AnsiString(bytes.begin(), bytes.end());
}

AnsiString LowBytes(const WideString& text) {
  AnsiString out;
  out.reserve(text.size());
  // The upper half of each UTF-16 unit is dropped: 0x0141 gives the byte 0x41.
  for (WideChar c : text) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

TScandroftData::TScandroftData() = default;
TScandroftData::~TScandroftData() = default;

// Forgets the results and the marks that describe the written text, where -1 means no leading
// totals line. The options stay as they were set.
void TScandroftData::Clear() {
  TScandroftDataBase::Clear();
  FResults = nullptr;
  FFilesWritten = 0;
  FLeadingTotalsRun = -1;
  FTrailingTotals = false;
  ClearFoldRanges();
}

void TScandroftData::SetOptions(const TResultsOptions& options) { FOptions = options; }

void TScandroftData::TakeFoldRanges(std::vector<std::int64_t>& starts,
                                    std::vector<std::int64_t>& stops) {
  // A moved-from vector is valid but not sure to be empty, so the lists are cleared afterwards.
  // The next append then starts with empty lists.
  starts = std::move(FFoldStarts);
  stops = std::move(FFoldStops);
  ClearFoldRanges();
}

void TScandroftData::ClearFoldRanges() {
  FFoldStarts.clear();
  FFoldStops.clear();
}

// ---- What the action and options decide ----

bool TScandroftData::CollectAction() const { return FResults->ActionType() == atCollect; }

bool TScandroftData::FileListMode() const {
  // Quick mode and find actions list files whatever display is chosen. WriteBody looks for rdoNone
  // before it asks here, so totals alone still win.
  return FOptions.Display == rdoFile || FResults->Mode() == emQuick ||
         FResults->ActionType() == atFind;
}

bool TScandroftData::ShowsMatchText() const {
  // A search shows its matches even when replacements alone are asked for; with no replacement to
  // write, its lines would otherwise stay empty.
  return !(FOptions.Replace == rroReplace && FResults->ActionType() != atSearch);
}

std::int32_t TScandroftData::MatchStyle() const {
  // In a preview the matches of a replace action keep the plain match style.
  return FResults->ActionType() == atReplace && FResults->Mode() != emPreview ? rtsReplaced
                                                                              : rtsMatch;
}

bool TScandroftData::HasReplacement(const TResultsMatch* match) const {
  // A replacement by nothing is a replacement too.
  return !match->Replacement().empty() || FResults->ActionType() == atReplace ||
         FResults->ActionType() == atCollect;
}

// ---- Paths ----

WideString TScandroftData::FilePath(const TResultsFile* file) const {
  // Takes the node of the source file, or of its archive when there is none, and climbs to the
  // nearest marked folder; the path is given relative to that one. A node that is marked itself
  // shows just its name. Without a node or a marked folder above it, the full name is used.
  if (!RelativePaths) return Utf8ToWide(file->FileName());
  const TFSItem* node = file->SourceFile();
  if (!node) node = file->SourceArchive();
  if (!node) return Utf8ToWide(file->FileName());
  if (node->Marked()) return Utf8ToWide(node->Name());
  const TFSFolder* root = node->Parent();
  while (root && !root->Marked()) root = root->Parent();
  if (!root) return Utf8ToWide(file->FileName());
  return Utf8ToWide(node->GetRelativePath(root, false));
}

WideString TScandroftData::OtherPath(const AnsiString& path) const {
  if (!RelativePaths) return Utf8ToWide(path);
  // Keeps what follows the last '/' or '::'. The cut is the index of the separator's last
  // character, hence the + 1 for the longer one. In a/b.zip::c.txt the slash is at 1 and the
  // colons start at 7, so the cut moves to 8 and c.txt remains. In b.zip::d/c.txt the slash at 8
  // lies behind the colons and stays the cut.
  std::size_t cut = path.rfind('/');
  const std::size_t member = path.rfind("::");
  if (member != AnsiString::npos && (cut == AnsiString::npos || member + 1 > cut)) cut = member + 1;
  return Utf8ToWide(cut == AnsiString::npos ? path : path.substr(cut + 1));
}

// ---- Rebuild ----

void TScandroftData::WriteResults(const TScandroftAction* action) {
  BeginRebuild();
  ClearFoldRanges();
  // WriteFiles starts at this count, so an old value would make a rebuild leave out files.
  FFilesWritten = 0;
  FLeadingTotalsRun = -1;
  FTrailingTotals = false;
  FHexCount = FHexSegmentCount = 0;
  // The results view passes no action and so gets no heading.
  if (action) {
    AppendPiece(u"Scandroft Results\r\n=================\r\n\r\n", rtsPlain);
    AppendPiece(action->GetDescription(), rtsPlain);
    EnsureLineBreak();
    AppendLineBreak();
  }
  if (FResults) {
    // A file takes about three pieces and a match line five.
    ReservePieces(std::size_t(FResults->FileCount()) * 4 + std::size_t(FResults->MatchCount()) * 6);
    // WriteFiles adds at most one range per file, so the lists need not grow while writing.
    FFoldStarts.reserve(std::size_t(FResults->FileCount()));
    FFoldStops.reserve(std::size_t(FResults->FileCount()));
    WriteBody();
    // Set after WriteBody, which needs the old value as its starting index.
    FFilesWritten = FResults->FileCount();
  }
  EndRebuild();
}

void TScandroftData::WriteBody() {
  const bool fileOperation = FResults->ActionType() == atFind;
  FIncludeEmpty =
      (FOptions.Group == rgoFileVoid || FOptions.Group == rgoFileMatchVoid) && !fileOperation;
  // Grouping by match gives way to a file list and to totals alone, even when it is the chosen
  // group.
  const bool byMatch = FOptions.Display != rdoNone && !FileListMode() && FOptions.Group == rgoMatch;
  FNoteEmpty = !FIncludeEmpty && FOptions.Display != rdoNone && !byMatch;
  if (FOptions.Display == rdoNone) {
    // Taken before the line is written, so it marks where the totals begin among the runs. With
    // rdoNone the totals are the whole body, whatever their own option says.
    FLeadingTotalsRun = RunCount();
    WriteTotalsLine();
    return;
  }
  // WriteGlobalUniques reads the groups made here, so this has to run before it.
  if (byMatch) FResults->GroupUniqueMatches(FResults->CaseSensitive(), CollectAction());
  if (Before(FOptions.Totals)) {
    FLeadingTotalsRun = RunCount();
    WriteTotalsLine();
  }
  if (FileListMode())
    WriteFiles(true);
  else if (byMatch)
    WriteGlobalUniques();
  else
    WriteFiles(false);
  if (After(FOptions.Totals)) {
    WriteTotalsLine();
    FTrailingTotals = true;
  }
}

void TScandroftData::PrepareFileOrder() {
  // One sort serves both directions, as FileInOrder reads the list forwards or backwards. It has
  // to run before FileInOrder is asked for an order by count or date; the other orders use the
  // stored list.
  if (FOptions.SortFiles == rsfTotalInc || FOptions.SortFiles == rsfTotalDec)
    FResults->SortFilesByCount();
  else if (FOptions.SortFiles == rsfNewOld || FOptions.SortFiles == rsfOldNew)
    FResults->SortFilesByDate();
}

TResultsFile* TScandroftData::FileInOrder(int index) const {
  // Opposite orders mirror the index: with 5 files last is 4, so index 0 reads entry 4 and index 4
  // reads entry 0.
  const int last = FResults->FileCount() - 1;
  switch (FOptions.SortFiles) {
    case rsfAlphaDec: return FResults->Files(last - index);
    case rsfTotalInc: return FResults->FilesByCount(index);
    case rsfTotalDec: return FResults->FilesByCount(last - index);
    case rsfNewOld: return FResults->FilesByDate(index);
    case rsfOldNew: return FResults->FilesByDate(last - index);
    default: return FResults->Files(index);
  }
}

void TScandroftData::WriteFiles(bool fileList) {
  PrepareFileOrder();
  // This counts on the order of the enum: each grouping declared from rgoFile to rgoFileMatchVoid
  // gets file headers.
  const bool withHeader = FOptions.Group >= rgoFile && FOptions.Group <= rgoFileMatchVoid;
  const bool grouped = FOptions.Group == rgoFileMatch || FOptions.Group == rgoFileMatchVoid;
  // After a rebuild's reset this begins at 0; otherwise it goes on behind the files already
  // written.
  for (int i = FFilesWritten; i < FResults->FileCount(); ++i) {
    TResultsFile* file = FileInOrder(i);
    if (fileList) {
      WriteFileListEntry(file);
      continue;
    }
    const std::int64_t start = TextEnd();
    WriteFileBlock(file, withHeader, grouped);
    // A file without matches may write nothing. Its range would be empty, so a fold is recorded
    // just when the text has grown; starts and stops are added together and stay paired.
    if (TextEnd() > start) {
      FFoldStarts.push_back(start);
      FFoldStops.push_back(TextEnd());
    }
  }
}

void TScandroftData::WriteFileListEntry(TResultsFile* file) {
  // The list goes by Matched() alone, while WriteFileBlock also lets a file through that has a
  // match count above zero.
  if (!FIncludeEmpty && !file->Matched()) return;
  const WideString path = FilePath(file);
  WriteFileHeader(file, path, true);
  if (FResults->ActionType() != atFind && FOptions.Totals != rtoNone)
    WriteFileCountLine(file, path, false);
}

void TScandroftData::WriteFileHeader(TResultsFile* file, const WideString& path,
                                     bool showTargets) {
  AppendPiece(path, rtsFileName, file);
  AppendLineBreak();
  if (!showTargets) return;
  if (ShowBackupFiles && !file->BackupFileName().empty()) {
    AppendPiece(u"BACKUP:   ", rtsPlain);
    AppendPiece(OtherPath(file->BackupFileName()), rtsBackupName, file);
    AppendLineBreak();
  }
  if (!file->TargetFileName().empty()) {
    AppendPiece(u"TARGET:   ", rtsPlain);
    AppendPiece(OtherPath(file->TargetFileName()), rtsTargetName, file);
    AppendLineBreak();
  }
}

void TScandroftData::WriteDropped(std::int32_t matches, std::int32_t groups,
                                  WideString& text) const {
  // Writes nothing for zero matches. The sentence brings its own line break in front and none
  // behind, which the caller adds. 1 match takes the first wording, 5 matches in 1 group the
  // second, and 5 in 3 groups the third.
  const std::int32_t minimum = FResults->CollectMinimum();
  if (matches == 1)
    text += Msg("\r\nIn addition, 1 match is not listed due to the minimum of %0:d matches per group",
                minimum);
  else if (matches > 1 && groups == 1)
    text += Msg("\r\nIn addition, %0:d matches in 1 group are not listed due to the minimum of "
                "%1:d matches per group",
                matches, minimum);
  else if (matches > 1 && groups > 1)
    text += Msg("\r\nIn addition, %0:d matches in %1:d groups are not listed due to the minimum "
                "of %2:d matches per group",
                matches, groups, minimum);
}

void TScandroftData::WriteFileCountLine(TResultsFile* file, const WideString& path,
                                        bool grouped) {
  // One such line per file: put together in UTF-16 directly rather than
  // formatted, which would take the path through UTF-8 and back.
  const std::int32_t matches = file->MatchCount();
  // Room for the longest 32-bit number, -2147483648 with its 11 characters. Digits returns a view
  // into this buffer, so the match count must be copied into the text before the group count
  // reuses it.
  WideChar buffer[12];
  WideString text;
  text.reserve(40 + path.size());
  text += Digits(matches, buffer);
  text += matches == 1 ? u" match in " : u" matches in ";
  if (grouped) {
    // Grouping comes before the group count is read. It can't be left to WriteFileBlock, which may
    // write this line ahead of the matches and doesn't group at all when they are unsorted.
    file->GroupUniqueMatches(FResults->CaseSensitive(), CollectAction());
    const int groups = file->UniqueMatchCount();
    if (matches == 1 || groups == 1) {
      text += u"1 group in ";
    } else {
      text += Digits(groups, buffer);
      text += u" groups in ";
    }
  }
  text += path;
  if (grouped) WriteDropped(file->DeletedMatchCount(), file->DeletedUniqueMatchCount(), text);
  text += u"\r\n";
  AppendPiece(text, rtsCount);
}

void TScandroftData::WriteFileBlock(TResultsFile* file, bool withHeader, bool grouped) {
  if (!FIncludeEmpty && file->MatchCount() == 0 && !file->Matched()) return;
  const bool fileOperation = FResults->ActionType() == atFind;
  // Worked out once for the header and the count line, and not at all when neither is written.
  const WideString path = withHeader ? FilePath(file) : WideString();
  if (withHeader) {
    WriteFileHeader(file, path, true);
    if (Before(FOptions.Totals) && !fileOperation) WriteFileCountLine(file, path, grouped);
  }
  // Unsorted matches follow the sections of the file. Any other order goes through the unique
  // texts, which brings matches with the same text together.
  if (FOptions.SortMatches == rsmNone) {
    for (int i = 0; i < file->SectionCount(); ++i)
      WriteSection(file->Sections(i), nullptr, file->Binary());
  } else {
    file->GroupUniqueMatches(FResults->CaseSensitive(), CollectAction());
    const int count = file->UniqueMatchCount();
    for (int i = 0; i < count; ++i) {
      TResultsUniqueFileMatch* unique = nullptr;
      switch (FOptions.SortMatches) {
        case rsmAlphaDec: unique = file->UniqueMatches(count - 1 - i); break;
        case rsmTotalInc: unique = file->UniqueMatchesByCount(i); break;
        case rsmTotalDec: unique = file->UniqueMatchesByCount(count - 1 - i); break;
        default: unique = file->UniqueMatches(i);
      }
      WriteFileUnique(unique, false, grouped);
    }
  }
  if (withHeader && After(FOptions.Totals) && !fileOperation)
    WriteFileCountLine(file, path, grouped);
}

void TScandroftData::WriteFileUnique(TResultsUniqueFileMatch* unique, bool withHeader,
                                     bool grouped) {
  // With a minimum of 3, a text found twice is left out.
  if (unique->Count() < FResults->CollectMinimum()) return;
  if (withHeader) WriteFileHeader(unique->File(), FilePath(unique->File()), true);
  // Ungrouped output writes each match behind the text. When grouped, or when no matches are held,
  // one line stands for them all.
  if (!grouped && unique->HasMatches() && unique->MatchCount() > 0) {
    const bool binary = unique->File() && unique->File()->Binary();
    for (int i = 0; i < unique->MatchCount(); ++i) {
      TResultsMatch* match = unique->Matches(i);
      // Bare matches need nothing from their section. The other displays take the number or
      // context from it, so the match is passed along as the one to write.
      if (FOptions.Display == rdoMatch)
        WriteMatch(match, binary, false);
      else
        WriteSection(match->Section(), match, binary);
    }
    return;
  }
  WriteUniqueLine(unique->Text(), unique->Count(), unique);
}

void TScandroftData::WriteUniqueLine(const WideString& text, std::int32_t count,
                                     TRunObject object) {
  if (CountColumn(FOptions.Totals)) WriteNumber(count, rtsUniqueCount, {});
  // An empty text adds no piece, but it still gets its line, behind the count if there is one.
  if (text.empty()) {
    AppendLineBreak();
    return;
  }
  AppendPiece(text, CollectAction() ? rtsReplacement : rtsMatch, object);
  EnsureLineBreak();
}

void TScandroftData::WriteGlobalUniques() {
  const int count = FResults->UniqueMatchCount();
  for (int i = 0; i < count; ++i) {
    TResultsUniqueGlobalMatch* unique = nullptr;
    switch (FOptions.SortMatches) {
      case rsmAlphaInc: unique = FResults->UniqueMatches(i); break;
      case rsmAlphaDec: unique = FResults->UniqueMatches(count - 1 - i); break;
      case rsmTotalInc: unique = FResults->UniqueMatchesByCount(i); break;
      case rsmTotalDec: unique = FResults->UniqueMatchesByCount(count - 1 - i); break;
      default: return;  // no order chosen: none listed
    }
    if (unique->Count() < FResults->CollectMinimum()) continue;
    WriteUniqueLine(unique->Text(), unique->Count(), unique);
  }
}

void TScandroftData::WriteNumber(std::int32_t number, std::int32_t style, TRunObject object) {
  static constexpr WideChar kBlanks[] = u"        ";
  WideChar buffer[12];
  const WideStringView digits = Digits(number, buffer);
  // Right-aligns in eight columns: 42 gets six blanks in front and two behind, ten characters in
  // all. From eight digits on there is no padding, and the test also keeps the unsigned
  // subtraction from wrapping round.
  if (digits.size() < 8) AppendPiece(WideStringView(kBlanks, 8 - digits.size()), rtsPlain);
  AppendPiece(digits, style, object);
  AppendPiece(u"  ", rtsPlain);
}

// A hex row has no line number: its place is its byte offset, in the hex
// editor's upper-case digits (eight at least, filling the column).
void TScandroftData::WriteSectionNumber(TResultsSection* section, bool binary) {
  // A binary section with a positive number is still shown by that number.
  if (!binary || section->Number() > 0) {
    WriteNumber(section->Number(), rtsSection, section);
    return;
  }
  static constexpr WideChar kHex[] = u"0123456789ABCDEF";
  WideString digits;
  // Counts the digits still owed, while rest keeps the loop going for larger offsets: 0x1A2
  // becomes 000001A2, and 0x123456789 keeps all nine digits. The unsigned type makes the shift
  // bring in zeros, so the loop ends for any start.
  int width = 8;
  for (std::uint64_t rest = static_cast<std::uint64_t>(section->FileStart()); rest != 0 || width > 0;
       rest >>= 4, --width)
    digits.insert(digits.begin(), kHex[rest & 15]);
  AppendPiece(digits, rtsSection, section);
  AppendPiece(u"  ", rtsPlain);
}

// ---- Matches and sections ----

void TScandroftData::WriteMatch(TResultsMatch* match, bool binary, bool indent) {
  const bool shown = ShowsMatchText();
  const bool replacement = FOptions.Replace != rroMatch && HasReplacement(match);
  if (binary) {
    const TResultsSection* section = match->Section();
    if (shown) {
      // A match without a section has no data to read from, so its bytes come from the match text.
      HexAppend(RangeBytes(section ? MatchData(*section, match->Step()) : nullptr,
                           match->SectionStart(), match->SectionStop(), match->Text()),
                MatchStyle(), match, indent);
      HexFlush();
    }
    if (replacement) {
      // The replacement is indented just when the match was written before it; otherwise it
      // follows the number directly.
      FHexPendingIndent = indent && shown;
      HexAppend(LowBytes(match->Replacement()), rtsReplacement, match, indent);
      HexFlush();
    }
    return;
  }
  bool needBreak = false;
  if (shown && !match->Text().empty()) {
    AppendPiece(match->Text(), MatchStyle(), match);
    // An inline replacement follows the match on the same line, so the break has to wait until
    // after it.
    needBreak = !(FOptions.Replace == rroInline && replacement);
  }
  if (replacement) {
    if (needBreak) {
      EnsureLineBreak();
      // Ten blanks equal the width WriteNumber fills for numbers of up to eight digits, so the
      // replacement stands right under the match.
      if (indent) AppendPiece(Blanks(10), rtsPlain);
    } else {
      // Inline, or with no match text in front, the replacement ends the line itself.
      needBreak = true;
    }
    AppendPiece(match->Replacement(), rtsReplacement, match);
  }
  if (needBreak) EnsureLineBreak();
}

void TScandroftData::WriteSection(TResultsSection* section, TResultsMatch* one, bool binary) {
  // With one given, just that match is written, as WriteFileUnique needs for sorted output. Null
  // stands for the whole section.
  switch (FOptions.Display) {
    case rdoMatch:
      if (one) {
        WriteMatch(one, binary, false);
      } else {
        for (TResultsMatch* match : MatchesInOrder(*section)) WriteMatch(match, binary, false);
      }
      return;
    case rdoMatchNumber: {
      auto write = [&](TResultsMatch* match) {
        WriteSectionNumber(section, binary);
        WriteMatch(match, binary, true);
        // Closes the line when WriteMatch adds nothing behind the number, as for an empty match
        // without a replacement.
        EnsureLineBreak();
      };
      if (one) {
        write(one);
      } else {
        for (TResultsMatch* match : MatchesInOrder(*section)) write(match);
      }
      return;
    }
    case rdoMatchContext:
    case rdoMatchContextNumber:
      if (one) {
        WriteContext(section, one->Step(), one, binary);
        return;
      }
      // WriteContext gets -1 for a section without steps, a step's own number, or -2 for the
      // matches of no step in a section that has steps. Steps without matches get no context.
      if (section->StepCount() == 0) {
        WriteContext(section, -1, nullptr, binary);
        return;
      }
      for (int s = 0; s < section->StepCount(); ++s)
        if (section->Steps(s)->MatchCount() > 0) WriteContext(section, s, nullptr, binary);
      for (int i = 0; i < section->MatchCount(); ++i)
        if (section->Matches(i)->Step() < 0) {
          WriteContext(section, -2, nullptr, binary);
          // One call serves all matches of no step; going on would write the same context again
          // for each of them.
          break;
        }
      return;
    default:
      return;
  }
}

}  // namespace scandroft
