#include "app/batch/batch_output.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/encoding.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/results/results_items.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// A section's text on one line: its line breaks become blanks.
WideString OneLine(WideString text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  for (char16_t& c : text)
    if (c == u'\n' || c == u'\r') c = u' ';
  return text;
}

}  // namespace

TResultsSummary SummarizeResults(const TScandroftResults& results) {
  TResultsSummary summary;
  summary.Files = results.FileCount();
  for (int i = 0; i < results.FileCount(); ++i) {
    const TResultsFile& file = *results.Files(i);
    if (file.ErrorType() != etNone) ++summary.Errors;
    if (file.Matched() || file.MatchCount() > 0) ++summary.Matched;
    summary.Matches += file.MatchCount();
  }
  return summary;
}

std::string SummaryLine(const TResultsSummary& summary) {
  return std::to_string(summary.Files) + " files, " + std::to_string(summary.Matched) +
         " with matches, " + std::to_string(summary.Matches) + " matches, " +
         std::to_string(summary.Errors) + " errors";
}

void ForEachListingLine(const TScandroftResults& results,
                        const std::function<bool(const WideString& line)>& line) {
  for (int i = 0; i < results.FileCount(); ++i) {
    const TResultsFile& file = *results.Files(i);
    const WideString path = Utf8ToWide(file.FileName());
    if (file.ErrorType() != etNone) {
      if (!line(path + u": " + Utf8ToWide(file.ErrorMessage()))) return;
      continue;
    }
    bool listed = false;
    for (int s = 0; s < file.SectionCount(); ++s) {
      const TResultsSection& section = *file.Sections(s);
      if (!section.Data() || section.MatchCount() == 0) continue;
      WideString sectionText;
      section.Data()->GetAllText(sectionText);
      if (!line(path + u":" + Utf8ToWide(std::to_string(section.Number())) + u":" +
                OneLine(std::move(sectionText))))
        return;
      listed = true;
    }
    // A find counts no matches: its files are listed by name alone.
    if (!listed && file.MatchCount() > 0) {
      if (!line(path + u":" + Utf8ToWide(std::to_string(file.MatchCount())))) return;
    } else if (!listed && file.Matched()) {
      if (!line(path)) return;
    }
  }
}

void WriteResultsListing(const TScandroftResults& results, const std::string& fileName,
                         TVXDataFormat format) {
  WideString text;
  ForEachListingLine(results, [&](const WideString& line) {
    text += line;
    text += u'\n';
    return true;
  });
  AnsiString bytes = EncodeText(text, format);
  // UTF-16 and UTF-32 readers need the mark; UTF-8 text on Linux goes without.
  if (IsBOMFormat(format) && format != dfUTF8) bytes.insert(0, EncodeText(u"\uFEFF", format));
  AtomicWriteFile(fileName, bytes);
}

void SaveRunResults(const std::string& fileName, TVXDataFormat format,
                    const TScandroftFileSelection& selection, const TScandroftAction& action,
                    TScandroftResults& results, const TResultsOptions& options) {
  std::string extension = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : "";
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (extension == ".mxr")
    SaveResultsFile(fileName, selection, action, results, options);
  else
    WriteResultsListing(results, fileName, format);
}

std::string DefaultUndoHistoryFile() {
  const std::string folder =
      ProgramOnRemovableDrive() ? ProgramFolder() : UserDocumentsFolder() + "/";
  return folder + "Scandroft 3 Undo History.mxu";
}

std::unique_ptr<TUndoAction> ReadRefusedRecord(const std::string& historyFile,
                                               TMemoryStream& refused) {
  refused.SetPosition(0);
  std::unique_ptr<TScandroftUndo> history = TScandroftUndo::CreateFromStream(historyFile, refused);
  if (history->Count() == 0) throw Exception("The refused undo record cannot be read back.");
  return history->ExtractAction(0);
}

std::string SaveRecordBeside(const std::string& historyFile, std::unique_ptr<TUndoAction> record) {
  std::string stem = historyFile;
  std::size_t slash = stem.rfind('/');
  std::size_t dot = stem.rfind('.');
  std::string extension = ".mxu";
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = stem.substr(dot);
    stem.erase(dot);
  }
  TScandroftUndo history;
  history.AddAction(std::move(record));
  for (int n = 1; n < 10000; ++n) {
    const std::string name = stem + "-" + std::to_string(n) + extension;
    // Claims the name first, so a file that appeared meanwhile is never overwritten.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw Exception("Cannot create " + name);
    }
    close(fd);
    SaveUndoFile(name, history);
    return name;
  }
  throw Exception("Cannot find a free name beside " + historyFile);
}

}  // namespace scandroft
