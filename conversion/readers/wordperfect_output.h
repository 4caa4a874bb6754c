// What the WordPerfect reader writes, in each output kind: characters,
// returns, page breaks, tabs, attributes, margins, alignment and font size.
// Plain text keeps the words and the paragraphs; RTF and HTML keep the
// layout as well.
#pragma once

#include <cstdint>

#include "conversion/readers/document_output.h"

namespace scandroft {

enum TWPAlignment : std::uint8_t { waLeft, waFull, waCenter, waRight };

class TWordPerfectOutput {
 public:
  explicit TWordPerfectOutput(TTextFormating kind) : FOutput(kind) {}

  void Put(WideStringView text);
  // A word-wrap point: a space in plain text (a phrase across it is still
  // found), a line break in RTF and HTML.
  void SoftReturn();
  // The end of a line that is not a paragraph's (a column's or a page's
  // end): CR LF in plain text, a line break in RTF and HTML.
  void LineBreak();
  void HardReturn();
  void PageBreak();
  void Tab();
  // Attributes by their number: 5 superscript, 6 subscript, 8 italic,
  // 12 bold, 13 strikeout, 14 underline; others change nothing.
  void Attribute(std::uint8_t attribute, bool on);
  // Margins in twips from the page's edge, and the alignment, of the
  // paragraphs from here on.
  void Margins(int left, int right);
  void Align(TWPAlignment alignment);
  void FontSize(int halfPoints);
  // The text so far with the paragraph and formatting closed; the footer
  // is the caller's.
  WideString Finish();

 private:
  // HTML: a paragraph opens with its first character, in its alignment.
  void OpenParagraph();
  void CloseParagraph();
  void WriteParagraphFormat();

  TDocumentOutput FOutput;
  WideString FText;
  TCharFormat FFormat;  // wanted; FOutput writes it with the next character
  bool FParagraphOpen = false;
  TWPAlignment FAlignment = waLeft;
  int FLeft = -1, FRight = -1;  // -1: not set
};

}  // namespace scandroft
