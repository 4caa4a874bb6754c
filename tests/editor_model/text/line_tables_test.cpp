/*
 * Checks the tables of line and paragraph starts that the editor text builds, and what is read off
 * them, such as offset lookups, margin digits and page starts. Most cases load a string through a
 * TTextRig and compare the model's tables, written as start/kind pairs, with records listed by
 * hand or recounted from the text. A table opens with a record at 0 and closes with one at the
 * data's size, so it holds one record more than there are lines.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor_model/text/line_break_scan.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::NaiveParagraphs;
using test::RecordsText;
using test::TableText;
using test::UnitBytes;
using test::TTextRig;

// The dominant kind is the most frequent of CR LF, LF and CR. On a tie CR LF wins over the others
// and LF wins over CR: three LF against three CR LF gives CR LF, while three against two gives LF.
TEST(LineTableTest, ParagraphRecordsAndDominantKind) {
  struct Case {
    const char* name;
    std::u16string text;
    // Records in code units of the text.
    std::vector<std::pair<int, int>> records;
    TVXLineBreakKind kind;  // lbkNone: stays as it was (CR LF)
    bool uniform;
  } cases[] = {
      {"CR LF", u"a\r\nb", {{0, 0}, {3, 1}, {4, 0}}, lbkCRLF, true},
      {"CR CR LF", u"a\r\r\nb", {{0, 0}, {2, 3}, {4, 1}, {5, 0}}, lbkCRLF, false},
      {"LF CR", u"a\n\rb", {{0, 0}, {2, 2}, {3, 3}, {4, 0}}, lbkLF, false},
      {"trailing CR", u"ab\r", {{0, 0}, {3, 3}, {3, 0}}, lbkCR, true},
      {"letter and LF", u"a\n", {{0, 0}, {2, 2}, {2, 0}}, lbkLF, true},
      {"FF only", u"a\fb\f", {{0, 0}, {2, 4}, {4, 4}, {4, 0}}, lbkNone, true},
      {"empty", u"", {{0, 0}, {0, 0}}, lbkNone, true},
      {"VT is no break", u"a\vb", {{0, 0}, {3, 0}}, lbkNone, true},
      {"three LF, three CR LF", u"\n\n\n\r\n\r\n\r\n",
       {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {5, 1}, {7, 1}, {9, 1}, {9, 0}}, lbkCRLF, false},
      {"three LF, two CR LF", u"\n\n\n\r\n\r\n",
       {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {5, 1}, {7, 1}, {7, 0}}, lbkLF, false},
  };
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfWin1252}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::string(DataFormatNames[format]));
      TTextRig rig;
      rig.Load(c.text, format);
      std::vector<TVXLineRec> expected;
      for (auto [unit, kind] : c.records) {
        std::int64_t bytes = 0;
        // Starts are listed in UTF-16 units but stored in bytes, so the units before each start
        // are summed at the format's size: unit 3 of the CR LF case is byte 3 in UTF-8 and byte 6
        // in UTF-16.
        for (int i = 0; i < unit; ++i) bytes += UnitBytes(c.text[i], format);
        expected.push_back({bytes, static_cast<TVXLineBreakKind>(kind)});
      }
      EXPECT_EQ(TableText(rig.Model->Paragraphs()), RecordsText(expected));
      EXPECT_EQ(TableText(rig.Model->Lines()), RecordsText(expected));
      EXPECT_EQ(rig.Model->LineBreakKind(), c.kind == lbkNone ? lbkCRLF : c.kind);
      EXPECT_EQ(rig.Model->UniformLineBreaks(), c.uniform);
      EXPECT_EQ(rig.Model->LineCount(), static_cast<int>(expected.size()) - 1);
    }
  }
}

TEST(LineTableTest, UnicodeBreaksEndParagraphsButNeverDecideTheKind) {
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfUTF16BE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    TTextRig rig;
    rig.Load(u"a\u2028b\u0085c\u2029\r", format);
    std::int64_t wide = format == dfUTF8 ? 3 : 2;
    std::int64_t nel = 2;
    std::int64_t a = format == dfUTF8 ? 1 : 2;
    // In UTF-8 this gives 4, 7, 11 and 12; in UTF-16 it gives 4, 8, 12 and 14. The step to p4 adds
    // a letter's width because the carriage return is just as wide.
    std::int64_t p1 = a + wide, p2 = p1 + a + nel, p3 = p2 + a + wide, p4 = p3 + a;
    EXPECT_EQ(TableText(rig.Model->Paragraphs()),
              "0/0 " + std::to_string(p1) + "/6 " + std::to_string(p2) + "/5 " +
                  std::to_string(p3) + "/7 " + std::to_string(p4) + "/3 " + std::to_string(p4) +
                  "/0");
    // The single CR decides, though three Unicode breaks outnumber it.
    EXPECT_EQ(rig.Model->LineBreakKind(), lbkCR);
  }
}

// Random text of letters, spaces, every break and some wide characters.
std::u16string RandomText(std::mt19937& random, int length, bool ascii) {
  static const std::u16string kPieces[] = {u"a", u"b", u" ", u"\r", u"\n", u"\r\n", u"\f",
                                           u"\v", u"\u0085", u"\u2028", u"\u2029", u"\u00e9",
                                           u"\u20ac", u"\U0001F600", u"\t"};
  std::u16string text;
  // The first eight pieces are the ASCII ones used for Windows-1252. A CR piece followed by an LF
  // piece becomes one CR LF break, so breaks must be counted on the finished text.
  std::uniform_int_distribution<int> pick(0, ascii ? 7 : 14);
  while (static_cast<int>(text.size()) < length) text += kPieces[pick(random)];
  return text;
}

TEST(LineTableTest, TablesEqualARecountOfTheDecodedText) {
  std::mt19937 random(31);
  for (int round = 0; round < 60; ++round) {
    for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfWin1252}) {
      std::u16string text = RandomText(random, 1 + round * 7, format == dfWin1252);
      SCOPED_TRACE(std::string(DataFormatNames[format]) + " round " + std::to_string(round));
      TTextRig rig;
      rig.Load(text, format);
      TVXBreakCounts counts;
      std::string expected = RecordsText(NaiveParagraphs(text, format, counts));
      EXPECT_EQ(TableText(rig.Model->Paragraphs()), expected);
      EXPECT_EQ(TableText(rig.Model->Lines()), expected);
      TVXLineBreakKind kind = lbkCRLF;
      bool uniform = true;
      DominantLineBreak(counts, kind, uniform);
      EXPECT_EQ(rig.Model->LineBreakKind(), kind);
      EXPECT_EQ(rig.Model->UniformLineBreaks(), uniform);

      // Wrapped, the hard records stay and the soft ones lie inside their
      // paragraph's text.
      rig.Model->SetWordWrap(5, 0);
      const TVXLineTable& lines = rig.Model->Lines();
      std::vector<TVXLineRec> hard;
      std::int32_t paragraph = 0;
      for (std::int32_t i = 0; i < lines.Count(); ++i) {
        // A record without a break is a soft wrap, except the first and the closing one, which
        // carry no break kind either and so are tested by position. Each hard record after the
        // first moves on to the next paragraph.
        if (i == 0 || i == lines.Count() - 1 || lines[i].BreakBefore != lbkNone) {
          hard.push_back(lines[i]);
          if (i > 0) ++paragraph;
          continue;
        }
        EXPECT_GT(lines[i].Start, lines[i - 1].Start);
        EXPECT_LT(lines[i].Start, rig.Model->ParagraphTextEnd(paragraph));
      }
      EXPECT_EQ(RecordsText(hard), expected);
    }
  }
}

// The byte search and the character-by-character reading give the same
// records on any bytes, malformed ones and block boundaries included.
TEST(LineTableTest, ByteSearchAgreesWithDecoding) {
  std::mt19937 random(7);
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, at which a plain C string would end. One piece is written
  // as two literals because the A would otherwise be read as a further digit of the hex escape
  // before it.
  const std::string kNoise[] = {
      "\r"s,         "\n"s,         "\r\n"s,        "\f"s,     "\xC2\x85"s,     "\xE2\x80\xA8"s,
      "\xE2\x80\xA9"s, "\xC2"s,       "\xE2\x80"s,     "\x85"s,   "\xF0\x9F\x98\x80"s, "x"s,
      "\x0D\x00"s,   "\x0A\x00"s,   "\x00\x0D"s,     "\x25"s,   "\x15"s,         "\x00"s,
      "\xC0\x8A"s,   "\xE0\x80\x8D"s, "\xF2\x80\xA8" "A"s, "\x81\x0A"s,
      // Two-byte letters, one whose second byte alone would be NEL, and
      // lone lead bytes.
      "\xC3\xA9"s, "\xC3\x85"s, "\xDF\xBF"s, "\xC3"s, "\xDF"s, "abcdefgh\xC3\xBC"s,
      // Plain runs longer than a vector of bytes.
      "The quick brown fox jumps "s, "over the lazy dog, thirty-two b"s};
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfUTF16BE, dfUTF32LE, dfWin1252, dfBytes,
                               dfEBCDIC037, dfWin932}) {
    // The two largest sizes pass one and two 64 KiB block seams.
    for (int size : {1, 2, 3, 7, 100, 70000, 140000}) {
      std::string bytes;
      std::uniform_int_distribution<int> pick(0, std::size(kNoise) - 1);
      while (static_cast<int>(bytes.size()) < size) bytes += kNoise[pick(random)];
      // Cutting to size can split a character or a CR LF pair at the end, and leaves the wider
      // formats with an incomplete last unit.
      bytes.resize(size);
      SCOPED_TRACE(std::string(DataFormatNames[format]) + " " + std::to_string(size));
      auto data = TVXEditorDataBuffered::CreateFromBytes(bytes, format);
      TVXLineBreakScanner fast(*data, 0, data->Size);
      TVXLineBreakScanner slow(*data, 0, data->Size);
      slow.ForceDecoding();
      TVXLineRec a, b;
      int count = 0;
      for (;;) {
        bool moreFast = fast.Next(a);
        bool moreSlow = slow.Next(b);
        // Stops at the first difference, since the two scanners would be out of step from then on.
        ASSERT_EQ(moreFast, moreSlow) << "record " << count;
        if (!moreFast) break;
        ASSERT_EQ(a, b) << "record " << count << ": " << a.Start << "/" << int(a.BreakBefore)
                        << " against " << b.Start << "/" << int(b.BreakBefore);
        ++count;
      }
      EXPECT_EQ(fast.Counts().CrLf, slow.Counts().CrLf);
      EXPECT_EQ(fast.Counts().Lf, slow.Counts().Lf);
      EXPECT_EQ(fast.Counts().Cr, slow.Counts().Cr);
    }
  }
}

TEST(LineTableTest, LookupsAtLineStartsAndPastTheEnd) {
  TTextRig rig;
  rig.Load(u"ab\ncd\n\nef", dfWin1252);  // paragraphs at 0, 3, 6, 7; size 9
  struct Case {
    std::int64_t offset;
    int line, endingAt;
  } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 1, 1}, {6, 2, 1},
               {7, 3, 2}, {9, 3, 3}, {50, 3, 3}, {-4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(rig.Model->LineFromOffset(c.offset), c.line);
    EXPECT_EQ(rig.Model->ParagraphFromOffset(c.offset), c.line);
    EXPECT_EQ(rig.Model->ParagraphEndingAt(c.offset), c.endingAt);
  }
  EXPECT_EQ(rig.Model->MoveVisibleLine(1, 2, -1), 3);
  EXPECT_EQ(rig.Model->MoveVisibleLine(1, 5, -1), 3);  // clamped to the last line
  EXPECT_EQ(rig.Model->MoveVisibleLine(1, 5, 2), 2);   // or to the limit given
  EXPECT_EQ(rig.Model->MoveVisibleLine(1, -5, -1), 0);
  EXPECT_EQ(rig.Model->LineCount(), 4);
}

TEST(LineTableTest, EmptyDataIsOneEmptyLine) {
  TTextRig rig;
  rig.Load(u"");
  EXPECT_EQ(TableText(rig.Model->Paragraphs()), "0/0 0/0");
  EXPECT_EQ(rig.Model->LineCount(), 1);
  EXPECT_EQ(rig.Model->LineFromOffset(5), 0);
  EXPECT_EQ(rig.Model->MoveVisibleLine(0, 3, -1), 0);
}

// The margin holds max(4, digits of the line records plus the offset).
TEST(LineTableTest, MarginDigitsFollowTheLineCount) {
  // Records are breaks plus two: 9,997 breaks give 9,999 and four digits, one more gives 10,000
  // and five. With an offset of 1 the fifth digit comes one break earlier, at 9,997.
  struct Case {
    int breaks, offset, digits;
  } cases[] = {{9997, 0, 4}, {9998, 0, 5}, {99997, 0, 5}, {99998, 0, 6},
               {9996, 1, 4}, {9997, 1, 5}, {99997, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.breaks) + " breaks, offset " + std::to_string(c.offset));
    TTextRig rig;
    rig.Model->NumberLinesOffset = c.offset;
    rig.Model->SetNumberLines(numLines);
    rig.Load(std::u16string(c.breaks, u'\n'), dfWin1252);
    rig.Model->WrapWidthChanged();
    ASSERT_EQ(rig.Model->LineRecCount(), c.breaks + 2);
    EXPECT_EQ(rig.Model->MarginDigits(), c.digits);
    // Digits 8 wide: the digits, half a digit and one average character.
    EXPECT_EQ(rig.Model->MarginWidth(), c.digits * 8 + 4 + 8);
  }
  TTextRig rig;
  rig.Model->SetNumberLines(numLines);
  rig.Model->SetNumberLines(numNone);
  EXPECT_EQ(rig.Model->MarginWidth(), 0);
  EXPECT_EQ(rig.Model->MarginDigits(), 0);
}

// Wrapped at the window's width without the background scan: the wrap gives
// more than 9,999 lines, the margin takes a fifth digit and narrows the
// text, so the text is wrapped again at the narrower width.
TEST(LineTableTest, AMarginThatGrowsFromTheWrapWrapsAgain) {
  std::u16string text;
  for (int i = 0; i < 7000; ++i) {
    for (int w = 0; w < 12; ++w) text += std::u16string(std::size_t(1 + (i + w * 7) % 9), u'a') + u' ';
    text += u'\n';
  }
  TTextRig rig;
  rig.Model->BackgroundScanThreshold = std::int64_t(1) << 40;  // scan at once
  rig.Model->SetNumberLines(numLines);
  rig.Model->SetWordWrap(-1, 0);
  rig.Load(text, dfUTF8);
  rig.Model->WrapWidthChanged();
  // The 7,000 breaks alone make 7,002 records, which four digits hold; only soft lines can take
  // the count past 10,000.
  ASSERT_GT(rig.Model->LineRecCount(), 10000);
  EXPECT_EQ(rig.Model->MarginDigits(), 5);
  const std::string first = TableText(rig.Model->Lines());
  rig.Model->SetWordWrap(0, 0);
  rig.Model->SetWordWrap(-1, 0);  // a wrap that starts with the margin as it is
  EXPECT_EQ(rig.Model->MarginDigits(), 5);
  // Compared as a bool so that a failure prints the message and not two tables of over ten
  // thousand records.
  EXPECT_EQ(TableText(rig.Model->Lines()) == first, true) << "the first wrap kept the text as wide as before the margin grew";
}

TEST(LineTableTest, PagesBreakAtFormFeeds) {
  TTextRig rig;  // ten lines per page
  std::u16string text;
  for (int i = 0; i < 25; ++i) text += i == 3 ? u"x\f" : u"x\n";
  rig.Load(text, dfWin1252);  // 26 lines; line 4 follows the form feed
  std::vector<int> pages;
  rig.Model->RebuildLines(pages, nullptr, false);
  EXPECT_EQ(pages, (std::vector<int>{0, 4, 14, 24, 26}));
  rig.Model->RebuildLines(pages, nullptr, true);
  EXPECT_EQ(pages, (std::vector<int>{0, 4, 14, 24, 26}));
  TTextSelectionRange range;
  range.Start = rig.At(12);  // line 6
  range.End = rig.At(33);    // inside line 16
  rig.Model->RebuildLines(pages, &range, false);
  EXPECT_EQ(pages, (std::vector<int>{6, 16, 17}));
  rig.Load(u"");
  rig.Model->RebuildLines(pages, nullptr, false);
  EXPECT_EQ(pages, (std::vector<int>{0}));
}

TEST(LineTableTest, SpellingWordsSkipNumbers) {
  TTextRig rig;
  rig.Load(u"  don't 4th, x2 go!", dfWin1252);
  std::int64_t pos = 0, end = 0;
  bool skipped = false;
  std::vector<std::string> words;
  for (;;) {
    // pos and end go in as the place to search from and come back as the next word; a negative pos
    // means none is left.
    rig.Model->NextSpellCheckWord(pos, end, skipped);
    if (pos < 0) break;
    words.push_back(std::to_string(pos) + "-" + std::to_string(end) + (skipped ? "s" : ""));
    // Cleared before the next call so that the mark speaks of that call alone: 4th and x2 lie
    // between the two words, hence the s on the second.
    skipped = false;
    pos = end;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"2-7", "16-18s"}));
}

TEST(LineTableTest, SettersThatChangeNothing) {
  TTextRig rig;
  rig.Load(u"a\tb");
  // Takes away what loading painted, so the empty result below belongs to the setters alone.
  rig.TakePaint();
  rig.Model->SetTabSize(0);
  rig.Model->SetTabSize(-3);
  EXPECT_EQ(rig.Model->TabSize(), 8);
  rig.Model->SetWordWrap(0, 0);
  EXPECT_EQ(rig.TakePaint(), "");
  rig.Model->SetTabSize(4);
  EXPECT_EQ(rig.Model->TabSize(), 4);
  EXPECT_NE(rig.TakePaint(), "");  // columns changed: repainted
}

TEST(LineTableTest, CloneSharesTheDataWithoutListening) {
  TTextRig rig;
  rig.Model->SetWordWrap(3, 0);
  rig.Model->SetTabSize(4);
  rig.Model->SetNumberLines(numParas);
  rig.Load(u"abc def\nghi", dfUTF8);
  // The host and view are declared before the clones that are given the view's address, so they
  // are destroyed after them.
  test::TTestViewHost printerHost;
  TVXEditorBaseView printer(printerHost);
  printer.PageRect = {0, 0, 200, 100};
  auto clone = rig.Model->Clone(&printer);
  auto& text = dynamic_cast<TVXEditorText&>(*clone);
  EXPECT_EQ(text.Data(), rig.Data.get());
  // The data has a single listener, and it must stay the original model; a clone registering
  // itself would displace it.
  EXPECT_EQ(rig.Data->Listener, rig.Model.get());
  EXPECT_EQ(TableText(text.Paragraphs()), TableText(rig.Model->Paragraphs()));
  EXPECT_EQ(TableText(text.Lines()), TableText(rig.Model->Lines()));
  EXPECT_EQ(text.TabSize(), 4);
  EXPECT_EQ(text.NumberLines(), numParas);
  EXPECT_EQ(text.MarginDigits(), 4);
  auto settings = rig.Model->CloneSettings(&printer);
  auto& bare = dynamic_cast<TVXEditorText&>(*settings);
  EXPECT_EQ(bare.Data(), nullptr);
  EXPECT_EQ(bare.WordWrap(), 3);
}

}  // namespace
}  // namespace scandroft
