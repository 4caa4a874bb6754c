// Paragraphs that fit a display line are taken as one line without the
// break search: the line tables so built, by a whole wrap, by the
// background scan and after random edits and their undo, equal those of a
// wrap that measures every paragraph.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor_model/text/text_edit_undo.h"
#include "editor_model/undo.h"
#include "platform/dispatcher.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TableText;
using test::TFixedMetrics;
using test::TTextRig;
using test::UnitBytes;

// Wide and narrow ASCII, so the widest plain character sets the bound;
// letters beyond ASCII wider still, so a paragraph of them taken by that
// bound would be too long.
void Metrics(TFixedMetrics& metrics) {
  metrics.SetCharWidth(u'W', 13).SetCharWidth(u'i', 3).SetCharWidth(u'~', 11);
  // Too wide for a narrow line on its own.
  metrics.SetCharWidth(u'@', 100);
  metrics.SetCharWidth(0x00E9, 30).SetCharWidth(0x00FC, 30).SetCharWidth(0x4E2D, 40);
  metrics.SetCharWidth(0x0301, 0);
  // Shown spaces and tabs: their marks' widths, not the blanks'.
  metrics.SetCharWidth(0x00B7, 12).SetCharWidth(0x00BB, 40);
}

// A fixed-pitch font: ASCII all one width, letters beyond it wider, and a
// combining mark the font gives an advance (the wrap takes marks as none).
void FixedPitchMetrics(TFixedMetrics& metrics) {
  metrics.SetCharWidth(0x00E9, 30).SetCharWidth(0x00FC, 30).SetCharWidth(0x4E2D, 16);
  metrics.SetCharWidth(0x0301, 8);
  metrics.SetCharWidth(0x00B7, 12).SetCharWidth(0x00BB, 40);
}

// Paragraphs around every wrap width the cases use: short and long plain
// ones, and ones with tabs, hyphens, leading spaces, runs of spaces,
// letters beyond ASCII and marks (what the format holds).
WideString RandomText(std::mt19937& random, TVXDataFormat format, std::size_t units) {
  const bool unicode = format != dfWin1252;
  WideString text;
  while (text.size() < units) {
    const std::size_t length = random() % 4 == 0 ? random() % 200 : random() % 50;
    if (random() % 5 == 0) text.append(random() % 6, u' ');
    const int flavour = static_cast<int>(random() % 6);
    for (std::size_t i = 0; i < length; ++i) {
      const int pick = static_cast<int>(random() % 40);
      WideChar ch = pick < 6 ? u' ' : pick == 6 ? u'W' : pick == 7 ? u'i' : pick == 8 ? u'~'
                    : pick == 9 ? u'-' : WideChar(u'a' + pick % 26);
      if (flavour == 1 && pick % 5 == 0) ch = u'\t';
      if (flavour == 2 && pick % 3 == 0) ch = u'\u00E9';
      if (flavour == 3 && pick % 3 == 0) ch = unicode ? u'\u4E2D' : u'\u00FC';
      text += ch;
      if (flavour == 4 && unicode && pick % 4 == 0) text += u'\u0301';
    }
    text += random() % 3 == 0 ? u"\r\n" : u"\n";
  }
  return text;
}

struct TWrapCase {
  std::int32_t Wrap;    // columns, or -1: the view's width
  std::int32_t Indent;  // -1: as the paragraph's own
  int PageWidth;
  bool Background;
  std::int32_t FirstNumber = 0;  // 0: no line numbers
  bool ShowSpaces = false;
  std::int32_t TabSize = 8;
  std::vector<std::int32_t> Leaders = {};
  bool FixedPitch = false;
};

TTextRig::TSetUp MetricsOf(const TWrapCase& c) {
  return c.FixedPitch ? FixedPitchMetrics : Metrics;
}

// The text as the data holds it now.
WideString TextOf(TTextRig& rig) {
  WideString text;
  rig.Data->GetRangeText(text, 0, rig.Data->Size);
  return text;
}

void Finish(TTextRig& rig) {
  rig.Model->LineCount();  // waits for the scan's end
  while (MainThreadDispatcher().CheckSynchronize(0)) {
  }
}

void Configure(TTextRig& rig, const TWrapCase& c) {
  rig.Model->SetShowSpaces(c.ShowSpaces);
  rig.Model->SetTabSize(c.TabSize);
  rig.Model->SetColumnLeaders(c.Leaders);
  if (c.FirstNumber) {
    rig.Model->NumberLinesOffset = c.FirstNumber;
    rig.Model->SetNumberLines(numLines);
  }
  rig.Model->SetWordWrap(c.Wrap, c.Indent);
}

// The rig's tables against a wrap of the same text measuring every paragraph.
void ExpectMeasuredWrap(TTextRig& rig, const TWrapCase& c, TVXDataFormat format) {
  Finish(rig);
  TTextRig measured(MetricsOf(c), {0, 0, c.PageWidth, 160});
  measured.Model->FPlainWrapShortcut = false;
  Configure(measured, c);
  measured.Load(TextOf(rig), format);
  EXPECT_EQ(rig.Model->MarginDigits(), measured.Model->MarginDigits());
  ASSERT_TRUE(rig.Model->TablesComplete());
  ASSERT_EQ(rig.Model->LineRecCount(), measured.Model->LineRecCount());
  EXPECT_EQ(TableText(rig.Model->Lines()), TableText(measured.Model->Lines()));
  for (std::int32_t line = 0; line < measured.Model->LineRecCount() - 1; ++line)
    ASSERT_EQ(rig.Model->LineIndent(line), measured.Model->LineIndent(line)) << "line " << line;
}

std::int64_t OffsetOf(WideStringView text, std::size_t unit, TVXDataFormat format) {
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < unit; ++i) offset += UnitBytes(text[i], format);
  return offset;
}

TEST(PlainWrapTest, TablesEqualAWrapMeasuringEveryParagraph) {
  const TWrapCase cases[] = {
      {10, 0, 400, false}, {33, -1, 400, false}, {60, 3, 400, true},
      {-1, 0, 400, false}, {-1, -1, 250, true},  {-1, 0, 130, true},
      // Numbers whose margin grows with the wrapped lines, not yet with
      // the paragraphs.
      {-1, 0, 300, false, 9500}, {-1, -1, 200, true, 9100},
      // Spaces and tabs as wide as their marks.
      {-1, 0, 300, true, 0, true},
      // Other tab sizes.
      {33, -1, 400, false, 0, false, 3}, {-1, -1, 250, true, 0, true, 4},
      // A fixed-pitch font.
      {-1, 0, 400, false, 0, false, 8, {}, true}, {-1, -1, 250, true, 0, false, 8, {}, true},
      {-1, 0, 130, true, 0, false, 8, {}, true}, {-1, -1, 300, false, 9500, false, 8, {}, true},
  };
  for (TVXDataFormat format : {dfUTF8, dfWin1252, dfUTF16LE, dfUTF16BE}) {
    for (const TWrapCase& c : cases) {
      SCOPED_TRACE(std::string(DataFormatNames[format]) + ", wrap " + std::to_string(c.Wrap) +
                   ", indent " + std::to_string(c.Indent) + ", page " +
                   std::to_string(c.PageWidth) + (c.Background ? ", scanned" : "") +
                   (c.ShowSpaces ? ", spaces shown" : "") + (c.FixedPitch ? ", fixed pitch" : ""));
      std::mt19937 random(static_cast<unsigned>(c.PageWidth * 7 + c.Wrap + format));
      TTextRig rig(MetricsOf(c), {0, 0, c.PageWidth, 160});
      TUndoBase undo;
      rig.Model->Undo = &undo;
      Configure(rig, c);
      if (c.Background) rig.Model->BackgroundScanThreshold = 4096;
      rig.Load(RandomText(random, format, 20000), format);
      ExpectMeasuredWrap(rig, c, format);
      for (int edit = 0; edit < 6 && !::testing::Test::HasFailure(); ++edit) {
        const WideString text = TextOf(rig);
        std::size_t from = random() % text.size();
        if (edit % 3 == 0) {
          // Lines typed in, or pasted.
          const WideString piece = RandomText(random, format, random() % 2 ? 30 : 3000);
          rig.Model->BeginUndoBatch(std::make_unique<TVXEditorUndoTyping>(*rig.Model));
          rig.Data->InsertTextAt(OffsetOf(text, from, format), piece);
          rig.Model->EndUndoBatch();
        } else {
          // A large deletion (the whole text once), checked, then undone.
          if (edit == 4) from = 0;
          const std::size_t to = edit == 4 ? text.size() : from + (text.size() - from) / 2;
          rig.Model->SelectOffsets(false, OffsetOf(text, from, format), OffsetOf(text, to, format));
          rig.Run("DeleteSelection");
          if (rig.Data->Size > 0) ExpectMeasuredWrap(rig, c, format);
          undo.Undo();
        }
        ExpectMeasuredWrap(rig, c, format);
      }
      rig.Model->Undo = nullptr;
    }
  }
}

// Paragraphs at the edge of one line: exactly full, one over, a mark or a
// tab after a full row, pairs, controls and wide spaces. Repeated, so most
// are read from lent bytes and the last ones through the data.
TEST(PlainWrapTest, ParagraphsAtTheWrapWidthBreakAsMeasured) {
  const WideString paragraphs[] = {
      u"abcdefghij\u0301",
      u"          \u0301x",
      u"abcdefghi \u0301",
      u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
      u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
      u"ab\tcd",
      u"\t\tx",
      u"abcdefg\tx",
      u"\t\u0301",
      u"\U0001F600abcdefgh",
      u"\U0001F600abcdefghi",
      u"\u4E2Dabc\u00FC\u0301 \u4E2D",
      u"\x01abc\x7F",
      u"abc\u3000def\u3000gh",
      u"a b c d e f g h i j k l",
      u"\u00E9 \u00E9 \u00E9 \u00E9 \u00E9",
      u"a\tb\tc",
      // Tab runs ending at, one short of and across the wrap width, and
      // tab indents before words.
      u"\t\t\t\t\t\t\t\t\t\t\t\t",
      u"abc\t\tdefg",
      u"abcdefgh\t",
      u"abcdefghi\t",
      u"\t\tabcdefgh ij",
      u" \t \tab\tc\u00E9\td",
      u"\u00E9\u00E9\t\u00E9\u00E9\u00E9\t",
      u"\t\u00E9\u0301\tx",
      u"WWWWWWWW",
      u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
      // Characters wider than the line at a line's start, with marks after
      // them and without.
      u"    xy@\u0301z @ab",
      u"@\u0301@\u0301@\u0301",
      u"ab cd ef gh @@ @\u0301\u0301 ij",
      // Runs of spaces across the line's end after a word that is not the
      // line's first.
      u"ab cdefgh  jk lm",
      u"ab cdefghi   jk",
      u"a bcdefghijk    lm no",
  };
  WideString text;
  for (int copy = 0; copy < 4; ++copy)
    for (const WideString& paragraph : paragraphs) text += paragraph + u"\n";
  std::vector<TWrapCase> cases;
  for (std::int32_t wrap : {8, 9, 10, 11})
    for (std::int32_t indent : {0, -1}) cases.push_back({wrap, indent, 400, false});
  for (int page = 96; page <= 144; page += 3)
    for (bool shown : {false, true}) cases.push_back({-1, 0, page, false, 0, shown});
  for (int page = 80; page <= 104; page += 3)
    for (std::int32_t indent : {0, -1})
      cases.push_back({-1, indent, page, false, 0, false, 8, {}, true});
  // Other tab sizes, and stops set by column leaders.
  for (std::int32_t wrap : {9, 10})
    for (std::int32_t tabSize : {3, 4}) cases.push_back({wrap, -1, 400, false, 0, false, tabSize});
  cases.push_back({10, -1, 400, false, 0, false, 4, {3, 9}});
  for (int page : {99, 120, 141})
    for (bool shown : {false, true}) {
      cases.push_back({-1, -1, page, false, 0, shown, 3});
      cases.push_back({-1, -1, page, false, 0, shown, 4, {5, 13}});
    }
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfUTF16BE}) {
    for (const TWrapCase& c : cases) {
      SCOPED_TRACE(std::string(DataFormatNames[format]) + ", wrap " + std::to_string(c.Wrap) +
                   ", indent " + std::to_string(c.Indent) + ", page " +
                   std::to_string(c.PageWidth) + (c.ShowSpaces ? ", spaces shown" : "") +
                   ", tab " + std::to_string(c.TabSize) +
                   (c.Leaders.empty() ? "" : ", leaders") + (c.FixedPitch ? ", fixed pitch" : ""));
      TTextRig rig(MetricsOf(c), {0, 0, c.PageWidth, 160});
      Configure(rig, c);
      rig.Load(text, format);
      ExpectMeasuredWrap(rig, c, format);
    }
  }
}

// Paragraphs read in place across the data's block seams: runs of plain
// text and tabs that the bound takes, ones a letter beyond ASCII makes two
// lines, and long ones of many lines, at every phase of a 64 KiB seam.
TEST(PlainWrapTest, RunsOfOneLineParagraphsAcrossBlockSeamsBreakAsMeasured) {
  std::mt19937 random(11);
  WideString text;
  while (text.size() < 3 * 65536 + 5000) {
    const int kind = static_cast<int>(random() % 5);
    // Short paragraphs, and long ones of many lines astride a seam.
    const std::size_t length = kind == 4 ? 100 + random() % 300 : 1 + random() % 9;
    for (std::size_t i = 0; i < length; ++i) {
      if (kind == 4)
        text += random() % 6 == 0 ? u' ' : WideChar(u'a' + random() % 26);
      else
        text += i % 4 == 1 ? u'\t' : WideChar(u'a' + i);
    }
    if (kind == 3) text += u"\u00E9\u00E9\u00E9";
    text += u"\n";
  }
  for (const TWrapCase& c :
       {TWrapCase{-1, 0, 150, false}, TWrapCase{-1, -1, 150, true}, TWrapCase{12, 0, 400, false},
        TWrapCase{-1, 0, 200, false, 0, true}, TWrapCase{-1, 0, 150, false, 0, false, 8, {}, true},
        TWrapCase{-1, -1, 200, true, 0, false, 8, {}, true}}) {
    SCOPED_TRACE("wrap " + std::to_string(c.Wrap) + ", page " + std::to_string(c.PageWidth) +
                 (c.FixedPitch ? ", fixed pitch" : ""));
    TTextRig rig(MetricsOf(c), {0, 0, c.PageWidth, 160});
    Configure(rig, c);
    if (c.Background) rig.Model->BackgroundScanThreshold = 4096;
    rig.Load(text, dfUTF8);
    ExpectMeasuredWrap(rig, c, dfUTF8);
  }
}

// Paragraphs of hundreds of characters, read in stretches: letters beyond
// ASCII astride a stretch's end, tabs and marks after it, at wrap widths
// just below, at and above their length.
TEST(PlainWrapTest, LongParagraphsBreakAsMeasured) {
  const WideString a255(255, u'a'), a256(256, u'a');
  const WideString paragraphs[] = {
      a255 + u"\u00E9" + WideString(10, u'b'),
      a256 + u"\u00E9",
      WideString(200, u'\u00E9'),
      WideString(300, u'a'),
      a255 + u"\t" + WideString(20, u'c'),
      a256 + u"\u0301" + WideString(30, u'd'),
      WideString(150, u'\u00E9') + u" " + WideString(120, u'e'),
  };
  WideString text;
  for (int copy = 0; copy < 3; ++copy)
    for (const WideString& paragraph : paragraphs) text += paragraph + u"\n";
  for (std::int32_t wrap : {255, 256, 257, 266, 280, 300, 301})
    for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
      SCOPED_TRACE(std::string(DataFormatNames[format]) + ", wrap " + std::to_string(wrap));
      const TWrapCase c{wrap, 0, 400, false};
      TTextRig rig(MetricsOf(c), {0, 0, c.PageWidth, 160});
      Configure(rig, c);
      rig.Load(text, format);
      ExpectMeasuredWrap(rig, c, format);
    }
}

}  // namespace
}  // namespace scandroft
