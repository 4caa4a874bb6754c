// The messages view: what ended a run, each file's error, the files
// skipped as binary; and the listings of one collected text.
#include "model/results/results.h"
#include "ui/results/results_text_support.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

// Rebuilds the whole view in a fixed order: the run's own message, the abort note, the limit
// warning, then an error or notices file by file, and last the skipped binaries. BeginRebuild and
// EndRebuild stand outside the test for results, so they still pair up when there are none and
// nothing is appended between them.
void TScandroftData::WriteFileMessages() {
  BeginRebuild();
  ClearFoldRanges();
  // State left by an earlier build is reset before anything is appended. FSkippedNoteWritten in
  // particular must be false again, or WriteSkippedBinary would leave out its introduction.
  FLeadingTotalsRun = -1;
  FTrailingTotals = false;
  FSkippedNoteWritten = false;
  FFilesWritten = 0;
  if (FResults) {
    WriteRunMessage();
    WriteAbortMessage();
    // Exactly 100,000 matches give no warning, 100,001 do. Quick mode and grouped matches go
    // without it, whatever the count.
    if (FResults->MatchCount() > 100000 && FResults->Mode() != emQuick &&
        !FResults->GroupMatches()) {
      AppendPiece(u"The action produced more than 100,000 search matches.  All search matches "
                  u"have been processed.  However, the results will show only the first 100,000 "
                  u"matches and the editor will only highlight the matches shown in the results.",
                  rtsWarning);
      // The warning carries no line break at its end, unlike the run and abort messages, so its
      // line is closed before a file header can follow.
      EnsureLineBreak();
    }
    PrepareFileOrder();
    for (int i = 0; i < FResults->FileCount(); ++i) {
      TResultsFile* file = FileInOrder(i);
      // An error takes precedence: WriteFileNotices is not called for a file that has both an
      // error and notices.
      if (file->ErrorType() != etNone) {
        WriteFileError(file);
      } else if (!file->Notices().empty()) {
        WriteFileNotices(file);
      }
    }
    if (ShowSkippedBinaryFiles) WriteSkippedBinary();
    // The loop has gone through all files, so the count includes those that left no text.
    FFilesWritten = FResults->FileCount();
  }
  EndRebuild();
}

// Gives the text for the error that ended a run, without a closing line break, or an empty string
// for a type not listed, which WriteRunMessage tests for. The role of errorMessage, which is
// UTF-8, changes with the type: a line after or before the fixed text, the name put in place of
// %s, or nothing at all for etWarnNoResults.
WideString RunErrorText(TErrorType type, const std::string& errorMessage) {
  const WideString message = Utf8ToWide(errorMessage);
  switch (type) {
    case etWarnNoResults:
      return u"You turned on the \"Search Only through Files with Results\" in the \"File "
             u"Selector\" menu.\r\nSince no files matched in the last search, subsequent searches "
             u"will not search through any files unless you turn off \"Search Only through Files "
             u"with Results\", or you open a previous result set with matched files.";
    case etException: return u"An unexpected error occurred.\r\n" + message;
    case etRegexTooComplexSearch:
    case etRegexTooComplexExtra:
    case etRegexTooComplexSection:
      // The three types differ only in the first sentence. The nested choice picks it, and the
      // hint about the help file is joined on after Msg has filled in the name.
      return Msg(type == etRegexTooComplexSearch
                     ? "The regular expression you are searching with is too complex when "
                       "applied to %s"
                 : type == etRegexTooComplexExtra
                     ? "The extra processing regular expression is too complex when applied to %s"
                     : "The file sectioning regular expression is too complex when applied to %s",
                 message) +
             u"\r\nLook up \"catastrophic backtracking\" in Scandroft's help file to learn how to "
             u"avoid this situation.";
    case etTargetFail:
    case etBackupFail:
      return message +
             u"\r\nThe results produced by the action have NOT been saved into the target file.";
    default: return {};
  }
}

void TScandroftData::WriteRunMessage() {
  // Only the low seven bits select the type, so 0x83 and 0x03 both give 3 and lead to the same
  // text.
  const auto type = static_cast<TErrorType>(FResults->ErrorType() & 0x7F);
  if (type == etNone) return;
  const WideString text = RunErrorText(type, FResults->ErrorMessage());
  // A type without a text still leaves a line break in the view.
  if (text.empty()) {
    AppendLineBreak();
    return;
  }
  AppendPiece(text + u"\r\n", type == etWarnNoResults ? rtsWarning : rtsError);
}

void TScandroftData::WriteAbortMessage() {
  if (!FResults->Aborted()) return;
  // Without the name of a last file the sentence is worded differently, so it does not show a gap
  // where the name would be.
  const WideString text =
      FResults->AbortedAfter().empty()
          ? WideString(u"The action was aborted before any file was searched to its end.  The "
                       u"results are incomplete.")
          : Msg("The action was aborted after %s.  The results are incomplete: the files after "
                "it were not searched, or only in part.",
                Utf8ToWide(FResults->AbortedAfter()));
  AppendPiece(text + u"\r\n", rtsWarning);
}

// Writes the header first and picks the text after it, so a file whose code yields no text still
// shows its header. The text has up to three parts: a sentence for the code, what becomes of the
// file or its results, and the file's own error message.
void TScandroftData::WriteFileError(TResultsFile* file) {
  const WideString path = FilePath(file);
  WriteFileHeader(file, path, true);
  const WideString skipped = u"\r\nThis file will be skipped";
  // What is lost depends on the action: replacements for atReplace, collected matches otherwise.
  // The open-for-write, target and backup cases below add this line.
  const WideString notSaved =
      FResults->ActionType() == atReplace
          ? WideString(u"\r\nThe replacements that should have been made will not be saved into "
                       u"this file")
          : WideString(u"\r\nThe search matches collected in this file will not be saved");
  const int code = file->ErrorType();
  WideString text;
  switch (code) {
    case etFileException: text = Msg("An unexpected error occurred when processing file %s", path); break;
    case etFileOpen: text = Msg("Unable to open file %s", path) + skipped; break;
    case etFileRead: text = Msg("Unable to read file %s", path) + skipped; break;
    case etFileOpenWrite: {
      // Write access concerns the target file when a separate one is named, so its path is shown
      // here instead of the one in the header.
      const WideString target =
          file->TargetFileName().empty() ? path : OtherPath(file->TargetFileName());
      text = Msg("Unable to obtain write access to file %s", target) + notSaved;
      break;
    }
    case etFileWrite:
      text = Msg("An error occurred when trying to save the replacements into file %s.  You will "
                 "have to restore this file from a backup",
                 path);
      break;
    case etTargetFail:
    case etBackupFail: text = Utf8ToWide(file->ErrorMessage()) + notSaved; break;
    case etUnzip: {
      const AnsiString& name = file->FileName();
      // The last "::" parts the archive from the member, so a nested name keeps the inner archive
      // on the left: a.zip::b.zip::c.txt gives a.zip::b.zip and c.txt. Adding 2 to cut skips the
      // colons. Without a separator the whole name is the archive and the member stays empty.
      const std::size_t cut = name.rfind("::");
      const AnsiString archive = cut == AnsiString::npos ? name : name.substr(0, cut);
      const AnsiString member = cut == AnsiString::npos ? AnsiString() : name.substr(cut + 2);
      // The placeholders are numbered from 0 and used out of order: %1 takes the member, %0 the
      // archive.
      text = Msg("Unable to extract file %1:s from archive %0:s", archive, member) + skipped;
      break;
    }
    case etBackupNotFound:
      text = Msg("Backup file %s not found.  This file will not be restored", path);
      break;
    case etUndoFailed: text = Msg("Unable to restore file from the backup %s", path); break;
    case etConvertReadOnly:
      text = Msg("The file %s is stored in a proprietary file format.  While Scandroft can decode "
                 "the file to search through its text, Scandroft cannot make replacements in "
                 "files using proprietary formats",
                 path) +
             skipped;
      break;
    case etConvertError:
      text = Msg("The file %s is stored in a proprietary file format.  An error occured while "
                 "trying to decode the file",
                 path) +
             skipped;
      break;
    case etConvertPassword:
      text = Msg("The file %s is password-protected.  Scandroft cannot read password-protected "
                 "documents",
                 path) +
             skipped;
      break;
    default: break;  // zip errors have no text of their own
  }
  // Target and backup failures already have the file's message as their text, so it is not added a
  // second time. For a code without a text the message stands alone, with no line break in front.
  if (code != etTargetFail && code != etBackupFail && !file->ErrorMessage().empty())
    text += (text.empty() ? u"" : u"\r\n") + Utf8ToWide(file->ErrorMessage());
  if (text.empty()) return;
  AppendPiece(text + u"\r\n", rtsError);
}

// Joins the notices into one piece in the warning style, each notice ending its own line.
void TScandroftData::WriteFileNotices(TResultsFile* file) {
  WriteFileHeader(file, FilePath(file), false);
  WideString text;
  for (const AnsiString& notice : file->Notices()) text += Utf8ToWide(notice) + u"\r\n";
  AppendPiece(text, rtsWarning);
}

// Goes through the files separately from the errors, so in the messages view the skipped binaries
// come together at the end. It prepares the file order itself and does not depend on the caller
// for that.
void TScandroftData::WriteSkippedBinary() {
  PrepareFileOrder();
  for (int i = 0; i < FResults->FileCount(); ++i) {
    TResultsFile* file = FileInOrder(i);
    if (!file->SkippedBinary()) continue;
    // The explanation comes before the first skipped file only. With no skipped file it does not
    // appear, and the flag holds it back until a rebuild resets it.
    if (!FSkippedNoteWritten) {
      AppendPiece(u"Turn on the option Search through Binary Files in the File Selector menu if "
                  u"you want to search through binary files.\r\nSince this option is off, binary "
                  u"files are being skipped, and indicated below.\r\nIf Scandroft incorrectly "
                  u"detects certain files as binary, change the Text Encoding settings in the "
                  u"Preferences.\r\n",
                  rtsPlain);
      FSkippedNoteWritten = true;
    }
    AppendPiece(Msg("Binary file %s skipped", FilePath(file)), rtsWarning);
    AppendLineBreak();
  }
}

// ---- Collected texts ----

void TScandroftData::WriteCollected(TResultsUniqueFileMatch* unique) {
  // Shows one collected text within one file. The count line is built once, and the totals option
  // decides whether it goes above the listing, below it, or in both places. Without results or
  // without unique the rebuild appends nothing.
  BeginRebuild();
  ClearFoldRanges();
  FLeadingTotalsRun = -1;
  FTrailingTotals = false;
  if (FResults && unique) {
    const WideString path = unique->File() ? FilePath(unique->File()) : WideString();
    // The collected text is joined on outside Msg, so a percent sign in it cannot be taken for a
    // placeholder. Neither format uses argument 0; the path is number 1 in the first and number 2
    // in the second, after the count.
    const WideString line =
        u"\"" + unique->Text() + u"\"" +
        (unique->Count() == 1 ? Msg(" collected once in %1:s", u"", path)
                              : Msg(" collected %1:d times in %2:s", u"", unique->Count(), path)) +
        u"\r\n";
    if (Before(FOptions.Totals)) AppendPiece(line, rtsCount);
    WriteFileUnique(unique, false, false);
    if (After(FOptions.Totals)) AppendPiece(line, rtsCount);
  }
  EndRebuild();
}

// Lists, file by file, where one collected text was found, with a total such as "foo" collected 5
// times in 2 files.
void TScandroftData::WriteCollectedCounts(TResultsUniqueGlobalMatch* unique) {
  BeginRebuild();
  ClearFoldRanges();
  FLeadingTotalsRun = -1;
  FTrailingTotals = false;
  if (FResults && unique) {
    // A single occurrence can only lie in one file, so that wording needs no numbers.
    const WideString line =
        u"\"" + unique->Text() + u"\"" +
        (unique->Count() == 1
             ? WideString(u" collected once in one file")
             : Msg(" collected %1:d times in %2:d files", u"", unique->Count(),
                   unique->FileMatchCount())) +
        u"\r\n";
    if (Before(FOptions.Totals)) AppendPiece(line, rtsCount);
    const int count = unique->FileMatchCount();
    for (int i = 0; i < count; ++i) {
      TResultsUniqueFileMatch* fileMatch = nullptr;
      // Opposite orders read the same sequence from its two ends: with 3 files, rsfAlphaDec takes
      // FileMatches 2, 1, 0. A setting not listed takes FileMatches from the front.
      switch (FOptions.SortFiles) {
        case rsfAlphaDec: fileMatch = unique->FileMatches(count - 1 - i); break;
        case rsfTotalInc: fileMatch = unique->FileMatchesByCount(i); break;
        case rsfTotalDec: fileMatch = unique->FileMatchesByCount(count - 1 - i); break;
        case rsfNewOld: fileMatch = unique->FileMatchesByDate(i); break;
        case rsfOldNew: fileMatch = unique->FileMatchesByDate(count - 1 - i); break;
        default: fileMatch = unique->FileMatches(i);
      }
      WriteFileUnique(fileMatch, true, false);
    }
    if (After(FOptions.Totals)) AppendPiece(line, rtsCount);
  }
  EndRebuild();
}

}  // namespace scandroft
