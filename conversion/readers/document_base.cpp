/*
 * Implements the line list and funnels every way of loading into LoadFromBuffer, which the
 * concrete reader supplies: a file is opened as a stream, and what remains of a stream is read
 * into one string.
 */
#include "conversion/readers/document_base.h"

#include "conversion/convert_errors.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

void TWideStrings::Insert(int index, WideString line) {
  if (index < 0 || index > Count()) throw ERangeError("WideStrings index out of bounds");
  FItems.insert(FItems.begin() + index, std::move(line));
}

WideString TWideStrings::Get(int index) const {
  return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)] : WideString();
}

WideString TWideStrings::Text() const {
  WideString text;
  for (const WideString& line : FItems) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

WideString TMSWBaseDocument::PassText(TMSWTextKind kind, WideString text) {
  if (OnBeforeText) OnBeforeText(*this, kind, text);
  if (OnAfterText) OnAfterText(*this, kind, text);
  return text;
}

void TMSWBaseDocument::LoadFromFile(const std::string& fileName) {
  if (!FileExists(fileName)) throw EConvertDocument("File %s is not found.", {fileName});
  // Stored before parsing so that a reader's error message can name the file. Loading directly
  // from a stream or buffer does not touch it, so an earlier name remains.
  FFileName = fileName;
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(stream);
}

void TMSWBaseDocument::LoadFromStream(TStream& stream) {
  const std::int64_t size = stream.Size() - stream.Position();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxDocumentSize)
    throw EConvertDocument("The document is too large to be read.");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // Read may deliver fewer bytes than asked for; cutting to its count keeps the zero padding away
  // from the parser.
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  LoadFromBuffer(std::move(bytes));
}

}  // namespace scandroft
