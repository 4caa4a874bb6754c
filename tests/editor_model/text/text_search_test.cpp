/*
 * Exercises the text model's search, from placing a search to replacing what it finds. Find turns
 * the caret or the selection into a start and a limit cursor, and the data is searched between
 * those two; FindNext and FindPrevious give the window of the following pass, and their InRange
 * forms step through the rows of a column range. The model keeps the origin of the series in
 * SearchStart, so a wrapped pass can stop there. Replacing runs between BeginReplaceAll and
 * EndReplaceAll, and the tests compare its text, paragraph table and undo steps with a simple
 * reference. The last tests drive the InstantSearch command, also over text larger than one stored
 * block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/unicode/encoding.h"
#include "tests/editor_model/support/test_editor_text.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TTextRig;

// Start and Limit are filled only in expected values, since the model returns those two in
// cursors. A backward window has Start above Limit, and First and Last are swapped with them.
struct TWindow {
  std::int64_t Start = 0, Limit = 0, First = 0, Last = 0;
  bool CanWrap = false;
};

// selFrom -1 means no selection. A selFrom greater than selTo is a selection drawn backwards, with
// the caret at its lower end.
struct TFindCase {
  std::int64_t caret;
  std::int64_t selFrom = -1, selTo = -1;  // a selection from .. to (the caret at to)
  bool backward = false;
  bool skip = false;
  TWindow expected;
};

// The first pass over the whole text of 100 single-byte characters.
TEST(TextSearchTest, FindStartsFromTheCaretOrTheSelection) {
  // With 10..20 selected, skip starts beyond the selection (20 forward, 10 backward), while
  // without skip the search starts at its other end and can find the selected text itself. The
  // last four rows repeat the four before them with the selection drawn the other way and expect
  // the same windows. CanWrap is false only where the first pass already covers all 100
  // characters.
  const TFindCase cases[] = {
      {0, -1, -1, false, false, {0, 100, 0, 100, false}},
      {100, -1, -1, true, false, {100, 0, 100, 0, false}},
      {40, -1, -1, true, false, {40, 0, 100, 0, true}},
      {40, -1, -1, false, false, {40, 100, 0, 100, true}},
      {20, 10, 20, false, true, {20, 100, 0, 100, true}},
      {20, 10, 20, false, false, {10, 100, 0, 100, true}},
      {20, 10, 20, true, true, {10, 0, 100, 0, true}},
      {20, 10, 20, true, false, {20, 0, 100, 0, true}},
      {10, 20, 10, false, true, {20, 100, 0, 100, true}},
      {10, 20, 10, false, false, {10, 100, 0, 100, true}},
      {10, 20, 10, true, true, {10, 0, 100, 0, true}},
      {10, 20, 10, true, false, {20, 0, 100, 0, true}},
  };
  for (const TFindCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.caret) + (c.backward ? " back" : " forward") +
                 (c.skip ? " skip" : ""));
    TTextRig rig;
    rig.Load(WideString(100, u'x'), dfWin1252);
    if (c.selFrom >= 0) rig.Model->SelectOffsets(false, c.selFrom, c.selTo);
    // In the rows with a selection the caret equals selTo, where SelectOffsets has already put it,
    // so this call matters for the rows without one.
    rig.Model->ClampOffset(c.caret);
    TVXDataCursor start, limit;
    TWindow w;
    // This goes in as the wish to search in a range and comes back telling whether one is
    // searched. The selection rows pass false, so that the selection only sets the starting point.
    bool inRange = true;  // nothing selected nor a range: the whole text
    if (c.selFrom >= 0) inRange = false;
    rig.Model->Find(c.backward, c.skip, start, limit, w.First, w.Last, w.CanWrap, inRange);
    EXPECT_FALSE(inRange);
    EXPECT_EQ(start.Position, c.expected.Start);
    EXPECT_EQ(limit.Position, c.expected.Limit);
    EXPECT_EQ(w.First, c.expected.First);
    EXPECT_EQ(w.Last, c.expected.Last);
    EXPECT_EQ(w.CanWrap, c.expected.CanWrap);
    // The origin has to be recorded by the first pass, because a wrapped pass takes its limit from
    // it.
    EXPECT_EQ(rig.Model->SearchStart, c.expected.Start);
    EXPECT_FALSE(rig.Model->SearchWrapped);
  }
}

// The first pass covers 50..100, so the wrapped one needs only 0..50 going forward. Going backward
// the wrapped pass runs from 100 down to the same origin, 50.
TEST(TextSearchTest, TheWrappedPassEndsWhereTheSeriesBegan) {
  TTextRig rig;
  rig.Load(WideString(100, u'x'), dfWin1252);
  rig.Model->ClampOffset(50);
  TVXDataCursor start, limit;
  TWindow w;
  bool inRange = false;
  rig.Model->Find(false, false, start, limit, w.First, w.Last, w.CanWrap, inRange);
  rig.Model->FindNext(start, limit, w.First, w.Last, true, inRange);
  EXPECT_EQ(start.Position, 0);
  EXPECT_EQ(limit.Position, 50);
  EXPECT_TRUE(rig.Model->SearchWrapped);
  rig.Model->FindPrevious(start, limit, w.First, w.Last, true, inRange);
  EXPECT_EQ(start.Position, 100);
  EXPECT_EQ(limit.Position, 50);
  // Without Wrapped a new series over the whole text.
  rig.Model->FindNext(start, limit, w.First, w.Last, false, inRange);
  EXPECT_EQ(start.Position, 0);
  EXPECT_EQ(limit.Position, 100);
  // A new series also resets the origin. If 50 stayed behind, a later wrapped pass would stop at
  // the place where the old series began.
  EXPECT_EQ(rig.Model->SearchStart, 0);
  EXPECT_FALSE(rig.Model->SearchWrapped);
}

TEST(TextSearchTest, ARangeSearchTakesTheSelectionOutsideTheRange) {
  TTextRig rig;
  rig.Load(WideString(100, u'x'), dfWin1252);
  rig.Model->SelectOffsets(false, 10, 20);
  // The range is first 10..20. The later selection 60..70 lies outside it, so Find has to replace
  // the range instead of searching the old one.
  rig.Model->SelectionToSearchRange();
  rig.Model->SelectOffsets(false, 60, 70);  // the caret at 70
  TVXDataCursor start, limit;
  TWindow w;
  bool inRange = true;
  rig.Model->Find(false, false, start, limit, w.First, w.Last, w.CanWrap, inRange);
  EXPECT_TRUE(inRange);
  EXPECT_EQ(rig.Model->SearchRange().Start.Offset, 60);
  EXPECT_EQ(rig.Model->SearchRange().End.Offset, 70);
  EXPECT_EQ(start.Position, 60);  // the selection is the range: its near end
  EXPECT_EQ(limit.Position, 70);
  // The window starts at the near end and covers the whole range, which leaves nothing for a
  // wrapped pass.
  EXPECT_FALSE(w.CanWrap);
  // Over a stream range there is no next line.
  EXPECT_FALSE(rig.Model->FindNextInRange(start, limit, 60, w.First, w.Last));
  EXPECT_FALSE(rig.Model->FindPreviousInRange(start, limit, 70, w.First, w.Last));
  rig.Model->ClearSearchRange();
  // With no range set the answer is false as well, so a caller's loop ends in the same way.
  EXPECT_FALSE(rig.Model->FindNextInRange(start, limit, 0, w.First, w.Last));
}

// The column search range from (line a, column ca) to (line b, column cb).
void SetBlock(TTextRig& rig, std::int32_t lineA, std::int32_t colA, std::int32_t lineB,
              std::int32_t colB) {
  TTextSelectionRange range;
  range.Rectangular = true;
  // Each corner begins as the caret at its line's start and is then moved to its column. The line
  // may be shorter than the column, as with column 2 on an empty line, and colA may exceed colB
  // for a block drawn from right to left.
  range.Start = rig.At(rig.Model->LineStart(lineA));
  rig.Model->SetCaretColumn(range.Start, colA, true, true, false);
  range.End = rig.At(rig.Model->LineStart(lineB));
  rig.Model->SetCaretColumn(range.End, colB, true, true, false);
  rig.Model->SetSearchRange(range);
}

// The texts of every window of a series over the block, in search order.
std::vector<std::string> BlockWindows(TTextRig& rig, bool backward) {
  std::vector<std::string> texts;
  TVXDataCursor start, limit;
  std::int64_t first, last;
  bool inRange = true;
  // The false for the wrapped argument opens a new series, so the first window is the top row's
  // piece going forward and the bottom row's going backward.
  if (backward)
    rig.Model->FindPrevious(start, limit, first, last, false, inRange);
  else
    rig.Model->FindNext(start, limit, first, last, false, inRange);
  EXPECT_TRUE(inRange);
  // A negative start or an empty window ends the series. The guard stops after 100 windows, so a
  // series that never ends fails the comparison instead of hanging the test.
  for (int guard = 0; start.Position >= 0 && start.Position != limit.Position && guard < 100;
       ++guard) {
    WideString text;
    rig.Data->GetRangeText(text, start.Position, limit.Position);
    texts.push_back(WideToUtf8(text));
    // The last value returned for one window is handed to the next call, which is how the series
    // gets from row to row.
    bool more = backward ? rig.Model->FindPreviousInRange(start, limit, last, first, last)
                         : rig.Model->FindNextInRange(start, limit, last, first, last);
    if (!more) break;
  }
  return texts;
}

// Empty rows have no piece in the block and give no window. The search has to pass over them
// without running on into text outside the block, such as "xy" below the first one.
TEST(TextSearchTest, AColumnRangeNeverReachesBelowItsBlock) {
  for (TVXDataFormat format : {dfUTF16LE, dfUTF8}) {
    TTextRig rig;
    rig.Load(u"ab\ncd\n\n\nxy\nzz", format);
    SetBlock(rig, 0, 0, 3, 2);  // empty lines at the bottom
    EXPECT_EQ(BlockWindows(rig, false), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(BlockWindows(rig, true), (std::vector<std::string>{"cd", "ab"}));
    SetBlock(rig, 2, 0, 4, 1);  // empty lines at the top
    EXPECT_EQ(BlockWindows(rig, true), (std::vector<std::string>{"x"}));
  }
}

TEST(TextSearchTest, ABlockDrawnRightToLeftFindsItsOwnText) {
  for (TVXDataFormat format : {dfUTF16LE, dfUTF8}) {
    TTextRig rig;
    rig.Load(u"abcd\nef\tgh\nijkl", format);
    SetBlock(rig, 0, 3, 2, 1);
    // A tab across the right column belongs to the piece.
    EXPECT_EQ(BlockWindows(rig, false), (std::vector<std::string>{"bc", "f\t", "jk"}));
    EXPECT_EQ(BlockWindows(rig, true), (std::vector<std::string>{"jk", "f\t", "bc"}));
    // Find from a caret outside the block starts at its near end.
    rig.Model->ClampOffset(0);
    TVXDataCursor start, limit;
    std::int64_t first, last;
    bool canWrap, inRange = true;
    rig.Model->Find(false, false, start, limit, first, last, canWrap, inRange);
    WideString text;
    rig.Data->GetRangeText(text, start.Position, limit.Position);
    EXPECT_EQ(text, u"bc");
  }
}

// Every occurrence of needle replaced through ReplaceMatch by a series from
// the caret with the wrapped pass, as a search front end runs it.
void ReplaceAllFromCaret(TTextRig& rig, WideStringView needle, WideStringView replacement,
                         bool backward) {
  // The caller sets the caret, which becomes the origin of the series. The first pass runs from
  // there to one end of the text and the second from the other end back to the caret.
  TVXEditorText& model = *rig.Model;
  TVXEditorData& data = *rig.Data;
  auto copy = [&] {
    // Each match gets a newly made buffer. A null buffer stands for an empty replacement, which
    // makes ReplaceMatch only delete.
    return replacement.empty() ? nullptr
                               : TVXEditorDataBuffered::CreateFromText(replacement, data.Format);
  };
  // The bracket joins all replacements into a single undo step, so it has to enclose both passes.
  model.BeginReplaceAll();
  TVXDataCursor start, limit;
  std::int64_t first, last;
  bool canWrap, inRange = false;
  model.Find(backward, false, start, limit, first, last, canWrap, inRange);
  for (int pass = 0; pass < 2; ++pass) {
    std::int64_t at = start.Position, end = limit.Position;
    std::int64_t found, cursorEnd;
    while (data.FindTextFrom(needle, found, at, end, cursorEnd)) {
      // ReplaceMatch takes these by reference and may widen them to whole characters, so they are
      // read again after the call. They can come in either order, hence min and max below.
      std::int64_t matchStart = found, matchEnd = cursorEnd;
      const std::int64_t size = data.Size;
      model.ReplaceMatch(matchStart, matchEnd, copy());
      const std::int64_t delta = data.Size - size;
      const std::int64_t low = std::min(matchStart, matchEnd);
      // Backward, the text still to be searched lies below the match and keeps its offsets, so end
      // stays. Forward, everything behind the match moves: with 2 bytes at 10 replaced by 3, delta
      // is 1, at becomes 13 and an end of 100 becomes 101. Going on behind the replacement keeps
      // "ab" replaced by "ab" from being found again.
      if (backward) {
        at = low;
      } else {
        at = std::max(matchStart, matchEnd) + delta;
        end += delta;
      }
    }
    // Without canWrap the first pass has seen the whole text, and a second one would replace
    // matches inside the replacements. After a backward first pass the text before the caret may
    // have changed length, so the wrapped limit is right only if the model moved its origin along.
    if (pass == 1 || !canWrap) break;
    if (backward)
      model.FindPrevious(start, limit, first, last, true, inRange);
    else
      model.FindNext(start, limit, first, last, true, inRange);
  }
  model.EndReplaceAll();
}

WideString PlainReplace(WideString text, WideStringView needle, WideStringView replacement) {
  // The search resumes behind the inserted text, so a replacement containing the needle is not
  // replaced again. The needle must not be empty, or the loop would match without end.
  for (std::size_t at = text.find(needle); at != WideString::npos;
       at = text.find(needle, at + replacement.size()))
    text.replace(at, needle.size(), replacement);
  return text;
}

TEST(TextSearchTest, ReplaceAllEqualsAPlainReplace) {
  const WideString alphabet[] = {u"a", u"b", u"c", u" ", u"\r\n", u"\n", u"\t", u"\U0001F600"};
  const WideString needles[] = {u"ab", u"b\r\na", u"\U0001F600b", u"c"};
  const WideString replacements[] = {u"XYZ", u"", u"\n", u"\U0001F601", u"ab"};
  // The fixed seed makes a failing round repeatable. The values are used directly with %, without
  // a library distribution, so the rounds are the same with every standard library.
  std::mt19937 random(33);
  for (int round = 0; round < 60; ++round) {
    WideString text;
    const int pieces = 1 + random() % 120;
    for (int i = 0; i < pieces; ++i) text += alphabet[random() % std::size(alphabet)];
    // A caret on a character boundary, never inside CR LF or a pair.
    std::size_t caret = random() % (text.size() + 1);
    // The mask 0xFC00 picks out the second half of a surrogate pair, 0xDC00 to 0xDFFF. The caret
    // moves back one unit, in front of the pair or the CR.
    while (caret > 0 && caret < text.size() &&
           ((text[caret - 1] == u'\r' && text[caret] == u'\n') || (text[caret] & 0xFC00) == 0xDC00))
      --caret;
    const WideString& needle = needles[random() % std::size(needles)];
    const WideString& replacement = replacements[random() % std::size(replacements)];
    const bool backward = random() % 2;
    const TVXDataFormat format = random() % 2 ? dfUTF8 : dfUTF16LE;
    SCOPED_TRACE("round " + std::to_string(round) + (backward ? " backward" : " forward"));
    // Declared before the rig so that it is destroyed after it, also when a round leaves early
    // through continue.
    TUndoBase undo;
    TTextRig rig;
    rig.Model->Undo = &undo;
    // The bar marks the caret for SetState. The alphabet has no bar, so the marker cannot be
    // confused with the text.
    rig.SetState(text.substr(0, caret) + u"|" + text.substr(caret), format);
    // Each pass replaces within its side of the caret.
    const WideString expected = PlainReplace(text.substr(0, caret), needle, replacement) +
                                PlainReplace(text.substr(caret), needle, replacement);
    ReplaceAllFromCaret(rig, needle, replacement, backward);
    WideString result;
    rig.Data->GetAllText(result);
    ASSERT_EQ(WideToUtf8(result), WideToUtf8(expected));
    AnsiString bytes;
    rig.Data->GetAllBytes(format, bytes);
    // A fresh load of the same bytes builds the paragraph table from nothing. The table updated
    // replacement by replacement has to equal it, even where a match removes a line break or a
    // replacement adds one.
    TTextRig fresh;
    fresh.LoadBytes(bytes, format);
    EXPECT_EQ(test::TableText(rig.Model->Paragraphs()),
              test::TableText(fresh.Model->Paragraphs()));
    // With no match, or with "ab" replaced by "ab", the text is unchanged and the undo checks do
    // not apply.
    if (result == text) continue;
    ASSERT_EQ(undo.UndoCount(), 1);
    EXPECT_EQ(undo.UndoList().back()->GetCaption(), "replace all");
    undo.Undo();
    rig.Data->GetAllText(result);
    EXPECT_EQ(result, text);
    undo.Redo();
    rig.Data->GetAllText(result);
    EXPECT_EQ(result, expected);
    rig.Model->Undo = nullptr;
  }
}

TEST(TextSearchTest, ReplacementsAtARangesEndsStayInside) {
  TTextRig rig;
  // The two XX lie at 4..6 and 8..10, so each touches one end of the range 4..10.
  rig.Load(u"0123XX45XX6789", dfWin1252);
  rig.Model->SelectOffsets(false, 4, 10);
  rig.Model->SelectionToSearchRange();
  rig.Model->ClampOffset(4);
  rig.Model->ClearSelection();
  rig.Model->BeginReplaceAll();
  EXPECT_FALSE(rig.Model->ReplaceAllWholeText);
  // The upper match goes first, because replacing the one at 4 would shift the one at 8. Each
  // replacement adds one character, so the end of the range moves from 10 to 12 while its start
  // stays at 4.
  for (std::int64_t at : {8, 4}) {
    std::int64_t from = at, to = at + 2;
    rig.Model->ReplaceMatch(from, to, TVXEditorDataBuffered::CreateFromText(u"YYY", dfWin1252));
  }
  EXPECT_EQ(rig.Model->SearchRange().Start.Offset, 4);
  EXPECT_EQ(rig.Model->SearchRange().End.Offset, 12);
  // The empty selection at the caret moved as one: still empty.
  EXPECT_FALSE(rig.Model->HasSelection());
  rig.Model->EndReplaceAll();
  // Afterwards an insertion at the upper end leaves it in place.
  rig.Model->ClampOffset(12);
  rig.Model->InsertString(u"!");
  EXPECT_EQ(rig.Model->SearchRange().End.Offset, 12);
  WideString text;
  rig.Data->GetAllText(text);
  EXPECT_EQ(text, u"0123YYY45YYY!6789");
}

TEST(TextSearchTest, ReplaceMatchAlignsDeletesAndInserts) {
  TUndoBase undo;
  TTextRig rig;
  rig.Model->Undo = &undo;
  rig.Load(u"0123456789", dfWin1252);
  auto two = [] { return TVXEditorDataBuffered::CreateFromText(u"ab", dfWin1252); };
  std::int64_t from = 5, to = 8;
  rig.Model->ReplaceMatch(from, to, two());
  WideString text;
  rig.Data->GetAllText(text);
  EXPECT_EQ(text, u"01234ab89");
  ASSERT_EQ(undo.UndoCount(), 1);
  EXPECT_EQ(undo.UndoList().back()->GetCaption(), "replace");
  // Equal ends replace nothing, so "ab" is only inserted and the text becomes "ab01234ab89". The
  // next call gives its ends in reverse and removes offsets 6 to 9, "4ab".
  from = to = 0;
  rig.Model->ReplaceMatch(from, to, two());  // only inserts
  from = 9, to = 6;
  rig.Model->ReplaceMatch(from, to, nullptr);  // backwards, only deletes
  rig.Data->GetAllText(text);
  EXPECT_EQ(text, u"ab012389");
  // Never between CR and LF.
  rig.Load(u"a\r\nb", dfWin1252);
  // Offset 2 lies between CR and LF. The empty match is widened to the whole break, and the caller
  // sees this because from and to come back as 1 and 3.
  from = 2, to = 2;
  rig.Model->ReplaceMatch(from, to, two());
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 3);
  rig.Model->Undo = nullptr;
}

TEST(TextSearchTest, ReplaceSelectionSelectsTheReplacement) {
  TTextRig rig;
  // The bar is the caret and the angle quotes enclose the selection. The caret starts at the left
  // end and is expected at the right end of the replacement, whichever way the old selection was
  // drawn.
  rig.SetState(u"one |\u00abtwo\u00bb three");
  rig.Model->ReplaceSelection(TVXEditorDataBuffered::CreateFromText(u"2", dfUTF16LE));
  EXPECT_EQ(rig.State(), "one \u00ab2|\u00bb three");
  rig.Model->ReplaceSelection(nullptr);
  EXPECT_EQ(rig.State(), "one | three");
}

TEST(TextSearchTest, InstantSearchFindsTheWordAtTheCaret) {
  struct TCase {
    const char* before;
    bool backward;
    const char* after;
  };
  // Letter case is ignored and a match may lie inside a longer word, as in "sWoRdy". With no word
  // at the caret, or no further match, the state stays as it was. A backward match leaves the
  // caret at its left end, so the next search goes on from there.
  const TCase cases[] = {
      {"a | b a", false, "a | b a"},
      {"wo|rd x WORD y", false, "word x \u00abWORD|\u00bb y"},
      {"wo|rd x sWoRdy", false, "word x s\u00abWoRd|\u00bby"},
      {"Word x wo|rd", true, "|\u00abWord\u00bb x word"},
      {"word |", false, "word |"},
      {"word x wo|rd", false, "word x wo|rd"},  // no wrap
      {"ab\u00abc\ncd|\u00bb ab cd", false, "abc\ncd ab \u00abcd|\u00bb"},  // not the lines
      {"x \u00abab|\u00bb abab", false, "x ab \u00abab|\u00bbab"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.before);
    TTextRig rig;
    rig.SetState(Utf8ToWide(c.before));
    rig.Run(c.backward ? "InstantSearch Backward=1" : "InstantSearch");
    EXPECT_EQ(rig.State(), c.after);
  }
}


// About 300 KB of text with "äpfel" in mixed case 156 times, three of them
// across the 64 KiB seams of the stored blocks (one inside "ä" where that
// takes two bytes) and one ending right at the fourth seam; Starts and Ends
// hold each copy's byte offsets.
struct TSeamText {
  WideString Text;
  std::vector<std::int64_t> Starts, Ends;
};

TSeamText SeamText(TVXDataFormat format, bool crlf) {
  const std::int64_t unit = format == dfUTF16LE || format == dfUTF16BE ? 2 : 1;
  // Two bytes is right for UTF-8 only below U+0800, which covers the umlauts used here. Words with
  // higher characters would need a longer count, or all later offsets would be wrong.
  auto bytesOf = [&](WideChar c) -> std::int64_t { return format == dfUTF8 && c >= 0x80 ? 2 : unit; };
  auto bytesOfText = [&](WideStringView t) {
    std::int64_t n = 0;
    for (WideChar c : t) n += bytesOf(c);
    return n;
  };
  // The last two words are a copy without its first or its last letter. They must never match, so
  // they catch a search that accepts a partial hit.
  const WideString words[] = {u"Birnen", u"und", u"Kirschen", u"im", u"Korb", u"pfel", u"\u00e4pfe"};
  const WideString copies[] = {u"\u00e4pfel", u"\u00c4pfel", u"\u00c4PFEL", u"\u00e4PfEl", u"\u00c4pFeL"};
  std::vector<std::int64_t> targets;
  // The seams fall 3 bytes into the first copy, 1 into the second, 4 units
  // into the third, and behind the fourth.
  const std::int64_t seams[] = {65536 - 3 * unit, 131072 - 1 * unit, 196608 - 4 * unit,
                                262144 - bytesOfText(copies[0])};
  for (int i = 0; i < 152; ++i) {
    std::int64_t t = 200 + i * 1950;
    t -= t % unit;
    // A regular copy too near a seam copy would overlap it, so it is moved behind it.
    for (std::int64_t s : seams)
      if (t > s - 60 && t < s + 60) t = s + 60 * unit;
    targets.push_back(t);
  }
  targets.insert(targets.end(), std::begin(seams), std::end(seams));
  // The text is only ever appended to, so the targets have to come in ascending order.
  std::sort(targets.begin(), targets.end());
  TSeamText out;
  std::int64_t bytes = 0;
  std::size_t word = 0;
  // Text and byte count grow together here, so bytes is the encoded offset of whatever is put
  // next.
  auto put = [&](WideStringView t) {
    out.Text += t;
    bytes += bytesOfText(t);
  };
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::int64_t t = targets[i];
    for (;;) {
      const WideString& w = words[word % std::size(words)];
      const bool lineEnd = word % 9 == 8;
      const WideString gap = lineEnd ? (crlf ? u"\r\n" : u"\n") : u" ";
      // The extra unit keeps room for at least one space before the copy. Spaces then fill the gap
      // one unit at a time, which lands exactly on t.
      if (bytes + bytesOfText(w) + bytesOfText(gap) + unit > t) break;
      put(w);
      put(gap);
      ++word;
    }
    while (bytes < t) put(u" ");
    // All copies are as long as the first, so the one ending at a seam fits.
    const WideString& copy = copies[i % std::size(copies)];
    out.Starts.push_back(bytes);
    put(copy);
    out.Ends.push_back(bytes);
    put(u" ");
  }
  put(u"Ende");
  return out;
}

// Every match is reached in turn, forwards and backwards, whatever the
// block seams cut through, in text built in memory and in files read whole
// or block by block; at the last match the search stays (no wrap).
TEST(TextSearchTest, InstantSearchReachesEveryMatchAcrossBlockSeams) {
  enum TSource { kMemory, kFile, kLazyFile };
  struct TCase {
    TVXDataFormat format;
    bool crlf;
    TSource source;
  };
  const TCase cases[] = {{dfUTF8, false, kMemory},      {dfUTF8, true, kFile},
                         {dfUTF8, false, kLazyFile},    {dfUTF16LE, false, kFile},
                         {dfUTF16BE, true, kLazyFile},  {dfUTF16LE, true, kMemory},
                         {dfWin1252, false, kFile},     {dfISO8859_1, true, kLazyFile},
                         {dfWin1252, true, kMemory}};
  test::TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + (c.crlf ? " CRLF" : " LF") + " source " +
                 std::to_string(c.source));
    const TSeamText text = SeamText(c.format, c.crlf);
    ASSERT_EQ(text.Starts.size(), 156u);
    TTextRig rig;
    if (c.source == kMemory) {
      rig.Load(text.Text, c.format);
    } else {
      const std::string path = dir.Write("apples.txt", EncodeText(text.Text, c.format));
      auto file = std::make_unique<TVXEditorFile>();
      TVXFileOpenOptions options;
      // In lazy mode blocks are still read from the file after it is opened, so the lock is
      // requested along with it.
      options.Lazy = options.LockFile = c.source == kLazyFile;
      file->LoadFromFile(path, options, c.format);
      // The model has to let go of the old data first, because the assignment to rig.Data destroys
      // it.
      rig.Model->SetData(nullptr);
      rig.Data = std::move(file);
      rig.Model->SetData(rig.Data.get());
    }
    ASSERT_GT(rig.Data->Size, 290000);
    const std::size_t n = text.Starts.size();
    for (bool backward : {false, true}) {
      SCOPED_TRACE(backward ? "backward" : "forward");
      rig.Model->ClearSelection();
      // The caret goes to the start of the first copy, or of the last one for the backward run, so
      // the word searched for is a copy itself and the first hit is its neighbour.
      rig.Model->ClampOffset(text.Starts[backward ? n - 1 : 0]);
      std::vector<std::string> got, want;
      for (std::size_t k = 1; k <= n; ++k) {
        rig.Run(backward ? "InstantSearch Backward=1" : "InstantSearch");
        // Of the 156 searches 155 move on and the last one has to stay. Forward i runs 1, 2, up to
        // 155 and then 155 again; backward it runs from 154 down to 0 and then 0 again.
        const std::size_t i = backward ? n - 1 - std::min(k, n - 1) : std::min(k, n - 1);
        got.push_back(std::to_string(rig.Model->GetSelStart()) + "-" +
                      std::to_string(rig.Model->GetSelEnd()));
        // A backward hit is selected from its end to its start, so the two offsets are expected in
        // reverse.
        want.push_back(backward ? std::to_string(text.Ends[i]) + "-" + std::to_string(text.Starts[i])
                                : std::to_string(text.Starts[i]) + "-" + std::to_string(text.Ends[i]));
      }
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace scandroft
