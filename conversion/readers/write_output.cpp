/*
 * Builds the RTF or HTML body of a document from its bytes, its paragraph ranges and its character
 * runs. WriteFormattedText walks paragraphs and runs side by side, cuts each paragraph where the
 * formatting changes, and puts each piece between the codes of OpenRun and CloseRun. The walk
 * through the runs only goes forward, so both lists have to be in ascending order. Text and font
 * names are read as Windows-1252 and written through TDocumentOutput.
 */
#include "conversion/readers/write_output.h"

#include <algorithm>

#include "foundations/unicode/code_pages.h"

namespace scandroft {

namespace {

WideString Number(long long value) {
  const std::string digits = std::to_string(value);
  return WideString(digits.begin(), digits.end());
}

WideString Ansi(std::string_view bytes) {
  const WideChar* table = CodePageToUnicode(dfWin1252);
  WideString out;
  // The cast keeps bytes from 128 up from becoming negative indexes where char is signed.
  for (char b : bytes) out += table[static_cast<std::uint8_t>(b)];
  return out;
}

// Entries are numbered by their position in the list, the same index that OpenRun writes for a
// run's font.
WideString FontTable(const TWRIFontList& fonts) {
  static const char16_t* const kFamilies[] = {u"\\fnil",   u"\\froman",  u"\\fswiss",
                                               u"\\fmodern", u"\\fscript", u"\\fdecor"};
  WideString table = u"{\\fonttbl";
  TDocumentOutput rtf(tfRTF);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    // From 0x10 up the family sits in the high four bits: 0x20 gives 2, a swiss font. Smaller
    // values are taken as they are, and a result of 6 or more falls back to \fnil.
    const std::uint8_t family = fonts[i].Family >= 0x10 ? fonts[i].Family >> 4 : fonts[i].Family;
    table += u"{\\f" + Number(static_cast<long long>(i)) + (family < 6 ? kFamilies[family] : u"\\fnil") + u' ';
    rtf.Put(Ansi(fonts[i].Name), table);
    table += u";}";
  }
  return table + u"}\r\n";
}

// The face and size attributes of a run's HTML font tag; empty when it
// needs none.
WideString FontAttributes(const TWriteCharFormat& f, const TWRIFontList& fonts) {
  WideString attributes;
  // A font index beyond the table gives no face, but the size may still be written.
  if (f.Font < fonts.size()) {
    TDocumentOutput html(tfHTML);
    attributes += u" face=\"";
    html.Put(Ansi(fonts[f.Font].Name), attributes);
    attributes += u'"';
  }
  // Half points become whole points: the default 24 gives 12, and an odd half is dropped.
  const WideString size = HtmlFontSize(f.HalfPoints / 2);
  if (!size.empty()) attributes += u" size=\"" + size + u'"';
  return attributes;
}

// The codes that open a run in RTF or HTML, and for HTML those that close it.
WideString OpenRun(TTextFormating kind, const TWriteCharFormat& f, const TWRIFontList& fonts) {
  if (kind == tfRTF) {
    WideString open = u"{";
    // Without fonts no font table is written, so there is no number to refer to.
    if (!fonts.empty()) open += u"\\f" + Number(f.Font);
    open += u"\\fs" + Number(f.HalfPoints);
    if (f.Bold) open += u"\\b";
    if (f.Italic) open += u"\\i";
    if (f.Underline) open += u"\\ul";
    if (f.Position) open += f.Position == 1 ? u"\\super" : u"\\sub";
    return open + u' ';
  }
  const WideString font = FontAttributes(f, fonts);
  WideString open = font.empty() ? WideString() : u"<font" + font + u'>';
  if (f.Bold) open += u"<b>";
  if (f.Italic) open += u"<i>";
  if (f.Underline) open += u"<u>";
  if (f.Position) open += f.Position == 1 ? u"<sup>" : u"<sub>";
  return open;
}

// HTML tags close in the reverse of OpenRun's order. The font attributes are worked out again from
// the same arguments, so the closing font tag appears exactly when the opening one did.
WideString CloseRun(TTextFormating kind, const TWriteCharFormat& f, const TWRIFontList& fonts) {
  if (kind == tfRTF) return u"}";
  WideString close;
  if (f.Position) close += f.Position == 1 ? u"</sup>" : u"</sub>";
  if (f.Underline) close += u"</u>";
  if (f.Italic) close += u"</i>";
  if (f.Bold) close += u"</b>";
  return FontAttributes(f, fonts).empty() ? close : close + u"</font>";
}

}  // namespace

WideString WriteFormattedText(TTextFormating kind, std::string_view text,
                              const std::vector<TWriteRange>& paragraphs,
                              const std::vector<TWriteRun>& runs, const TWRIFontList& fonts) {
  WideString out;
  if (kind == tfText) return out;
  if (kind == tfRTF && !fonts.empty()) out += FontTable(fonts);
  const WideChar* table = CodePageToUnicode(dfWin1252);
  TDocumentOutput escape(kind);
  // Kept across paragraphs, since one run may cover several of them; a run is passed only once the
  // position reaches its end.
  auto run = runs.begin();
  for (const TWriteRange& paragraph : paragraphs) {
    out += kind == tfRTF ? u"\\pard " : u"<p>";
    std::size_t at = paragraph.From;
    while (at < paragraph.To) {
      // The run that holds at, or default formatting up to the next one.
      while (run != runs.end() && run->To <= at) ++run;
      TWriteCharFormat format;
      std::size_t end = paragraph.To;
      // With a paragraph 0 to 10 and a single run 4 to 8, the pieces are 0 to 4 in default
      // formatting, 4 to 8 in the run's, and 8 to 10 in default again. Each end lies beyond at, so
      // the loop moves on every time.
      if (run != runs.end() && run->From <= at) {
        format = run->Format;
        end = std::min(end, run->To);
      } else if (run != runs.end()) {
        end = std::min(end, run->From);
      }
      WideString chars;
      for (std::size_t i = at; i < end; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(text[i]);
        if (b == 13 || b == 10) continue;  // the paragraph's end mark
        // A form feed has no page break in the HTML written here, so it becomes a line break
        // there.
        if (b == 12) {
          chars += kind == tfRTF ? u"\\page " : u"<br>";
        } else {
          escape.Put(table[b], chars);
        }
      }
      // A piece that held only line end bytes leaves no empty group or tags behind.
      if (!chars.empty()) out += OpenRun(kind, format, fonts) + chars + CloseRun(kind, format, fonts);
      at = end;
    }
    out += kind == tfRTF ? u"\\par\r\n" : u"</p>\r\n";
  }
  return out;
}

}  // namespace scandroft
