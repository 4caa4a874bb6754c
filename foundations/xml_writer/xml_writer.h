// TVXXMLWriter: the forward-only writer of every XML document the program
// produces (stored files, settings entries, the undo history sent to the
// undo manager, clip XML).
//
// The caller emits the document piece by piece: WriteHeader, then for each
// element OpenElement, its attributes, its content (text, hexadecimal bytes
// or child elements) and CloseElement; finally Flush. Output is UTF-8
// without a byte order mark, gathered in a 65,536-byte buffer that is handed
// to the caller's stream whole; no piece (an escape, a multi-byte character)
// is ever split between two writes. The writer checks nothing: names are
// copied as given and CloseElement does not match names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/strings.h"

namespace scandroft {

class TStream;
// Days since 1899-12-30, the time of day as the fraction, local time.
using TDateTime = double;

class TVXXMLWriter {
 public:
  static constexpr int kBufferSize = 65536;

  // Indent: one start tag per line, indented by tabs, lines ended by LF.
  // The stream stays the caller's.
  TVXXMLWriter(TStream& stream, bool indent);
  TVXXMLWriter(const TVXXMLWriter&) = delete;
  TVXXMLWriter& operator=(const TVXXMLWriter&) = delete;

  // The XML declaration. With Ascii the declaration names US-ASCII and every
  // character above U+007F in attribute values and text is written as a
  // decimal character reference (a surrogate pair as two references, which
  // the reader joins back).
  void WriteHeader(bool ascii = false);

  void OpenElement(AnsiStringView name);
  // Attributes, valid while the start tag is open.
  void WriteAttribute(AnsiStringView name, WideStringView value);
  void WriteBoolAttribute(AnsiStringView name, bool value);  // "1" / "0"
  void WriteDateAttribute(AnsiStringView name, TDateTime date);  // yyyy-mm-dd
  // yyyy-mm-ddThh:nn:ss+hh:mm: local time with the UTC offset in force then.
  void WriteDateTimeAttribute(AnsiStringView name, TDateTime dateTime);
  // The same with the fraction of the second to the microsecond
  // (yyyy-mm-ddThh:nn:ss.ffffff+hh:mm) where there is one: a file's own
  // date, which is put back exactly.
  void WriteExactDateTimeAttribute(AnsiStringView name, TDateTime dateTime);
  void WriteRawAttribute(AnsiStringView name, AnsiStringView value);  // unescaped

  void WriteText(WideStringView text);
  // Two upper-case hexadecimal digits per byte.
  void WriteHexText(std::string_view bytes);
  // Passes bytes straight to the stream after the buffered output.
  void WriteRaw(const void* bytes, std::size_t count);
  void WriteRaw(std::string_view bytes) { WriteRaw(bytes.data(), bytes.size()); }

  // An empty Text or Bytes gives an empty-element tag.
  void WriteElement(AnsiStringView name, WideStringView text);
  void WriteHexElement(AnsiStringView name, std::string_view bytes);

  void CloseElement(AnsiStringView name);
  void CloseEmptyElement();

  // Hands the buffered bytes to the stream. Not called by the destructor:
  // callers flush when the document is complete.
  void Flush();

 private:
  void CloseStartTag();
  void WriteThrough(const void* bytes, std::size_t size);
  void WriteTabs();
  void WriteLineFeed();
  void Append(std::string_view piece);
  void AppendEscaped(WideStringView value);
  void AppendCodePoint(char32_t cp);
  void BeginAttribute(AnsiStringView name);
  void EndAttribute() { Append("\""); }
  void Reserve(int bytes) {
    if (FCount + bytes > kBufferSize) Flush();
  }

  TStream& FStream;
  bool FIndent;
  bool FAscii = false;
  int FCount = 0;
  int FDepth = 0;
  bool FStartTagOpen = false;
  bool FLeaf = false;
  std::uint8_t FBuffer[kBufferSize];
};

}  // namespace scandroft
