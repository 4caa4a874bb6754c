// The three kinds of text a document reader makes: plain text, RTF and
// HTML. Plain text is what the converter searches; RTF and HTML keep the
// character formatting and the document's properties for a host that
// shows or saves the document elsewhere. Every kind is pure ASCII in RTF
// and HTML (other characters as \u escapes or character references), so
// the code page that the header names never changes what the text says.
#pragma once

#include <cstdint>

#include "platform/datetime.h"
#include "platform/strings.h"

namespace scandroft {

enum TTextFormating : std::uint8_t { tfText = 0, tfRTF = 1, tfHTML = 2 };

// The kinds of text that pass through a reader's text events: the header
// and footer of the output, the macro listing, and each field's result by
// the field's name (0 for a field of no known name).
enum TMSWTextKind : int {
  tkField = 0,
  tkHeader = 1,
  tkFooter = 2,
  tkMacros = 3,
  tkTime = 7,        // TIME
  tkDateFormat = 8,  // \@
  tkHyperlink = 9,   // HYPERLINK
  tkToc = 10,        // TOC
  tkTocOutline = 11, // \o
  tkPageRef = 12,    // PAGEREF, PAGE
  tkEmbed = 13,      // EMBED
  tkEditTime = 14,   // EDITTIME
  tkSaveDate = 15,   // SPEICHERDAT
  tkFileName = 16,   // DATEINAME
  tkTextBox = 17,    // SEQ TEXT_BOX
  tkAdvance = 18,    // ADVANCE
};

// The kind of a field from its code ("HYPERLINK \"http://…\"", "PAGE"):
// the text before its first switch, or else its first word, upper-cased
// and looked up among the known names.
TMSWTextKind FieldKind(WideStringView code);

// Direct character formatting of a run of text.
struct TCharFormat {
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  std::uint8_t Position = 0;    // 0 normal, 1 superscript, 2 subscript
  std::uint16_t HalfPoints = 0;  // font size; 0: the document's default
  bool operator==(const TCharFormat&) const = default;
};

// What goes into the header of RTF and HTML output.
struct TOutputProperties {
  WideString Title, Operator;
  TDateTime Created = 0;  // 0: not known
};

// The size attribute of an HTML font tag for a size in points: "1" for 6
// and 7, "2" for 8 and 9, "4" for 14 to 17, "5" for 18 to 23, "6" for 24
// to 35, "7" from 36; empty (no font tag) for every other size.
WideString HtmlFontSize(int points);

// The system's ANSI code page, which RTF and HTML headers name.
int OutputCodePage();

// Writes text of one kind: characters, breaks and formatting changes.
class TDocumentOutput {
 public:
  // Between two cells of a table row: a tab in plain text, a line break
  // in RTF and HTML; a row ends as a paragraph does.
  enum TBreak : std::uint8_t { brLine, brParagraph, brCell, brPage };

  explicit TDocumentOutput(TTextFormating kind) : FKind(kind) {}

  TTextFormating Kind() const { return FKind; }
  // The header and footer of the kind: empty for plain text.
  WideString Header(const TOutputProperties& properties) const;
  WideString Footer() const;

  // Appends to out: a character, a break, or what changes the formatting
  // from the current one to format (nothing for plain text).
  void Put(char16_t c, WideString& out);
  void Put(WideStringView text, WideString& out);
  void Break(TBreak kind, WideString& out) const;
  void SetFormat(const TCharFormat& format, WideString& out);
  // Closes what SetFormat opened (HTML tags; RTF needs nothing).
  void CloseFormat(WideString& out) { SetFormat(TCharFormat{}, out); }

 private:
  TTextFormating FKind;
  TCharFormat FFormat;
  char16_t FHighSurrogate = 0;  // HTML: the first half of a character
};

}  // namespace scandroft
