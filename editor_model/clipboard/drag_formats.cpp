/*
 * Translates a drag's content between one owned data object and the byte strings of the formats
 * offered, in both directions. On the way out AllFormats asks AssignTo for each format in turn; on
 * the way in Assign rebuilds the object from the best format offered and keeps the column flag
 * beside it. Dropped files and addresses bypass that class and become data objects directly.
 * Format numbers are read from the program's clipboard object at each call.
 */
#include "editor_model/clipboard/drag_formats.h"

#include "editor_model/clipboard/clipboard_ext.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/string_tools.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

bool IsUnicodeFormat(TVXDataFormat format) {
  return format == dfUTF8 || format == dfUTF16LE || format == dfUTF16BE ||
         format == dfUTF32LE || format == dfUTF32BE;
}

// The style and mode read from the block are dropped; Assign knows a column shape from the format
// number instead.
std::unique_ptr<TVXEditorDataBuffered> FromBlock(const AnsiString& block) {
  std::uint8_t style = 0, mode = 0;
  return TVXEditorDataBuffered::CreateFromClipboardData(
      std::vector<std::uint8_t>(block.begin(), block.end()), style, mode);
}

// One file whole, its byte order mark choosing the format.
std::unique_ptr<TVXEditorDataBuffered> LoadWhole(const std::string& fileName) {
  TMemoryStream stream;
  stream.LoadFromFile(fileName);
  const std::uint8_t* bytes = stream.Memory();
  const std::int64_t size = stream.Size();
  const TVXByteOrderMark mark = RecogniseByteOrderMark(bytes, size);
  const TVXDataFormat format = mark.Length > 0 ? mark.Format : SystemDataFormat;
  // The text starts behind the mark: a 10-byte file with the 3-byte UTF-8 mark gives 7 bytes.
  return TVXEditorDataBuffered::CreateFromBytes(
      AnsiString(reinterpret_cast<const char*>(bytes) + mark.Length,
                 static_cast<std::size_t>(size - mark.Length)),
      format);
}

}  // namespace

TVXEditorDataDataFormat::TVXEditorDataDataFormat() = default;
TVXEditorDataDataFormat::~TVXEditorDataDataFormat() = default;

void TVXEditorDataDataFormat::Clear() {
  FData.reset();
  FRectangular = false;
}

bool TVXEditorDataDataFormat::HasData() const { return FData && FData->Size > 0; }

void TVXEditorDataDataFormat::SetData(std::unique_ptr<TVXEditorData> data) {
  Clear();
  FData = std::move(data);
}

bool TVXEditorDataDataFormat::Assign(const TDragFormats& offered) {
  const TClipboardExt& clipboard = ClipboardExt();
  if (auto it = offered.find(clipboard.FormatColumnSelection); it != offered.end()) {
    SetData(FromBlock(it->second));
    // Must follow SetData, whose Clear resets the flag.
    FRectangular = true;
    return true;
  }
  if (auto it = offered.find(clipboard.FormatEditorData); it != offered.end()) {
    SetData(FromBlock(it->second));
    return true;
  }
  for (TClipFormat text : {cfText, cfUnicodeText}) {
    if (auto it = offered.find(text); it != offered.end()) {
      // Both text formats hold UTF-8 here, cfUnicodeText included, so one decoding serves either.
      SetData(TVXEditorDataBigBuffer::CreateFromString(it->second, dfUTF8));
      return true;
    }
  }
  return false;
}

std::optional<AnsiString> TVXEditorDataDataFormat::AssignTo(TClipFormat format) const {
  if (!FData) return std::nullopt;
  const TClipboardExt& clipboard = ClipboardExt();
  if (format == cfText || format == cfUnicodeText) {
    WideString text;
    // Raw bytes have no text encoding of their own, so they are decoded as 8-bit characters.
    if (FData->Format == dfBytes) {
      AnsiString bytes;
      FData->GetAllBytes(dfBytes, bytes);
      text = DecodeText(bytes, Default8BitDataFormat);
    } else {
      FData->GetAllText(text);
    }
    return WideToUtf8(ConvertLineBreaks(lbsLF, text));
  }
  if (format == clipboard.FormatEditorData ||
      (format == clipboard.FormatColumnSelection && FRectangular)) {
    const std::vector<std::uint8_t> block = FData->CreateClipboardData(true, 0, 0);
    return AnsiString(block.begin(), block.end());
  }
  return std::nullopt;
}

TDragFormats TVXEditorDataDataFormat::AllFormats() const {
  const TClipboardExt& clipboard = ClipboardExt();
  TDragFormats formats;
  // Formats answered with nullopt are left out: without the column flag there is no column block,
  // and without a data object the map is empty.
  for (TClipFormat format :
       {clipboard.FormatColumnSelection, clipboard.FormatEditorData, cfText, cfUnicodeText})
    if (std::optional<AnsiString> bytes = AssignTo(format)) formats[format] = std::move(*bytes);
  return formats;
}

std::unique_ptr<TVXEditorData> LoadDroppedFiles(const std::vector<std::string>& fileNames) {
  std::unique_ptr<TVXEditorDataBuffered> combined;
  for (const std::string& name : fileNames) {
    std::unique_ptr<TVXEditorDataBuffered> file = LoadWhole(name);
    if (!combined) {
      combined = std::move(file);
      continue;
    }
    // An 8-bit text followed by a UTF-8 file turns into UTF-16LE first, so characters of both fit;
    // text already in a Unicode format stays in it whatever follows.
    if (file->Format != combined->Format && !IsUnicodeFormat(combined->Format))
      combined->ConvertDataFormat(dfUTF16LE);
    std::unique_ptr<TVXEditorData> next = std::move(file);
    combined->AppendData(next);
  }
  // Null for an empty list.
  return combined;
}

std::unique_ptr<TVXEditorData> DataFromURL(AnsiStringView url) {
  return TVXEditorDataBigBuffer::CreateFromString(url, dfUTF8);
}

}  // namespace scandroft
