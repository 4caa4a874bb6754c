// Commands of the hexadecimal model: caret moves, typing by nibble, the
// pasted-text parser, the clipboard and the search set-up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/hex_undo.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/macro.h"
#include "foundations/unicode/conversion_flag.h"
#include "foundations/unicode/data_format.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/editor_model/support/fake_clipboard.h"
#include "tests/editor_model/support/macro_recorder.h"

namespace scandroft::test {
namespace {

using TCommand = std::function<void(TVXEditorHex&)>;

// One command run from a known caret. Second puts the caret on the low digit of a byte and has an
// effect in the digits' column only. Expected is compared with the rig's State() text, where a
// selection is written from its anchor to its moving end, so "3-2" is a backward one.
struct TCaretCase {
  const char* Name;
  std::int64_t Offset;
  bool InHex, Second;
  TCommand Run;
  const char* Expected;
};

// 29 bytes: rows 0-7, 8-15, 16-23 and a partial row 24-28; ten rows a page.
TEST(HexCaretTest, CaretCommands) {
  // Plain left and right moves in the digits' column go by nibble: from the low digit of byte 3 to
  // its high digit, and from there to the low digit of byte 2. Whole-unit and selecting moves go
  // by byte. Down adds 8, so 22 becomes 30 and is cut back to the size, 29, while from 25 there is
  // no row below and the caret stays. A page is longer than these four rows, so a page down from 2
  // ends in the last row at the same place, 24 + 2 = 26.
  const TCaretCase cases[] = {
      {"left from low digit", 3, true, true, [](auto& m) { m.CaretLeft(false, false, false); },
       "caret 3 hex/high sel -"},
      {"left from high digit", 3, true, false, [](auto& m) { m.CaretLeft(false, false, false); },
       "caret 2 hex/low sel -"},
      {"left whole unit", 3, true, true, [](auto& m) { m.CaretLeft(true, false, false); },
       "caret 2 hex/high sel -"},
      {"left at 0", 0, true, false, [](auto& m) { m.CaretLeft(false, false, false); },
       "caret 0 hex/high sel -"},
      {"left selecting", 3, true, true, [](auto& m) { m.CaretLeft(false, true, false); },
       "caret 2 hex/high sel 3-2"},
      {"left in characters", 3, false, false, [](auto& m) { m.CaretLeft(false, false, false); },
       "caret 2 char sel -"},
      {"right from high digit", 3, true, false, [](auto& m) { m.CaretRight(false, false, false); },
       "caret 3 hex/low sel -"},
      {"right from low digit", 3, true, true, [](auto& m) { m.CaretRight(false, false, false); },
       "caret 4 hex/high sel -"},
      {"right whole unit", 3, true, false, [](auto& m) { m.CaretRight(true, false, false); },
       "caret 4 hex/high sel -"},
      {"right at the end", 29, true, false, [](auto& m) { m.CaretRight(false, false, false); },
       "caret 29 hex/high sel -"},
      {"right selecting", 3, false, false, [](auto& m) { m.CaretRight(false, true, false); },
       "caret 4 char sel 3-4"},
      {"home", 11, false, false, [](auto& m) { m.CaretHome(false, false, false, false); },
       "caret 8 char sel -"},
      {"home of text", 11, false, false, [](auto& m) { m.CaretHome(true, false, true, false); },
       "caret 0 char sel 11-0"},
      {"end of full row", 9, false, false, [](auto& m) { m.CaretEnd(false, false, false, false); },
       "caret 15 char sel -"},
      {"end of partial row", 25, false, false,
       [](auto& m) { m.CaretEnd(false, false, false, false); }, "caret 29 char sel -"},
      {"end of page", 2, false, false, [](auto& m) { m.CaretEnd(false, true, false, false); },
       "caret 29 char sel -"},
      {"down", 2, true, true,
       [](auto& m) { m.CaretDown(false, false, false, false, false); }, "caret 10 hex/low sel -"},
      {"down to the data size", 22, false, false,
       [](auto& m) { m.CaretDown(false, false, false, false, false); }, "caret 29 char sel -"},
      {"down on the last row", 25, false, false,
       [](auto& m) { m.CaretDown(false, false, false, false, false); }, "caret 25 char sel -"},
      {"down selecting", 2, false, false,
       [](auto& m) { m.CaretDown(false, false, true, false, false); }, "caret 10 char sel 2-10"},
      {"down a page", 2, false, false,
       [](auto& m) { m.CaretDown(true, false, false, false, false); }, "caret 26 char sel -"},
      {"up", 12, false, false, [](auto& m) { m.CaretUp(false, false, false, false, false); },
       "caret 4 char sel -"},
      {"up on the first row", 5, false, false,
       [](auto& m) { m.CaretUp(false, false, false, false, false); }, "caret 5 char sel -"},
      {"up a page", 26, false, false,
       [](auto& m) { m.CaretUp(true, false, false, false, false); }, "caret 2 char sel -"},
      {"new line", 11, true, true, [](auto& m) { m.NewLine(); }, "caret 16 hex/high sel -"},
      {"tab", 11, true, true, [](auto& m) { m.Tab(false); }, "caret 11 char sel -"},
      {"whole units", 11, true, true, [](auto& m) { m.SelectFullUnits(); },
       "caret 11 hex/high sel -"},
      {"select all", 11, false, false, [](auto& m) { m.SelectAll(); }, "caret 11 char sel 0-29"},
      {"full rows of empty selection", 11, false, false, [](auto& m) { m.SelectFullParas(); },
       "caret 11 char sel 8-16"},
  };
  for (const TCaretCase& c : cases) {
    // A new rig for each case keeps the selection and undo steps of one command out of the next.
    THexRig rig;
    rig.Load(std::string(29, 'a'));
    rig.Place(c.Offset, c.InHex, c.Second);
    c.Run(*rig.Model);
    EXPECT_EQ(rig.State(), c.Expected) << c.Name;
  }
}

TEST(HexCaretTest, SelectingMovesKeepTheirAnchor) {
  THexRig rig;
  rig.Load(std::string(29, 'a'));
  rig.Place(10);
  // The anchor stays at 10 while the caret goes to 11, to 12 and then a row down to 20.
  rig.Model->CaretRight(false, true, false);
  rig.Model->CaretRight(false, true, false);
  rig.Model->CaretDown(false, false, true, false, false);
  EXPECT_EQ(rig.State(), "caret 20 char sel 10-20");
  // A move that does not select drops the selection and starts from the caret at 20, not from the
  // anchor.
  rig.Model->CaretLeft(false, false, false);
  EXPECT_EQ(rig.State(), "caret 19 char sel -");
  // Full rows of a backward selection.
  rig.PlaceSelection(20, 3);
  // Offset 3 goes down to its row's start, 0, and 20 goes up to its row's end, 24. The direction
  // and the caret stay as they were.
  rig.Model->SelectFullParas();
  EXPECT_EQ(rig.State(), "caret 3 char sel 24-0");
  rig.PlaceSelection(5, 12);
  // With both flags false the selection keeps its ends and is not widened to whole rows.
  rig.Model->ExpandSelection(false, false);
  EXPECT_EQ(rig.State(), "caret 12 char sel 5-12");
}

TEST(HexCaretTest, PersistentSelectionSurvivesMoves) {
  THexRig rig;
  rig.Load(std::string(29, 'a'));
  // The option is added to those already set. PlaceSelection leaves the caret at 6, so the two
  // moves give 6 + 1 + 8 = 15 while the range stays put.
  rig.Model->SetOptions(rig.Model->Options() | editPersistentSelection);
  rig.PlaceSelection(2, 6);
  rig.Model->CaretRight(false, false, false);
  rig.Model->CaretDown(false, false, false, false, false);
  EXPECT_EQ(rig.State(), "caret 15 char sel 2-6");
}

TEST(HexCaretTest, MovesOutsideACommandAreUndone) {
  THexRig rig;
  rig.Load(std::string(29, 'a'));
  rig.Model->CaretRight(false, false, false);
  rig.Model->CaretRight(false, true, false);
  EXPECT_EQ(rig.State(), "caret 2 char sel 1-2");
  // Undo returns false once nothing is left, so the check holds whether the two moves were stored
  // as one step or as two.
  while (rig.Undo()) {
  }
  EXPECT_EQ(rig.State(), "caret 0 char sel -");
  while (rig.Redo()) {
  }
  EXPECT_EQ(rig.State(), "caret 2 char sel 1-2");
}

// ---- Typing ----

TEST(HexTypingTest, InsertModeTypesANewByteNibbleByNibble) {
  THexRig rig;
  rig.Load(FromHex("00 01 02 03 04 05 06 07 08 09"));
  rig.Place(5, true);
  // The first digit inserts a new byte with a zero low half, A0, and leaves the caret on that
  // half. The second digit then fills it in place, so two keys add one byte and not two.
  rig.Model->InsertTypedChar('a');
  EXPECT_EQ(ToHex(rig.Bytes()), "00 01 02 03 04 A0 05 06 07 08 09");
  EXPECT_EQ(rig.State(), "caret 5 hex/low sel -");
  rig.Model->InsertTypedChar('b');
  EXPECT_EQ(ToHex(rig.Bytes()), "00 01 02 03 04 AB 05 06 07 08 09");
  EXPECT_EQ(rig.State(), "caret 6 hex/high sel -");
}

TEST(HexTypingTest, FourDigitsAreOneUndoStep) {
  THexRig rig;
  rig.Load(std::string(20, '.'));
  rig.Place(10, true);
  for (char c : std::string("4142")) rig.Model->InsertTypedChar(c);
  EXPECT_EQ(rig.Bytes().substr(10, 3), "AB.");
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  // Digits typed in a row extend the step on top of the list. The step holds the finished bytes,
  // 41 and 42, and not the four keys.
  auto* step = dynamic_cast<TVXEditorUndoHexTyping*>(rig.UndoList.UndoList().back().get());
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->Bytes, (std::vector<std::uint8_t>{0x41, 0x42}));
  EXPECT_EQ(step->GetCaption(), "hex typing");
  // Undo has to bring back the caret's digit as well as its offset, or the next key would change
  // the wrong half of a byte.
  rig.Undo();
  EXPECT_EQ(rig.Bytes(), std::string(20, '.'));
  EXPECT_EQ(rig.State(), "caret 10 hex/high sel -");
  rig.Redo();
  EXPECT_EQ(rig.Bytes().substr(10, 3), "AB.");
  EXPECT_EQ(rig.State(), "caret 12 hex/high sel -");
}

TEST(HexTypingTest, TypeOverChangesTheByteInPlace) {
  THexRig rig;
  rig.Load(FromHex("12 34 56"));
  rig.Model->TypeOver = true;
  rig.Place(0, true);
  // Typing over replaces one half of a byte and keeps the other: '7' turns 12 into 72, 'f' makes
  // it 7F, and '9' then meets the high half of 34 and gives 94.
  rig.Model->InsertTypedChar('7');
  EXPECT_EQ(ToHex(rig.Bytes()), "72 34 56");
  rig.Model->InsertTypedChar('f');
  rig.Model->InsertTypedChar('9');
  EXPECT_EQ(ToHex(rig.Bytes()), "7F 94 56");
  ASSERT_EQ(rig.UndoList.UndoCount(), 1);
  rig.Undo();
  EXPECT_EQ(ToHex(rig.Bytes()), "12 34 56");
  EXPECT_EQ(rig.State(), "caret 0 hex/high sel -");
}

TEST(HexTypingTest, TypeOverPastTheEndInserts) {
  THexRig rig;
  rig.Load(FromHex("12"));
  rig.Model->TypeOver = true;
  rig.Place(0, true, true);
  // On the low digit of the sole byte '3' gives 13. The caret is then at the size, where there is
  // nothing to type over, so '4' inserts 40, '5' completes it to 45, and '6' inserts 60 with its
  // low half still zero.
  for (char c : std::string("3456")) rig.Model->InsertTypedChar(c);
  EXPECT_EQ(ToHex(rig.Bytes()), "13 45 60");
  while (rig.Undo()) {
  }
  EXPECT_EQ(ToHex(rig.Bytes()), "12");
}

TEST(HexTypingTest, ANonDigitChangesNothingButIsRecorded) {
  THexRig rig;
  TTestMacroRecorder recorder;
  rig.View->MacroRecorder = &recorder;
  recorder.Macro = std::make_unique<TMacro>();
  rig.Load("abc");
  rig.Place(1, true);
  // 'g' is no hexadecimal digit, so the caret stays before 'b' and Backspace then takes away 'a'.
  // The macro still gets the key, by its decimal code, 103.
  rig.Model->InsertTypedChar('g');
  rig.Model->Backspace();
  EXPECT_EQ(rig.Bytes(), "bc");
  ASSERT_EQ(recorder.Macro->Commands.size(), 2u);
  EXPECT_EQ(recorder.Macro->Commands[0]->CommandName, "InsertTypedChar");
  EXPECT_EQ(recorder.Macro->Commands[0]->Value("C"), "103");
  EXPECT_EQ(recorder.Macro->Commands[1]->CommandName, "Backspace");
  EXPECT_EQ(recorder.SuspendCount, 0);
}

TEST(HexTypingTest, CharactersGoInThroughTheSystemCodePage) {
  struct TCase {
    TVXDataFormat CodePage;
    WideChar Typed;
    std::string Expected;
    // The value expected in ConversionLostCharacters after typing: true when the code page has no
    // such character.
    bool Lost;
  };
  // U+0416 is the byte C6 in Windows-1251 and has none in Windows-1252, where a question mark
  // takes its place. The lossy case stands last; the loop does not reset the flag, so a case added
  // after it could see the old value.
  const TCase cases[] = {
      {dfWin1252, u'A', "A", false},
      {dfWin1252, 0x20AC, "\x80", false},  // the euro sign, not its low byte 0xAC
      {dfWin1251, 0x20AC, "\x88", false},
      {dfWin1251, 0x0416, "\xC6", false},
      {dfWin1252, 0x0416, "?", true},
  };
  // The code page is global, so it must be put back for other tests. The checks in the loop are
  // EXPECTs: a failing ASSERT would return before the restoring line.
  const TVXDataFormat saved = SystemDataFormat;
  for (const TCase& c : cases) {
    SystemDataFormat = c.CodePage;
    THexRig rig;
    rig.Load("");
    rig.Model->InsertTypedCharWide(c.Typed);
    EXPECT_EQ(rig.Bytes(), c.Expected) << int(c.Typed);
    EXPECT_EQ(ConversionLostCharacters.load(), c.Lost) << int(c.Typed);
  }
  SystemDataFormat = saved;
  // This flag is global as well, and the last case leaves it set.
  ConversionLostCharacters = false;
}

TEST(HexTypingTest, CharactersTypeOverOrReplaceTheSelection) {
  THexRig rig;
  rig.Load("abcdef");
  rig.PlaceSelection(1, 3);
  // 'X' takes the place of the selected "bc" and the caret ends up behind it, so the two keys
  // typed over next change 'd' and 'e'.
  rig.Model->InsertTypedChar('X');
  EXPECT_EQ(rig.Bytes(), "aXdef");
  rig.Model->TypeOver = true;
  rig.Model->InsertTypedChar('Y');
  rig.Model->InsertTypedChar('Z');
  EXPECT_EQ(rig.Bytes(), "aXYZf");
  // One undo takes back both 'Y' and 'Z', but not the replacement by 'X', which is a step of its
  // own.
  rig.Undo();
  EXPECT_EQ(rig.Bytes(), "aXdef");
}

// ---- Pasted text ----

TEST(HexPasteTest, HexTextParser) {
  struct TCase {
    const char* Text;
    bool Accepted;
    const char* Bytes;
  };
  // White space may stand even between the two digits of a byte, so "4 1" is "A". An odd count of
  // digits, another character or no digit at all rejects the text as a whole: "41 4g" does not
  // insert 41.
  const TCase cases[] = {
      {"41 42\r\n43", true, "ABC"}, {"4 1", true, "A"},   {"\t6a6B\n", true, "jk"},
      {"414", false, ""},           {"41G", false, ""},  {"41 4g", false, ""},
      {"", false, ""},              {"  ", false, ""},
  };
  for (const TCase& c : cases) {
    THexRig rig;
    rig.Load("..");
    EXPECT_EQ(rig.Model->InsertHexText(c.Text, 1), c.Accepted) << c.Text;
    // One check serves both outcomes: rejected text has empty Bytes, so the two dots must still
    // stand side by side.
    EXPECT_EQ(rig.Bytes(), std::string(".") + c.Bytes + ".") << c.Text;
  }
}

TEST(HexPasteTest, PastingTextByColumn) {
  struct TCase {
    const char* Text;
    bool InHex;
    const char* Bytes;
  };
  // The digits' column takes text as digit pairs if it can and falls back to plain text, as for
  // the three digits of "41 4". The characters' column takes even proper pairs as they are.
  const TCase cases[] = {
      {"41 42\n43", true, "[ABC]"},
      {"41 4", true, "[41 4]"},
      {"41 42\n43", false, "[41 42\n43]"},
  };
  for (const TCase& c : cases) {
    TClipboardScope clipboard;
    clipboard.Backend.PlaceForeign({{cfText, c.Text}});
    THexRig rig;
    rig.Load("[]");
    rig.Place(1, c.InHex);
    rig.Model->PasteFromClipboard(false);
    EXPECT_EQ(rig.Bytes(), c.Bytes) << c.Text;
    // The paste is one undo step, in either form.
    rig.Undo();
    EXPECT_EQ(rig.Bytes(), "[]") << c.Text;
  }
}

TEST(HexClipboardTest, CopyTakesTheSelectionOrTheCaretsRow) {
  TClipboardScope clipboard;
  THexRig rig;
  rig.Load("0123456789abcdefXYZ");
  rig.Place(3, true);
  // With nothing selected, the caret at 3 stands for its whole row, bytes 0 to 7. The copy mode
  // tells which column the caret was in.
  rig.Model->CopyToClipboard(false);
  AnsiString held;
  clipboard.Clipboard.GetEditorData(false, 0)->GetAllBytes(dfBytes, held);
  EXPECT_EQ(held, "01234567");
  EXPECT_EQ(clipboard.Clipboard.CopyMode(), copyHexDigits);
  // Place without a column argument puts the caret among the characters, so the next copy gets the
  // other mode.
  rig.Place(17);
  rig.PlaceSelection(2, 5);
  rig.Model->CopyToClipboard(false);
  clipboard.Clipboard.GetEditorData(false, 0)->GetAllBytes(dfBytes, held);
  EXPECT_EQ(held, "234");
  EXPECT_EQ(clipboard.Clipboard.CopyMode(), copyHexChars);
  // The empty last row copies nothing.
  rig.Load("01234567");
  // Eight bytes fill row 0, so offset 8 lies in an empty row. The clipboard must then keep what it
  // had, "234", and not be emptied.
  rig.Place(8);
  rig.Model->CopyToClipboard(false);
  clipboard.Clipboard.GetEditorData(false, 0)->GetAllBytes(dfBytes, held);
  EXPECT_EQ(held, "234");
}

TEST(HexClipboardTest, CutAndPasteInsideTheProgramKeepTheBytes) {
  TClipboardScope clipboard;
  THexRig rig;
  // The length is passed because of the zero byte. The literal is split because 'c' and 'd' are
  // hexadecimal digits and would otherwise be read as part of the \xff escape.
  rig.Load(std::string("ab\0\xff" "cd", 6));
  rig.PlaceSelection(1, 4);
  rig.Model->CutToClipboard(false);
  EXPECT_EQ(rig.Bytes(), "acd");
  rig.Place(3, true);
  // The caret is in the digits' column, yet the bytes 62 00 FF come back as data and are not
  // parsed as hexadecimal text.
  rig.Model->PasteFromClipboard(false);
  EXPECT_EQ(rig.Bytes(), std::string("acdb\0\xff", 6));
  // The paste and the cut are separate steps, so it takes two undos to get the first bytes back.
  rig.Undo();
  rig.Undo();
  EXPECT_EQ(rig.Bytes(), std::string("ab\0\xff" "cd", 6));
}

// ---- Search set-up ----

struct TFindResult {
  // Start and Limit bound the first pass, First and Last the whole stretch to search. In a
  // backward search the higher offset comes first in both pairs.
  std::int64_t Start, Limit, First, Last;
  bool CanWrap, InRange;
};

// Gathers the output parameters of Find so that a test can compare them together. InRange goes
// both ways: it must hold the request before the call and is overwritten with the result.
TFindResult RunFind(TVXEditorHex& model, bool backward, bool skip, bool inRange) {
  TVXDataCursor start, limit;
  TFindResult r{};
  r.InRange = inRange;
  model.Find(backward, skip, start, limit, r.First, r.Last, r.CanWrap, r.InRange);
  r.Start = start.Position;
  r.Limit = limit.Position;
  return r;
}

TEST(HexSearchTest, FindSetsUpFromTheCaretOrTheRange) {
  THexRig rig;
  rig.Load(std::string(300, 'a'));
  rig.Place(50);
  TFindResult r = RunFind(*rig.Model, false, false, false);
  // The first pass runs from the caret to the end at 300; the wider bounds, 0 to 300, leave 0 to
  // 50 for after a wrap.
  EXPECT_EQ(std::vector<std::int64_t>({r.Start, r.Limit, r.First, r.Last}),
            std::vector<std::int64_t>({50, 300, 0, 300}));
  EXPECT_TRUE(r.CanWrap);
  EXPECT_EQ(rig.Model->SearchStart, 50);
  // From a selection's far end when skipping it.
  rig.PlaceSelection(60, 70);
  // Skipping starts beyond the selection in the direction of the search: at 70 going forward and
  // at 60 going backward. Without it a forward search starts at 60 and can find the selected text
  // itself.
  r = RunFind(*rig.Model, false, true, false);
  EXPECT_EQ(r.Start, 70);
  r = RunFind(*rig.Model, false, false, false);
  EXPECT_EQ(r.Start, 60);
  r = RunFind(*rig.Model, true, true, false);
  EXPECT_EQ(std::vector<std::int64_t>({r.Start, r.Limit, r.First, r.Last}),
            std::vector<std::int64_t>({60, 0, 300, 0}));
  // In the selection, which becomes the search range.
  r = RunFind(*rig.Model, false, false, true);
  EXPECT_TRUE(r.InRange);
  EXPECT_EQ(std::vector<std::int64_t>({r.Start, r.Limit, r.First, r.Last}),
            std::vector<std::int64_t>({60, 70, 60, 70}));
  // The start is already the first position of the range, so there is nothing before it to wrap
  // to.
  EXPECT_FALSE(r.CanWrap);
  EXPECT_TRUE(rig.Model->HasSearchRange());
}

TEST(HexSearchTest, FindNextAndPreviousOverARange) {
  THexRig rig;
  rig.Load(std::string(300, 'a'));
  rig.PlaceSelection(100, 200);
  rig.Model->SelectionToSearchRange();
  rig.Place(150);
  TVXDataCursor start, limit;
  std::int64_t first = 0, last = 0;
  bool inRange = true;
  // The caret at 150 plays no part: FindPrevious starts at the upper end of the range and FindNext
  // at the lower one.
  rig.Model->FindPrevious(start, limit, first, last, false, inRange);
  EXPECT_EQ(std::vector<std::int64_t>({start.Position, limit.Position, first, last}),
            std::vector<std::int64_t>({200, 100, 200, 100}));
  EXPECT_EQ(rig.Model->SearchStart, 200);
  rig.Model->FindNext(start, limit, first, last, false, inRange);
  EXPECT_EQ(std::vector<std::int64_t>({start.Position, limit.Position, first, last}),
            std::vector<std::int64_t>({100, 200, 100, 200}));
  // This makes the search look as if it had begun at 130. After the wrap the limit is 130 and not
  // 200, as the bytes from there on were covered before it.
  rig.Model->SearchStart = 130;
  rig.Model->FindNext(start, limit, first, last, true, inRange);
  EXPECT_EQ(limit.Position, 130);
  EXPECT_TRUE(rig.Model->SearchWrapped);
  // An empty selection leaves the search range alone.
  TFindResult r = RunFind(*rig.Model, false, false, true);
  EXPECT_EQ(std::vector<std::int64_t>({r.Start, r.First, r.Last}),
            std::vector<std::int64_t>({150, 100, 200}));
  // The start, 150, lies inside the range, so 100 to 150 is left for after a wrap.
  EXPECT_TRUE(r.CanWrap);
}

}  // namespace
}  // namespace scandroft::test
