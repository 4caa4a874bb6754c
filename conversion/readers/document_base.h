// The common base of the word-processor readers: the document's text as a
// list of lines, the load from a file, a stream or bytes in memory, and the
// password question.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/readers/document_output.h"
#include "platform/strings.h"

namespace scandroft {

class TStream;

// An ordered list of UTF-16 lines.
class TWideStrings {
 public:
  void Add(WideString line) { FItems.push_back(std::move(line)); }
  // index == Count() appends; outside 0..Count() raises ERangeError.
  void Insert(int index, WideString line);
  // Empty outside 0..Count()-1.
  WideString Get(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }
  // Every line followed by CR LF.
  WideString Text() const;

 private:
  std::vector<WideString> FItems;
};

class TMSWBaseDocument {
 public:
  // Documents larger than this are refused rather than read into memory.
  static constexpr std::uint64_t kMaxDocumentSize = std::uint64_t{1} << 30;

  // The kind of text the lines hold: plain text (what the converter
  // searches), RTF or HTML, each with its header and footer line. The
  // Word reader makes all three; WordPerfect and Write make plain text.
  TTextFormating TextFormating = tfText;
  // Raised by the Word reader when a load begins (after the document was
  // cleared) and when it has read the whole document; not after a load
  // that failed.
  std::function<void(TMSWBaseDocument&)> OnBeforeExecute, OnAfterExecute;
  // Raised for the header, the footer, the macro listing and each field's
  // result, in the output's kind, before it is written (the handler may
  // change it) and after.
  std::function<void(TMSWBaseDocument&, TMSWTextKind, WideString&)> OnBeforeText;
  std::function<void(TMSWBaseDocument&, TMSWTextKind, const WideString&)> OnAfterText;

  virtual ~TMSWBaseDocument() = default;

  // The readers' version.
  static constexpr const char* kAbout = "1.31";
  const char* About() const { return kAbout; }

  virtual void Clear() { FLines.Clear(); }
  // Raises EConvertDocument "File %s is not found." for a missing file.
  void LoadFromFile(const std::string& fileName);
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream& stream);
  // Parses a whole document held in memory. Raises EConvertDocument (or
  // ECompoundFile) for a document that cannot be read.
  virtual void LoadFromBuffer(std::string bytes) = 0;
  virtual bool IsPasswordProtected() const { return false; }

  const TWideStrings& Lines() const { return FLines; }
  const std::string& FileName() const { return FFileName; }

 protected:
  // Passes a text through the text events; the result is what to write.
  WideString PassText(TMSWTextKind kind, WideString text);

  TWideStrings FLines;
  std::string FFileName;
};

}  // namespace scandroft
