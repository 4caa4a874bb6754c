// TVXXMLReader: the pull reader of every XML document the program stores
// (actions, file selections, results, libraries, undo histories, settings
// entries, clip XML).
//
// The caller asks for the next element, the next attribute or the text of
// the current element and builds its objects as it goes; the reader knows no
// vocabulary. Its dialect is the one TVXXMLWriter writes plus comments,
// processing instructions, a document type declaration (skipped), CDATA
// sections, either quote, numeric character references and the five
// predefined entities. It never holds the document: memory and stack use do
// not grow with the size or the nesting depth of the input (apart from the
// names of the open elements while SkipElement runs).
//
// The readers built on it recurse per element level, so it refuses elements
// nested deeper than kXMLMaxDepth: no stored file can exhaust their stack.
//
// Every error is an EVXXMLReader; byte positions in messages count from the
// first byte after any byte order mark.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundations/editdata/big_buffer.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TStream;
// Days since 1899-12-30, the time of day as the fraction, local time.
using TDateTime = double;

class EVXXMLReader : public Exception {
 public:
  using Exception::Exception;
};

// The deepest nesting of elements a document may have (the root is level 1).
inline constexpr int kXMLMaxDepth = 256;

namespace xmlsource {
class XmlSource;
}

class TVXXMLReader {
 public:
  // Reads the stream from its current position to its end; the stream stays
  // the caller's and must stay open until the reader is gone.
  explicit TVXXMLReader(TStream& stream);
  ~TVXXMLReader();
  TVXXMLReader(const TVXXMLReader&) = delete;
  TVXXMLReader& operator=(const TVXXMLReader&) = delete;

  // The XML declaration at the very start (raises when it is missing).
  void ReadHeader();
  // The same without raising for a missing declaration; when there is none
  // the reader stays at the start of the input.
  bool TryReadHeader();

  // Next tag after white space, comments, processing instructions and a
  // document type declaration: true for a start tag, false for an end tag.
  bool NextElement();
  // Next attribute of the current start tag in Prefix, Name and Value;
  // false when the start tag ends.
  bool NextAttribute();
  // Character content up to the next tag, entities resolved; a CDATA
  // section ends it and gives its content alone.
  void ReadText(WideString& text);
  // The content of a leaf element and its end tag (ElementName empty: the
  // element of the last start tag).
  void ReadElementText(AnsiStringView elementName, WideString& text);
  void ReadElementHex(AnsiStringView elementName, AnsiString& bytes);
  // The element written by the data classes ("format" attribute and
  // hexadecimal content) as data in its format; the caller owns it. Without content Name is emptied: there is no end
  // tag to compare.
  std::unique_ptr<TVXEditorDataBigBuffer> ReadDataElement();
  // Skips the rest of the current element with its children and end tag
  // (ElementName empty: the element of the last start tag).
  void SkipElement(AnsiStringView elementName = {});

  // Caps what the reads take: element texts (characters; bytes for
  // hexadecimal content) and attribute values. A longer one is read no
  // further than the cap: EVXXMLReader with the message given ("%s" in
  // ValueMessage names the attribute). 0: no cap.
  struct TLengthLimits {
    std::size_t Text = 0;
    AnsiString TextMessage;
    std::size_t Value = 0;
    AnsiString ValueMessage;
  };
  void SetLengthLimits(const TLengthLimits& limits) { FLimits = limits; }
  const TLengthLimits& LengthLimits() const { return FLimits; }

  // Typed views of Value.
  void ValueAsAnsi(AnsiString& s) const;
  AnsiString ValueAsAnsi() const;
  bool ValueAsBoolean();
  TDateTime ValueAsDate() const;
  TDateTime ValueAsDateTime() const;

  TVXDataFormat Format() const;
  // Position of the next byte to read, after any byte order mark.
  std::int64_t BytePosition() const;

  // Replaces the local UTC offset (minutes east) used to convert date-times
  // that carry an offset; nullopt restores the system's time zone.
  static void SetLocalOffsetForTesting(std::optional<int> minutes);

  AnsiString Prefix;  // namespace prefix of the last name read
  AnsiString Name;    // local name of the last tag or attribute read
  WideString Value;   // value of the last attribute read
  bool InStartTag = false;
  bool HasContent = false;

 private:
  [[noreturn]] void Fail(const AnsiString& message) const;
  [[noreturn]] void FailEndOfFile() const;
  [[noreturn]] void FailUnexpected(char16_t c) const;
  std::int64_t CharPos() const;
  char16_t Next();
  bool IsEnd() const;
  char16_t ReadName(char16_t first, bool& empty);
  void ReadEntity(WideString& into);
  void SkipEntityForm();
  void SkipComment();
  void SkipProcessingInstruction();
  void ReadCData(WideString* content);
  void SkipDocType();
  void SkipContent();
  [[noreturn]] void FailTagMismatch(AnsiStringView open, AnsiStringView close) const;
  void EndLeafElement(AnsiStringView elementName);
  void EnterElement();
  void LeaveElement();

  std::unique_ptr<xmlsource::XmlSource> FData;
  WideString FBuffer;
  // Local name of the last start tag: what an empty element name stands
  // for (Name may hold an attribute's name by then).
  AnsiString FCurrentElement;
  int FDepth = 0;
  TLengthLimits FLimits;
  void CheckText(std::size_t length) const;
};

class TVXEditorDataBinary;
struct TVXDataCursor;

// Recognises the XML declaration at the start of Data and sets Data's format
// from the byte pattern (UTF-16/32 without a byte order mark, EBCDIC 037)
// and from the encoding named; Cursor ends after the declaration, or right
// after the encoding's value with StopAtEncoding. False when there is no
// declaration (Data's format may then have changed: callers set theirs
// again). Raises EVXXMLReader for an encoding that is not supported.
bool ReadXMLDeclaration(TVXEditorDataBinary& data, TVXDataCursor& cursor, bool stopAtEncoding);

// The data format whose short name is S (case matters).
TVXDataFormat ValueAsDataFormat(AnsiStringView s);

}  // namespace scandroft
