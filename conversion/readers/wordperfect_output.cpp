/*
 * Turns text, returns, attributes and margins into one growing string, FText, in plain text, RTF
 * or HTML. Attribute and FontSize only record what is wanted in FFormat; Put passes it to FOutput
 * ahead of the characters. In HTML a paragraph opens with its first text and ends at a hard
 * return, a page break or Finish, while in RTF margins and alignment are written at once. Finish
 * moves FText out, so it comes last.
 */
#include "conversion/readers/wordperfect_output.h"

#include <string>

namespace scandroft {

namespace {

WideString Number(long long value) {
  const std::string digits = std::to_string(value);
  return WideString(digits.begin(), digits.end());
}

const char16_t* HtmlAlignment(TWPAlignment alignment) {
  switch (alignment) {
    case waCenter: return u"center";
    case waRight: return u"right";
    case waFull: return u"justify";
    default: return u"left";
  }
}

}  // namespace

void TWordPerfectOutput::OpenParagraph() {
  if (FOutput.Kind() != tfHTML || FParagraphOpen) return;
  FText += FAlignment == waLeft ? WideString(u"<p>")
                                : u"<p align=\"" + WideString(HtmlAlignment(FAlignment)) + u"\">";
  FParagraphOpen = true;
}

void TWordPerfectOutput::CloseParagraph() {
  // Character formatting closes before the paragraph so that its tags stay nested inside it.
  // FFormat is left alone, and the next Put asks for it again.
  FOutput.CloseFormat(FText);
  if (FParagraphOpen) FText += u"</p>";
  FParagraphOpen = false;
}

void TWordPerfectOutput::Put(WideStringView text) {
  // Empty text must not open a paragraph.
  if (text.empty()) return;
  OpenParagraph();
  FOutput.SetFormat(FFormat, FText);
  FOutput.Put(text, FText);
}

void TWordPerfectOutput::SoftReturn() {
  switch (FOutput.Kind()) {
    case tfText: FText += u' '; return;
    case tfRTF: FText += u"\r\n\\line "; return;
    case tfHTML: FText += u"<br>\r\n"; return;
  }
}

void TWordPerfectOutput::LineBreak() {
  if (FOutput.Kind() == tfText) {
    FText += u"\r\n";
  } else {
    FText += FOutput.Kind() == tfRTF ? u"\r\n\\line " : u"<br>\r\n";
  }
}

void TWordPerfectOutput::HardReturn() {
  switch (FOutput.Kind()) {
    case tfText: FText += u"\r\n"; return;
    case tfRTF: FText += u"\r\n\\par "; return;
    case tfHTML:
      // An empty paragraph still takes its line.
      if (!FParagraphOpen) FText += u"<p>";
      // Setting the flag makes CloseParagraph write the end tag for the paragraph just opened here
      // too.
      FParagraphOpen = true;
      CloseParagraph();
      FText += u"\r\n";
      return;
  }
}

void TWordPerfectOutput::PageBreak() {
  switch (FOutput.Kind()) {
    case tfText: FText += u"\r\n"; return;
    case tfRTF: FText += u"\r\n\\page "; return;
    case tfHTML:
      CloseParagraph();
      FText += u"<br>\r\n";
      return;
  }
}

void TWordPerfectOutput::Tab() { Put(u"\t"); }

void TWordPerfectOutput::Attribute(std::uint8_t attribute, bool on) {
  switch (attribute) {
    // Superscript and subscript share Position: the later one replaces the other, and switching
    // either off returns to normal.
    case 5: FFormat.Position = on ? 1 : 0; break;
    case 6: FFormat.Position = on ? 2 : 0; break;
    case 8: FFormat.Italic = on; break;
    case 12: FFormat.Bold = on; break;
    case 13: FFormat.Strike = on; break;
    case 14: FFormat.Underline = on; break;
    default: break;
  }
}

void TWordPerfectOutput::FontSize(int halfPoints) {
  // A size outside 1 to 65535 keeps the previous one, so the cast cannot cut off bits.
  if (halfPoints > 0 && halfPoints < 0x10000) FFormat.HalfPoints = static_cast<std::uint16_t>(halfPoints);
}

void TWordPerfectOutput::WriteParagraphFormat() {
  if (FOutput.Kind() != tfRTF) return;
  // \pard resets every paragraph property, so all of them are written again.
  FText += u"\\pard";
  if (FLeft >= 0) FText += u"\\li" + Number(FLeft);
  if (FRight >= 0) FText += u"\\ri" + Number(FRight);
  // Indexed by TWPAlignment, so the order must match the enum's: left, full, center, right.
  static const char16_t* const kWords[] = {u"\\ql", u"\\qj", u"\\qc", u"\\qr"};
  FText += kWords[FAlignment];
  // The space ends the last control word; without it, following letters would be read as part of
  // it.
  FText += u' ';
}

void TWordPerfectOutput::Margins(int left, int right) {
  // A negative value leaves that side as it was.
  if (left >= 0) FLeft = left;
  if (right >= 0) FRight = right;
  WriteParagraphFormat();
}

void TWordPerfectOutput::Align(TWPAlignment alignment) {
  // An HTML paragraph already open keeps its tag; the new alignment shows from the next one.
  FAlignment = alignment;
  WriteParagraphFormat();
}

WideString TWordPerfectOutput::Finish() {
  CloseParagraph();
  return std::move(FText);
}

}  // namespace scandroft
