#include "app/batch/batch_output.h"

#include <charconv>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/char_decoding.h"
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
#include "platform/nofollow_folders.h"
#include "platform/streams.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

// A section's text on one line: its line breaks become blanks.
WideString OneLine(WideString text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  for (char16_t& c : text)
    if (c == u'\n' || c == u'\r') c = u' ';
  return text;
}

// Inside $'...': the shell's letter escapes where it has them, else three
// octal digits.
void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kLetters[] = "abtnvfr";
  if (c >= '\a' && c <= '\r') {
    out += '\\';
    out += kLetters[c - '\a'];
    return;
  }
  out += '\\';
  out += static_cast<char>('0' + (c >> 6));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

// Bytes of the control character at text[i]: 1 for C0 and DEL, 2 for a C1
// character in UTF-8, 0 for none.
std::size_t ControlLength(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  if (c == 0xC2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

bool HoldsControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (ControlLength(text, i) > 0) return true;
  return false;
}

}  // namespace

std::string ListingName(std::string_view name) {
  if (!HoldsControlCharacter(name)) return std::string(name);
  std::string out = "$'";
  for (std::size_t i = 0; i < name.size();) {
    if (std::size_t n = ControlLength(name, i)) {
      for (std::size_t k = 0; k < n; ++k) AppendEscape(out, static_cast<unsigned char>(name[i + k]));
      i += n;
      continue;
    }
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (std::size_t n = Utf8SequenceLength(name.substr(i))) {
      out.append(name.substr(i, n));
      i += n;
    } else {
      AppendEscape(out, c);
      ++i;
    }
  }
  return out + "'";
}

std::string ListingMessage(std::string_view message) {
  if (!HoldsControlCharacter(message)) return std::string(message);
  std::string out;
  for (std::size_t i = 0; i < message.size();) {
    // CR LF parts the sentences of a message (what failed, then why): one
    // line joins them as a sentence follows another.
    if (message.substr(i, 2) == "\r\n") {
      i += 2;
      if (out.empty() || i >= message.size()) continue;
      if (std::string_view(".!?:").find(out.back()) == std::string_view::npos) out += '.';
      out += ' ';
      continue;
    }
    if (std::size_t n = ControlLength(message, i)) {
      for (std::size_t k = 0; k < n; ++k) AppendEscape(out, static_cast<unsigned char>(message[i + k]));
      i += n;
    } else {
      out += message[i++];
    }
  }
  return out;
}

TResultsSummary SummarizeResults(const TScandroftResults& results) {
  TResultsSummary summary;
  summary.Files = results.FileTotal();
  for (int i = 0; i < results.FileCount(); ++i) {
    const TResultsFile& file = *results.Files(i);
    if (file.ErrorType() != etNone) ++summary.Errors;
    if (file.Matched() || file.MatchCount() > 0) ++summary.Matched;
    summary.Matches += file.MatchCount();
  }
  // What failed for the run as a whole (an archive that could not be
  // written, a single target) counts too; a warning does not.
  if (results.ErrorType() != etNone && results.ErrorType() != etWarnNoResults) ++summary.Errors;
  return summary;
}

std::string SummaryLine(const TResultsSummary& summary) {
  return std::to_string(summary.Files) + " files, " + std::to_string(summary.Matched) +
         " with matches, " + std::to_string(summary.Matches) + " matches, " +
         std::to_string(summary.Errors) + " errors";
}

std::string AbortedNote(const TScandroftResults& results) {
  if (!results.Aborted()) return {};
  if (results.AbortedAfter().empty())
    return "The run was aborted before any file was searched to its end.";
  return "The run was aborted after " + ListingName(results.AbortedAfter()) +
         "; the files after it were not searched, or only in part.";
}

void ForEachListingLine(const TScandroftResults& results,
                        const std::function<bool(const WideString& line)>& line) {
  for (int i = 0; i < results.FileCount(); ++i) {
    const TResultsFile& file = *results.Files(i);
    const WideString path = Utf8ToWide(ListingName(file.FileName()));
    if (file.ErrorType() != etNone) {
      if (!line(path + u": " + Utf8ToWide(ListingMessage(file.ErrorMessage())))) return;
      continue;
    }
    bool listed = false;
    for (int s = 0; s < file.SectionCount(); ++s) {
      const TResultsSection& section = *file.Sections(s);
      std::unique_ptr<TVXEditorData> scratch;
      TVXEditorData* data = section.ReadableData(scratch);
      if (!data || section.MatchCount() == 0) continue;
      WideString sectionText;
      data->GetAllText(sectionText);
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

namespace {

// Writes the listing through a buffer, line by line, so a run over a huge
// line never holds its text twice.
class TListingWriter {
 public:
  TListingWriter(TStream& stream, TVXDataFormat format) : FStream(stream), FFormat(format) {
    // UTF-16 and UTF-32 readers need the mark; UTF-8 text on Linux goes without.
    if (IsBOMFormat(format) && format != dfUTF8) FBuffer = EncodeText(u"\uFEFF", format);
  }

  // A file's name, in its own bytes in a UTF-8 listing and where it is not
  // UTF-8 (in an 8-bit listing), so the line names the same file.
  void Path(const std::string& fileName) { Raw(EncodedPath(fileName)); }
  // The name as Path writes it, for a file of many lines.
  std::string EncodedPath(const std::string& fileName) const {
    std::string name = ListingName(fileName);
    if (FFormat == dfUTF8 || (EightBit() && !IsValidUtf8(name))) return name;
    return EncodeText(Utf8ToWide(name), FFormat);
  }
  void Raw(std::string_view bytes) { FBuffer += bytes; }
  // ":number:" after a path.
  void Number(std::int32_t number) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    if (FFormat != dfUTF8) {
      Ascii(":" + std::string(digits, end) + ":");
      return;
    }
    FBuffer += ':';
    FBuffer.append(digits, end);
    FBuffer += ':';
  }
  void Text(WideStringView text) { FBuffer += EncodeText(text, FFormat); }
  void Ascii(std::string_view text) {
    if (FFormat == dfUTF8) FBuffer += text;
    else Text(Utf8ToWide(text));
  }

  // A section's text on one line: its line breaks become blanks, the last
  // ones go; read in pieces.
  void SectionText(TVXEditorData& data) {
    if (data.Size == 0) return;
    TVXDataCursor cursor(0);
    data.LocateCursor(cursor);
    WideString piece;
    std::size_t breaks = 0;
    const bool bytes = FFormat == dfUTF8 && AsciiAsItself(data.Format);
    while (cursor.Position < data.Size) {
      if (bytes && CopyAscii(data, cursor, piece, breaks)) continue;
      const char16_t c = data.ReadNext(cursor);
      if (c == u'\n' || c == u'\r') {
        ++breaks;
        continue;
      }
      piece.append(breaks, u' ');
      breaks = 0;
      piece.push_back(c);
      // Never between the two halves of a pair.
      if (piece.size() >= kPiece && !(c >= 0xD800 && c <= 0xDBFF)) {
        Text(piece);
        piece.clear();
        Spill();
      }
    }
    Text(piece);
  }

  // Whether AsciiText may write these bytes of a kept line: a UTF-8
  // listing, a format that reads ASCII as itself, and no other byte.
  bool TakesAsciiBytes(std::string_view bytes, TVXDataFormat format) {
    if (FFormat != dfUTF8) return false;
    if (format != FAsciiFormat) {
      FAsciiFormat = format;
      FAsciiAsItself = AsciiAsItself(format);
    }
    if (!FAsciiAsItself) return false;
    for (const char c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  // What SectionText writes for the same ASCII text, from its bytes.
  void AsciiText(std::string_view bytes) {
    std::size_t breaks = 0;
    AppendAscii(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), breaks);
    Spill();
  }

  void EndLine() {
    Ascii("\n");
    Spill();
  }
  void Finish() { Spill(0); }

 private:
  static constexpr std::size_t kPiece = 1 << 16;

  // Whether every byte below 0x80 of the format reads as that ASCII
  // character on its own.
  static bool AsciiAsItself(TVXDataFormat format) {
    const TVXCharDecoder& dec = CharDecoderOf(format);
    if (dec.Kind == TVXDecodeKind::UTF8 || dec.Kind == TVXDecodeKind::Latin1) return true;
    if (dec.Kind != TVXDecodeKind::Table8) return false;
    for (int b = 0; b < 0x80; ++b)
      if (dec.Table[b] != b) return false;
    return true;
  }
  // Into a UTF-8 listing, ASCII bytes go as they are: what reading and
  // encoding them one by one would write. Anything else is left to the
  // characters. True when it moved the cursor.
  bool CopyAscii(TVXEditorData& data, TVXDataCursor& cursor, WideString& piece, std::size_t& breaks) {
    const TVXByteSpan s = data.GetByteSpan(cursor.Position, data.Size);
    if (s.Size <= 0 || !s.Data || s.Position != cursor.Position || s.Data[0] >= 0x80) return false;
    if (!piece.empty()) {
      Text(piece);
      piece.clear();
    }
    const std::uint8_t* b = s.Data;
    // In pieces, so that a huge line never stands whole in the buffer.
    const std::int64_t n = std::min<std::int64_t>(s.Size, kPiece);
    const std::size_t i = AppendAscii(b, std::size_t(n), breaks);
    cursor.Position += std::int64_t(i);
    data.ResyncCursor(cursor);
    Spill();
    return true;
  }

  // Appends the ASCII bytes from b on, up to n or the first other byte,
  // their breaks as blanks but those at the end, which wait in breaks for
  // what follows; the bytes passed.
  std::size_t AppendAscii(const std::uint8_t* b, std::size_t n, std::size_t& breaks) {
    std::size_t i = 0;
    while (i < n && b[i] < 0x80) {
      if (b[i] == '\n' || b[i] == '\r') {
        ++breaks;
        ++i;
        continue;
      }
      FBuffer.append(breaks, ' ');
      breaks = 0;
      const std::size_t from = i;
      while (i < n && b[i] < 0x80 && b[i] != '\n' && b[i] != '\r') ++i;
      FBuffer.append(reinterpret_cast<const char*>(b + from), i - from);
    }
    return i;
  }

  bool EightBit() const {
    return FFormat != dfUTF16LE && FFormat != dfUTF16BE && FFormat != dfUTF32LE && FFormat != dfUTF32BE;
  }
  // Written in pieces of 64 KiB: the same few pages serve the whole
  // listing, where a larger buffer would take megabytes of fresh ones.
  void Spill(std::size_t least = 1 << 16) {
    if (FBuffer.size() < least) return;
    FStream.WriteBuffer(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
  }

  TStream& FStream;
  TVXDataFormat FFormat;
  AnsiString FBuffer;
  // AsciiAsItself of the last kept line's format.
  TVXDataFormat FAsciiFormat = dfBytes;
  bool FAsciiAsItself = false;
};

}  // namespace

void WriteResultsListing(const TScandroftResults& results, const std::string& fileName,
                         TVXDataFormat format, const std::string& warning) {
  AtomicWriteNoLink(fileName, [&](TStream& stream) {
    TListingWriter out(stream, format);
    std::unique_ptr<TVXEditorData> scratch;
    for (const std::string& note : {AbortedNote(results), warning}) {
      if (note.empty()) continue;
      out.Text(Utf8ToWide(kListingNotePrefix + note));
      out.EndLine();
    }
    for (int i = 0; i < results.FileCount(); ++i) {
      const TResultsFile& file = *results.Files(i);
      if (file.ErrorType() != etNone) {
        out.Path(file.FileName());
        out.Text(u": " + Utf8ToWide(ListingMessage(file.ErrorMessage())));
        out.EndLine();
        continue;
      }
      bool listed = false;
      std::string path;
      for (int s = 0; s < file.SectionCount(); ++s) {
        const TResultsSection& section = *file.Sections(s);
        if (section.MatchCount() == 0) continue;
        // A kept line of ASCII goes out as its bytes; anything else is read
        // character by character.
        const bool asBytes = section.KeepsLine() && out.TakesAsciiBytes(section.LineBytes(), section.LineFormat());
        TVXEditorData* data = asBytes ? nullptr : section.ReadableData(scratch);
        if (!asBytes && !data) continue;
        if (path.empty()) path = out.EncodedPath(file.FileName());
        out.Raw(path);
        out.Number(section.Number());
        if (asBytes) out.AsciiText(section.LineBytes());
        else out.SectionText(*data);
        out.EndLine();
        listed = true;
      }
      // A find counts no matches: its files are listed by name alone.
      if (!listed && (file.MatchCount() > 0 || file.Matched())) {
        out.Path(file.FileName());
        if (file.MatchCount() > 0) out.Ascii(":" + std::to_string(file.MatchCount()));
        out.EndLine();
      }
    }
    out.Finish();
  });
}

bool SavesResultsFile(const std::string& fileName) {
  std::string extension = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : "";
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return extension == ".mxr";
}

void SaveRunResults(const std::string& fileName, TVXDataFormat format,
                    const TScandroftFileSelection& selection, const TScandroftAction& action,
                    TScandroftResults& results, const TResultsOptions& options,
                    const std::string& warning) {
  if (SavesResultsFile(fileName))
    SaveResultsFile(fileName, selection, action, results, options);
  else
    WriteResultsListing(results, fileName, format, warning);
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
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
