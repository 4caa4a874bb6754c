// Columns and caret cells far into long lines, where walks pass runs of plain
// ASCII at once and go on from marks: they must equal a count made unit by
// unit from the text, in every format, at End, Home, clicks and after edits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor_model/code_units.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TFixedMetrics;
using test::TTextRig;

constexpr int kTabSize = 8;

int WidthOf(WideChar ch) {
  switch (ch) {
    case u'W': return 13;
    case u'i': return 3;
    case u'~': return 11;
    case 0x4E2D: return 16;
    default: return TFixedMetrics::kDefaultWidth;
  }
}

void Metrics(TFixedMetrics& metrics) {
  for (WideChar ch : {u'W', u'i', u'~', WideChar(0x4E2D)}) metrics.SetCharWidth(ch, WidthOf(ch));
}

// Long runs of plain ASCII (which a mark may follow) between tabs, marks,
// wide characters and pairs; only what format holds.
WideString RandomLine(std::mt19937& random, TVXDataFormat format, std::size_t units) {
  const bool unicode = format != dfWin1252;
  const WideStringView specials[] = {u"\t", u"\u0301", u"\u00E9", u"\u4E2D", u"\U0001F600",
                                     u"\u0301\u0308"};
  const std::size_t specialCount = unicode ? std::size(specials) : 3;
  WideString line;
  while (line.size() < units) {
    const std::size_t run = random() % 3 == 0 ? random() % 6000 : random() % 40;
    for (std::size_t i = 0; i < run; ++i) {
      const int pick = static_cast<int>(random() % 40);
      line += pick < 4 ? u' ' : pick < 6 ? u'W' : pick < 8 ? u'i' : pick == 8 ? u'~'
                                                                     : WideChar(u'a' + pick % 26);
    }
    WideStringView special = specials[random() % specialCount];
    // Win-1252 has no combining acute: a tab there instead.
    if (!unicode && special == u"\u0301") special = u"\t";
    line += special;
  }
  return line;
}

std::int64_t Encoded(WideStringView text, TVXDataFormat format) {
  if (format == dfUTF16LE) return static_cast<std::int64_t>(text.size()) * 2;
  if (format == dfWin1252) return static_cast<std::int64_t>(text.size());
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const WideChar ch = text[i];
    if (IsHighSurrogate(ch) && i + 1 < text.size()) {
      bytes += 4;
      ++i;
    } else {
      bytes += ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
    }
  }
  return bytes;
}

// The column and pixel x behind each unit boundary that is a caret stop,
// counted unit by unit; byte offsets in the format.
struct TStop {
  std::int64_t Offset;
  std::int32_t Column;
  std::int64_t X;
};

std::vector<TStop> Stops(WideStringView line, TVXDataFormat format) {
  std::vector<TStop> stops{{0, 0, 0}};
  std::int32_t column = 0;
  std::int64_t x = 0;
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const WideChar ch = line[i];
    if (ch == u'\t') {
      const std::int32_t next = (column / kTabSize + 1) * kTabSize;
      x += (next - column) * TFixedMetrics::kDefaultWidth;
      column = next;
    } else if (!IsMarkAt(line, i)) {
      ++column;
      x += IsHighSurrogate(ch) ? WidthOf(0xFFFD) : WidthOf(ch);
    }
    offset += Encoded(line.substr(i, IsHighSurrogate(ch) ? 2 : 1), format);
    if (IsHighSurrogate(ch)) ++i;
    const bool markFollows = i + 1 < line.size() && IsMarkAt(line, i + 1);
    if (!markFollows) stops.push_back({offset, column, x});
  }
  return stops;
}

// The caret's column and its cell's left edge from the line's start.
void ExpectStop(TTextRig& rig, const TStop& stop) {
  SCOPED_TRACE("offset " + std::to_string(stop.Offset));
  const TTextCaretPos pos = rig.At(stop.Offset);
  ASSERT_EQ(pos.Offset, stop.Offset);
  EXPECT_EQ(pos.Column, stop.Column);
  const int left = rig.Model->CaretPosToPoint(pos).Left;
  EXPECT_EQ(left - rig.Model->CaretPosToPoint(rig.At(0)).Left, stop.X);
}

void ExpectLine(TTextRig& rig, WideStringView line, TVXDataFormat format, std::mt19937& random) {
  const std::vector<TStop> stops = Stops(line, format);
  rig.Model->ClampOffset(0);
  rig.Run("CaretEnd");
  EXPECT_EQ(rig.Model->Caret().Offset, stops.back().Offset);
  EXPECT_EQ(rig.Model->Caret().Column, stops.back().Column);
  ExpectStop(rig, stops.back());
  rig.Run("CaretHome");
  EXPECT_EQ(rig.Model->Caret().Offset, 0);
  // Far ones first, so the near ones find marks beyond them; then a walk
  // by column to each (Down from the line above would take it).
  std::vector<TStop> asked{stops[stops.size() * 3 / 4], stops[stops.size() / 2]};
  for (int i = 0; i < 12; ++i) asked.push_back(stops[random() % stops.size()]);
  for (const TStop& stop : asked) {
    ExpectStop(rig, stop);
    rig.Run("CaretHome");
    TTextCaretPos pos = rig.At(0);
    rig.Model->SetCaretColumn(pos, stop.Column, false, true, false);
    EXPECT_EQ(pos.Offset, stop.Offset) << "column " << stop.Column;
  }
}

TEST(TextLongLineTest, ColumnsAndCellsFarIntoALineEqualACountUnitByUnit) {
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfWin1252}) {
    SCOPED_TRACE(DataFormatNames[format]);
    std::mt19937 random(5);
    WideString line = RandomLine(random, format, 300000);
    TTextRig rig(Metrics);
    rig.Load(line, format);
    ExpectLine(rig, line, format, random);

    // Typing at the end, then in the middle, then deleting there.
    rig.Run("CaretEnd");
    rig.Run("InsertString S=tail Wi");
    line += u"tail Wi";
    ExpectLine(rig, line, format, random);
    const std::size_t middle = line.size() / 2;
    std::size_t at = middle;
    while (at > 0 && (IsMarkAt(line, at) || IsLowSurrogate(line[at]))) --at;
    const std::int64_t offset = Encoded(WideStringView(line).substr(0, at), format);
    rig.Data->InsertTextAt(offset, u"\tW");
    line.insert(at, u"\tW");
    ExpectLine(rig, line, format, random);
    rig.Data->DeleteRange(offset, offset + Encoded(u"\tW", format));
    line.erase(at, 2);
    ExpectLine(rig, line, format, random);
  }
}

// A mark after the last letter of a long plain run stays with that letter:
// the caret never stops between them and the letter keeps its column.
TEST(TextLongLineTest, AMarkAfterALongPlainRunStaysWithItsLetter) {
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    WideString line(100000, u'a');
    line += u"e\u0301\u0308x";
    TTextRig rig(Metrics);
    rig.Load(line, format);
    std::mt19937 random(1);
    ExpectLine(rig, line, format, random);
    const std::int64_t e = Encoded(WideStringView(line).substr(0, 100000), format);
    TTextCaretPos pos = rig.At(0);
    rig.Model->SetCaretColumn(pos, 100001, false, true, false);
    EXPECT_EQ(pos.Offset, Encoded(WideStringView(line).substr(0, 100003), format));
    EXPECT_EQ(rig.At(e).Column, 100000);
  }
}

}  // namespace
}  // namespace scandroft
