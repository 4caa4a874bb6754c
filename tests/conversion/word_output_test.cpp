// The Word reader's RTF and HTML output, its events and its macro listing,
// over documents built from the format's layout.
#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "conversion/readers/document_output.h"
#include "conversion/readers/vba_project.h"
#include "conversion/readers/word_document.h"
#include "platform/datetime.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

std::string Lines(const TMSWordDocument& doc) { return LinesText(doc); }

// A fresh TDocumentOutput serves each call, so no open run or tag leaks from one expectation into
// the next. The writer gets the output and the string it appends to, and the result comes back as
// UTF-8 so that it compares with narrow literals.
std::string Out(TTextFormating kind, const std::function<void(TDocumentOutput&, WideString&)>& write) {
  TDocumentOutput output(kind);
  WideString out;
  write(output, out);
  return WideToUtf8(out);
}

// Characters and breaks in each kind: RTF and HTML stay ASCII, whatever
// the text holds.
TEST(DocumentOutput, CharactersAndBreaks) {
  // One text with the characters that RTF escapes, those that HTML escapes, a tab, two characters
  // within 16 bits, and one that UTF-16 holds as a surrogate pair.
  const WideString text = u"a\\{}<&>\"\t\u00E9\u20AC\U0001F600";
  EXPECT_EQ(Out(tfText, [&](auto& o, auto& s) { o.Put(text, s); }), WideToUtf8(text));
  EXPECT_EQ(Out(tfRTF, [&](auto& o, auto& s) { o.Put(text, s); }),
            "a\\\\\\{\\}<&>\"\\tab \\u233?\\u8364?\\u-10179?\\u-8704?");
  // HTML joins the surrogate pair into one code point, 0x1F600 = 128512, because a reference to
  // half a pair is not valid. Backslash, braces and the tab mean nothing to HTML and pass
  // unchanged.
  EXPECT_EQ(Out(tfHTML, [&](auto& o, auto& s) { o.Put(text, s); }),
            "a\\{}&lt;&amp;&gt;&quot;\t&#233;&#8364;&#128512;");
  // Each kind sets a different break apart: plain text the cell, with a tab; RTF the page, with
  // \page; HTML the paragraph, with an empty p element. The remaining breaks of a kind share one
  // form.
  const struct {
    TDocumentOutput::TBreak Break;
    const char* Text;
    const char* Rtf;
    const char* Html;
  } breaks[] = {
      {TDocumentOutput::brLine, "\r\n", "\r\n\\par ", "<br>\r\n"},
      {TDocumentOutput::brParagraph, "\r\n", "\r\n\\par ", "<p></p>\r\n"},
      {TDocumentOutput::brCell, "\t", "\r\n\\par ", "<br>\r\n"},
      {TDocumentOutput::brPage, "\r\n", "\r\n\\page ", "<br>\r\n"},
  };
  for (const auto& b : breaks) {
    EXPECT_EQ(Out(tfText, [&](auto& o, auto& s) { o.Break(b.Break, s); }), b.Text);
    EXPECT_EQ(Out(tfRTF, [&](auto& o, auto& s) { o.Break(b.Break, s); }), b.Rtf);
    EXPECT_EQ(Out(tfHTML, [&](auto& o, auto& s) { o.Break(b.Break, s); }), b.Html);
  }
}

TEST(DocumentOutput, HeadersAndFooters) {
  TOutputProperties properties;
  properties.Title = u"Q&A {1} <\u00E9>";
  properties.Operator = u"Ada";
  // The hour and minute have one digit on purpose: RTF takes plain numbers (hr9, min5), while the
  // HTML date pads them (09:05).
  properties.Created = EncodeDateTime(2024, 3, 1, 9, 5, 0, 0);
  const std::string rtf = WideToUtf8(TDocumentOutput(tfRTF).Header(properties));
  // rfind with position 0 can match at the start alone, so this tests a prefix. It stops before
  // the code page number, which the test leaves open, as it does for the HTML charset below.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg", 0), 0u) << rtf;
  // The parts are searched one by one, so their order is not fixed here. The last part ends with
  // two braces: one closes the title, the other the info group.
  for (const char* part :
       {"\\uc1{\\*\\generator Brenholt Word Document Parser;}", "{\\info{\\operator Ada}",
        "{\\*\\company Brenholt Software}", "{\\creatim\\yr2024\\mo3\\dy1\\hr9\\min5}",
        "{\\title Q&A \\{1\\} <\\u233?>}}\r\n"})
    EXPECT_NE(rtf.find(part), std::string::npos) << part << " in " << rtf;
  const std::string html = WideToUtf8(TDocumentOutput(tfHTML).Header(properties));
  for (const char* part :
       {"<html>\r\n<head>\r\n", "charset=windows-", "<meta name=\"GENERATOR\" content=\"Brenholt Word Document Parser\">",
        "<meta name=\"author\" content=\"Ada\">", "<meta name=\"created\" content=\"2024-03-01T09:05\">",
        "<title>Q&amp;A {1} &lt;&#233;&gt;</title>", "</head>\r\n<body>\r\n"})
    EXPECT_NE(html.find(part), std::string::npos) << part << " in " << html;
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\r\n<html>", 0), 0u) << html;
  // Nothing that is not known: no operator, no creation time.
  const std::string bare = WideToUtf8(TDocumentOutput(tfRTF).Header({}));
  // An unset property must drop its whole group or tag, not write an empty one.
  EXPECT_EQ(bare.find("operator"), std::string::npos);
  EXPECT_EQ(bare.find("creatim"), std::string::npos);
  const std::string bareHtml = WideToUtf8(TDocumentOutput(tfHTML).Header({}));
  EXPECT_EQ(bareHtml.find("author"), std::string::npos);
  EXPECT_EQ(bareHtml.find("created"), std::string::npos);
  EXPECT_EQ(TDocumentOutput(tfText).Header(properties), u"");
  // This brace closes the group that the RTF header opens with {\rtf1, so header and footer must
  // be written as a pair.
  EXPECT_EQ(TDocumentOutput(tfRTF).Footer(), u"\r\n}");
  EXPECT_EQ(TDocumentOutput(tfHTML).Footer(), u"\r\n</body>\r\n</html>");
  EXPECT_EQ(TDocumentOutput(tfText).Footer(), u"");
}

// Formatting changes say what changed (RTF) or close and reopen the
// nested tags (HTML); plain text has none.
TEST(DocumentOutput, FormattingRuns) {
  // The same calls run for each kind, so the three expected strings differ by the kind's way of
  // writing a change and nothing else.
  auto runs = [](TTextFormating kind) {
    return Out(kind, [](TDocumentOutput& o, WideString& s) {
      TCharFormat bold;
      bold.Bold = true;
      TCharFormat big = bold;
      big.Italic = big.Underline = true;
      big.HalfPoints = 36;
      // Built from the defaults, so moving to it turns bold, italic and underline off and takes
      // the size back: RTF shows \fs24, the 12-point default in half points.
      TCharFormat sub;
      sub.Position = 2;
      sub.Strike = true;
      o.SetFormat(bold, s);
      o.Put(u'a', s);
      o.SetFormat(big, s);
      o.Put(u'b', s);
      o.SetFormat(big, s);  // no change
      o.SetFormat(sub, s);
      o.Put(u'c', s);
      // Ends the open run, so that d comes out plain. RTF repeats no \fs here, since the size is
      // already the default.
      o.CloseFormat(s);
      o.Put(u'd', s);
    });
  };
  EXPECT_EQ(runs(tfText), "abcd");
  EXPECT_EQ(runs(tfRTF), "\\b a\\i \\ul \\fs36 b\\b0 \\i0 \\ulnone \\strike \\sub \\fs24 c"
                         "\\strike0 \\nosupersub d");
  EXPECT_EQ(runs(tfHTML), "<b>a</b><font size=\"5\"><b><i><u>b</u></i></b></font><s><sub>c</sub></s>d");
}

TEST(DocumentOutput, HtmlFontSizesAndFieldKinds) {
  // The function takes whole points, while TCharFormat counts half points: the 36 half points of
  // the test above are 18 here and give size 5. The pairs sit at the edges of the steps, such as
  // 35 for size 6 and 36 for size 7. An empty string means no size is named.
  const std::pair<int, const char16_t*> sizes[] = {{5, u""},  {6, u"1"},  {7, u"1"},  {8, u"2"},
                                                   {10, u""}, {13, u""},  {14, u"4"}, {18, u"5"},
                                                   {24, u"6"}, {35, u"6"}, {36, u"7"}, {96, u"7"}};
  for (const auto& [points, size] : sizes) EXPECT_EQ(HtmlFontSize(points), size) << points;
  // The field's keyword decides, with leading blanks skipped and case ignored (toc, time). PAGE
  // and PAGEREF share a kind, and SEQ counts as a text box through its TEXT_BOX argument. An
  // unknown or empty code falls back to tkField.
  const std::pair<const char16_t*, TMSWTextKind> fields[] = {
      {u" HYPERLINK \"http://x\" ", tkHyperlink}, {u"PAGE", tkPageRef},
      {u"PAGEREF _Toc1 \\h", tkPageRef},           {u"toc \\o \"1-3\"", tkToc},
      {u"SEQ TEXT_BOX \\* ARABIC", tkTextBox},     {u"time \\@ \"HH:mm\"", tkTime},
      {u"\\@ x", tkDateFormat},                    {u"DATEINAME", tkFileName},
      {u"MERGEFIELD x", tkField},                  {u"", tkField}};
  for (const auto& [code, kind] : fields) EXPECT_EQ(FieldKind(code), kind) << WideToUtf8(code);
}

// The same document in the three kinds: header line, text, footer line;
// fields give their results; breaks, cells and escapes in each kind's form.
TEST(WordOutput, ThreeKindsOfOneDocument) {
  // The literals are split after \x07 because a hex escape takes every hex digit that follows:
  // \x07B would be one character. The lone cell mark after A separates cells, and the two after B
  // end the row.
  const std::string bytes = BuildWord97(
      {{u"One {\\} & <two>\r\x13 HYPERLINK \"http://x\" \x14site\x15\vA\x07"
        u"B\x07\x07"
        u"end\x0C\u00E9\r"}});
  // The row end is written as a paragraph break and the lone cell mark as a cell break. Plain text
  // shows them as a line end and a tab, HTML as an empty p and a br, and RTF makes both \par.
  const struct {
    TTextFormating Kind;
    const char* Body;
  } cases[] = {
      {tfText, "One {\\} & <two>\r\nsite\r\nA\tB\r\nend\r\n\u00E9\r\n"},
      {tfRTF,
       "One \\{\\\\\\} & <two>\r\n\\par site\r\n\\par A\r\n\\par B\r\n\\par end\r\n\\page "
       "\\u233?\r\n\\par "},
      {tfHTML,
       "One {\\} &amp; &lt;two&gt;<p></p>\r\nsite<br>\r\nA<br>\r\nB<p></p>\r\nend<br>\r\n"
       "&#233;<p></p>\r\n"},
  };
  for (const auto& c : cases) {
    TMSWordDocument doc;
    // Set before the load, because the load writes the lines in the kind chosen at that time.
    doc.TextFormating = c.Kind;
    doc.LoadFromBuffer(bytes);
    ASSERT_EQ(doc.Lines().Count(), 3) << c.Kind;
    EXPECT_EQ(WideToUtf8(doc.Lines().Get(1)), c.Body) << c.Kind;
    TDocumentOutput output(c.Kind);
    // The header equals one made from empty properties, so this document must supply no title,
    // operator or creation time.
    EXPECT_EQ(doc.Lines().Get(0), output.Header({})) << c.Kind;
    EXPECT_EQ(doc.Lines().Get(2), output.Footer()) << c.Kind;
  }
}

// Execute events frame a load; text events see the header, each field's
// result with its kind, and the footer, and may change what is written.
TEST(WordOutput, Events) {
  TMSWordDocument doc;
  doc.TextFormating = tfHTML;
  std::vector<std::string> seen;
  // The line count shows when the event comes: 0 before anything is written, 3 once header, text
  // and footer are in place.
  doc.OnBeforeExecute = [&](TMSWBaseDocument& d) {
    seen.push_back("before execute " + std::to_string(d.Lines().Count()));
  };
  doc.OnAfterExecute = [&](TMSWBaseDocument& d) {
    seen.push_back("after execute " + std::to_string(d.Lines().Count()));
  };
  doc.OnBeforeText = [&](TMSWBaseDocument&, TMSWTextKind kind, WideString& text) {
    seen.push_back("before " + std::to_string(kind));
    // The field's result is already escaped when the handler sees it, and what the handler returns
    // is written as it stands. The anchor's own angle brackets therefore survive.
    if (kind == tkHyperlink) text = u"<a href=\"http://x\">" + text + u"</a>";
  };
  doc.OnAfterText = [&](TMSWBaseDocument&, TMSWTextKind kind, const WideString& text) {
    seen.push_back("after " + std::to_string(kind) + " " + std::to_string(text.size()));
  };
  // The second field has no \x14 separator and so no result, yet it still raises both events, with
  // a text of size 0.
  doc.LoadFromBuffer(BuildWord97({{u"go \x13 HYPERLINK \"http://x\" \x14si<te\x15 \x13PAGE\x15.\r"}}));
  const std::string header = WideToUtf8(doc.Lines().Get(0));
  // The numbers are TMSWTextKind values: 1 header, 2 footer, 9 hyperlink, 12 page field.
  // Reordering that enum breaks these strings. The size after the hyperlink is that of the changed
  // text, and the ordinary body text raises no event.
  const std::vector<std::string> expected = {
      "before execute 0",
      "before 1",
      "after 1 " + std::to_string(header.size()),
      "before 9",
      "after 9 " + std::to_string(std::string("<a href=\"http://x\">si&lt;te</a>").size()),
      "before 12",
      "after 12 0",
      "before 2",
      "after 2 " + std::to_string(doc.Lines().Get(2).size()),
      "after execute 3",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(WideToUtf8(doc.Lines().Get(1)), "go <a href=\"http://x\">si&lt;te</a> .<p></p>\r\n");

  // A load that fails raises no after-execute.
  seen.clear();
  // The object still held three lines from the load before. The count of 0 shows that they are
  // cleared before the event, even when the load then fails.
  EXPECT_THROW(doc.LoadFromBuffer(BuildCompoundFile({{u"Other", "x"}}).Image), EConvertDocument);
  EXPECT_EQ(seen, std::vector<std::string>{"before execute 0"});
}

// Lengths are passed to std::string because a plain literal would end at its first zero byte. In
// the first case offset 1 points at the byte just written, so the copy repeats the single literal:
// 1 + 14 = 15 letters.
TEST(WordOutput, DecompressingMacroStreams) {
  // A literal, then a copy token: offset 1, length 14.
  EXPECT_EQ(DecompressVBA(std::string("\x01\x03\xB0\x02\x61\x0B\x00", 7)), std::string(15, 'a'));
  // Stored chunks, more than one.
  const std::string long_(5000, 'x');
  EXPECT_EQ(DecompressVBA(StoredVBA("abc" + long_)), "abc" + long_);
  // The signature byte alone is a valid stream without chunks. An empty string, the first damaged
  // case below, lacks even that and throws.
  EXPECT_EQ(DecompressVBA(std::string("\x01", 1)), "");
  const std::string damaged[] = {
      std::string(),
      std::string("\x02\x03\xB0", 3),              // no signature
      std::string("\x01\x03\x70\x02\x61", 5),      // a chunk without its own signature
      std::string("\x01\x03\xB0\x01\x0B\x00", 6),  // a copy before anything to copy
      std::string("\x01\x03\xB0\x02\x61\x0B", 6),  // a copy token cut short
  };
  for (const std::string& bytes : damaged)
    EXPECT_THROW(DecompressVBA(bytes), EConvertDocument) << bytes.size();
}

// With the listing on, each module's name and lines follow the header,
// in each output kind; off, nothing of the macros is read.
TEST(WordOutput, MacroListing) {
  TWordOptions options;
  // The three modules differ on purpose: Empty must leave no heading in the listing, and Second
  // lacks a final line break, which the listing adds before the body text.
  options.ExtraStreams = BuildVBAProject({{"NewMacros", "Attribute VB_Name = \"NewMacros\"\r\nSub Hello()\r\n"
                                                     "  MsgBox \"<Hi>\"\r\nEnd Sub\r\n"},
                                       {"Empty", ""},
                                       {"Second", "Sub Two()\r\nEnd Sub"}});
  const std::string bytes = BuildWord97({{u"Body text\r"}}, options);
  TMSWordDocument doc;
  doc.LoadFromBuffer(bytes);
  EXPECT_EQ(Lines(doc), "Body text\r\n");
  doc.ListMacros = true;
  std::vector<TMSWTextKind> kinds;
  doc.OnBeforeText = [&](TMSWBaseDocument&, TMSWTextKind kind, WideString&) { kinds.push_back(kind); };
  doc.LoadFromBuffer(bytes);
  EXPECT_EQ(Lines(doc),
            "  Macro(s) from NewMacros\r\nAttribute VB_Name = \"NewMacros\"\r\nSub Hello()\r\n"
            "  MsgBox \"<Hi>\"\r\nEnd Sub\r\n  Macro(s) from Second\r\nSub Two()\r\nEnd Sub\r\n"
            "Body text\r\n");
  // All modules together raise one tkMacros event, between header and footer, not one for each
  // module.
  EXPECT_EQ(kinds, (std::vector<TMSWTextKind>{tkHeader, tkMacros, tkFooter}));
  doc.TextFormating = tfHTML;
  doc.LoadFromBuffer(bytes);
  // Macro source is escaped like body text, and each of its lines ends with br.
  EXPECT_NE(Lines(doc).find("  MsgBox &quot;&lt;Hi&gt;&quot;<br>\r\nEnd Sub<br>\r\n"), std::string::npos)
      << Lines(doc);

  // A damaged project costs the listing, not the text.
  options.ExtraStreams = BuildVBAProject({{"M", "Sub M()\r\n"}});
  // The third byte takes the same value as in the damaged chunk of the decompression test, so
  // unpacking dir fails. The error's message then stands where the listing would, and the load
  // goes on.
  for (auto& [name, data] : options.ExtraStreams)
    if (name == u"Macros/VBA/dir") data[2] = '\x70';
  doc.TextFormating = tfText;
  doc.LoadFromBuffer(BuildWord97({{u"Kept\r"}}, options));
  EXPECT_EQ(Lines(doc), "  The macros of the document are damaged: a chunk has a wrong signature.\r\nKept\r\n");
}

}  // namespace
}  // namespace scandroft::test
