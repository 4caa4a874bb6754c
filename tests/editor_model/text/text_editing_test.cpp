/*
 * Runs editing commands on small texts and compares text, caret and selection with expected state
 * strings, where | is the caret and « » enclose the selection. The main table sends its cases
 * through a command, an undo and a redo in two encodings, and ExpectFreshTables checks that the
 * model's paragraph and line tables still match the bytes. Further tests cover merging of steps,
 * tab stops, moves, case conversion, read-only models and insertions that fail halfway. Where an
 * undo list is used it is declared before the rig, because locals are destroyed in reverse order
 * and the model points to the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_model/text/text_edit_undo.h"
#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/exceptions.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TTextRig;

// The tables of the rig's model equal those of a fresh model over the
// same bytes.
void ExpectFreshTables(TTextRig& rig, TVXDataFormat format) {
  // The edited text is taken as bytes and loaded into a second rig, so its tables are built from
  // scratch. A difference means that an edit left stale entries in the first model.
  AnsiString bytes;
  rig.Data->GetAllBytes(format, bytes);
  TTextRig fresh;
  // The line table depends on the wrapping, so the fresh model needs the same settings before it
  // loads the bytes.
  fresh.Model->SetWordWrap(rig.Model->WordWrap(), rig.Model->WordWrapIndent());
  fresh.LoadBytes(bytes, format);
  EXPECT_EQ(test::TableText(rig.Model->Paragraphs()), test::TableText(fresh.Model->Paragraphs()));
  EXPECT_EQ(test::TableText(rig.Model->Lines()), test::TableText(fresh.Model->Lines()));
}

// One row of the round-trip table. Both states are UTF-8 strings in the rig's notation, and before
// is converted to wide text when it is loaded.
struct TEditCase {
  const char* before;
  const char* command;
  const char* after;
  TVXEditorOptions options = 0;
  // Mostly caret moves that reach what a state string in this table doesn't set directly, such as
  // two virtual columns behind "ab" or a column selection.
  std::vector<const char*> setUp = {};  // run before the command, not undone
  bool typeOver = false;
  // Columns per indent step. With 4, a backward Tab turns a leading tab of eight columns into four
  // spaces.
  std::int32_t indentSize = 8;
};

// Every command on small texts in UTF-16LE and UTF-8 with tabs, CR LF and a
// character above U+FFFF: the state after it, the tables, then undo gives
// back bytes, caret and selection and redo the result, as one step each.
TEST(TextEditingTest, CommandsRoundTripThroughUndo) {
  // Some results need working out. A column block puts "y" under column 8, so "c" gets seven
  // spaces. Tab without a selection fills up to the next stop: "abc" gets five spaces. Over
  // several lines it indents them whole and widens the selection to their starts, while a column
  // selection gets spaces in front of its block. With editAutoIndent, Backspace in leading space
  // returns to the indent of an earlier, less indented line and skips blank ones: column 8 goes to
  // 4 in the case with two blank lines between.
  const TEditCase cases[] = {
      // Typing.
      {"ab|c", "InsertString S=x y", "abx y|c"},
      {"a\u00abbc|\u00bbd", "InsertString S=X", "aX|d"},
      {"a\u00abbc|\u00bbd", "InsertString S=X", "a\u00abbc\u00bbX|d", editPersistentSelection},
      {"a|\U0001F600", "InsertString S=\U0001F601", "a\U0001F601|\U0001F600"},
      {"ab|\ncd", "InsertString S=x", "ab  x|\ncd", editBeyondEOL, {"CaretRight", "CaretRight"}},
      {"ab|\r\ncd", "InsertTypedCharWide C=120", "abx|\r\ncd"},
      {"ab|\r\ncd", "InsertTypedChar C=120", "abx|\r\ncd"},
      {"a|bc", "InsertTypedCharWide C=88", "aX|c", 0, {}, true},
      {"a|\U0001F600b", "InsertTypedCharWide C=88", "aX|b", 0, {}, true},
      {"ab|\r\ncd", "InsertTypedCharWide C=88", "abX|\r\ncd", 0, {}, true},
      {"ab|", "InsertTypedCharWide C=88", "abX|", 0, {}, true},
      // Column blocks: short lines padded, missing lines appended.
      {"ab|cd\nef\ng", "InsertRectangularString S=1\n2\r\n3\n4\n", "ab1cd\nef2\ng 3\n  4|"},
      {"a\t|b\nc", "InsertRectangularString S=x\ny", "a\txb\nc       y|"},
      // Breaks.
      {"  ab|cd", "NewLine", "  ab\r\n  |cd", editAutoIndent},
      {"\t ab|", "NewLine", "\t ab\r\n\t |", editAutoIndent},
      {" | ab", "NewLine", " \r\n | ab", editAutoIndent},
      {"  ab|cd", "NewLine", "  ab\r\n|cd"},
      {"a\r\nb|c", "NewLine", "a\r\nb\r\n|c"},
      {"a\u00abb|\u00bbc", "NewLine", "a\r\n|c"},
      {"ab|\ncd", "NewLine", "ab\n|\ncd", editBeyondEOL, {"CaretRight", "CaretRight"}},
      {"ab|", "InsertPageBreak", "ab\f|"},
      // Tab.
      {"abc|", "Tab", "abc     |"},
      {"ab|", "Tab", "ab\t|", editUseTabChars},
      {"a\u00abb|\u00bbc", "Tab", "a      |c"},  // spaces for the caret's column,
      {"ab      |x", "Tab Backward=1", "ab|x"},
      {"ab\t  |x", "Tab Backward=1", "ab\t|x"},
      {"\u00abab\ncd\nef|\u00bb", "Tab", "\u00ab        ab\n        cd\n        ef|\u00bb"},
      {"\u00abab\ncd\nef|\u00bb", "Tab", "\u00ab\tab\n\tcd\n\tef|\u00bb", editUseTabChars},
      {"a\u00abb\ncd\ne|\u00bbf", "Tab", "\u00ab    ab\n    cd\n    ef|\u00bb", 0, {}, false, 4},
      {"\u00ab\tab\n\tcd|\u00bb", "Tab Backward=1", "\u00ab    ab\n    cd|\u00bb", 0, {}, false, 4},
      {"\u00ab  ab\n\r\n   x|\u00bb", "Tab Backward=1", "\u00abab\n\r\n x|\u00bb", 0, {}, false, 2},
      {"a\u00abb\ncd|\u00bb", "Tab", "a\u00ab  b\nc  d|\u00bb [rect]", 0,
       {"CaretLeft ExpandSel=1 Rectangular=1", "CaretRight ExpandSel=1 Rectangular=1"}, false, 2},
      // Backspace.
      {"|ab", "Backspace", "|ab"},
      {"ab\r\n|cd", "Backspace", "ab|cd"},
      {"ab\r\n|cd", "Backspace", "ab|cd", editAutoIndent},
      {"ab\r\r\n|cd", "Backspace", "ab\r|cd"},
      {"a\U0001F600|b", "Backspace", "a|b"},
      {"a\t|b", "Backspace", "a|b"},
      {"    x\n        |y", "Backspace", "    x\n    |y", editAutoIndent},
      {"x\n        |y", "Backspace", "x\n|y", editAutoIndent},
      {"    x\n\n  \n        |y", "Backspace", "    x\n\n  \n    |y", editAutoIndent},
      {"    x\n      z|", "Backspace", "    x\n      |", editAutoIndent},
      {"    x\n\tab|", "Backspace", "    x\n\ta|", editAutoIndent},
      // DeleteChar.
      {"ab|\r\ncd", "DeleteChar", "ab|cd"},
      {"a|\U0001F600b", "DeleteChar", "a|b"},
      {"a|\tb", "DeleteChar", "a|b"},
      {"ab|", "DeleteChar", "ab|"},
      {"ab|\ncd", "DeleteChar", "ab  |cd", editBeyondEOL, {"CaretRight", "CaretRight"}},
      // Behead and truncate.
      {"ab\ncd|ef", "BeheadLine", "ab\n|ef"},
      {"ab\n|cd", "BeheadLine", "ab\n|cd"},
      {"one two|", "BeheadWord", "one |"},
      {"one, |two", "BeheadWord", "one|two"},
      {"ab\r\n|cd", "BeheadWord", "ab|cd"},
      {"a \U0001F600\U0001F600|", "BeheadWord", "a|"},
      {"ab|cd\r\nef", "TruncateLine", "ab|\r\nef"},
      {"one| two", "TruncateWord", "one|two"},
      {"o|ne two", "TruncateWord", "o| two"},
      {"ab|\r\n \t cd", "TruncateWord", "ab|cd"},
      {"ab|\n\ncd", "TruncateWord", "ab|\ncd"},
      {"a|\U0001F600\U0001F600 b", "TruncateWord", "a|b"},
      // Lines.
      {"ab\nc|d\nef", "DeleteLine", "ab\n|ef"},
      {"ab\nc|d", "DeleteLine", "ab\n|"},
      {"ab\n|", "DeleteLine", "ab\n|"},
      {"a|b\r\ncd", "DuplicateLine", "ab\r\na|b\r\ncd"},
      {"ab\nc|d", "DuplicateLine", "ab\ncd\nc|d"},
      {"a\tb|", "DuplicateLine", "a\tb\r\na\tb|"},
      {"ab\n|", "DuplicateLine", "ab\n|"},
      // The selection.
      {"a\u00abb\r\nc|\u00bbd", "DeleteSelection", "a|d"},
      {"a|\u00abb\r\nc\u00bbd", "DeleteSelection", "a|d"},
      {"a\u00abbc\nde|\u00bbf [rect]", "DeleteSelection", "a|c\ndf"},
      {"a\u00abbcd\nx\nfg|\u00bbh [rect]", "DeleteSelection", "a|cd\nx\nfh"},
      {"a\u00abbc|\u00bbd", "DuplicateSelection", "abc\u00abbc|\u00bbd"},
      {"a\u00abb\U0001F600|\u00bbd", "DuplicateSelection", "ab\U0001F600\u00abb\U0001F600|\u00bbd"},
      {"a\u00abbc\nde|\u00bbf [rect]", "DuplicateSelection", "abc\nde\u00abbf\n  e|\u00bb [rect]"},
      // Case.
      {"ab c|d\nef", "ConvertUppercase", "AB C|D\nef"},
      {"a\u00abBc|\u00bbD", "ConvertLowercase", "a\u00abbc|\u00bbD"},
      {"\u00abhello wo|\u00bbrld", "ConvertTitleCase", "\u00abHello World|\u00bb"},
      {"|\u00abaB\U0001F600\u00bb", "ConvertInvertCase", "|\u00abAb\U0001F600\u00bb"},
  };
  for (const TEditCase& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " / " + c.command);
    // Offsets count bytes, so the same case runs with different offsets in the two encodings:
    // U+1F600 takes a pair of units in one and a four-byte sequence in the other.
    for (TVXDataFormat format : {dfUTF16LE, dfUTF8}) {
      SCOPED_TRACE(DataFormatNames[format]);
      TUndoBase undo;  // outlives the model that refers to it
      TTextRig rig;
      rig.Model->Undo = &undo;
      rig.Model->SetOptions(c.options);
      rig.Model->TypeOver = c.typeOver;
      rig.Model->IndentSize = c.indentSize;
      rig.SetState(Utf8ToWide(c.before), format);
      for (const char* command : c.setUp) rig.Run(command);
      // Taken after the set-up commands, not copied from c.before, because undo has to return to
      // the state they left, virtual columns included.
      const std::string before = rig.State();
      AnsiString bytesBefore;
      rig.Data->GetAllBytes(format, bytesBefore);
      // The set-up may have added steps of its own, such as caret moves, so only the difference is
      // checked later.
      const int steps = undo.UndoCount();
      // A column block has no step of its own: its callers open one.
      const bool wrap = std::string(c.command).starts_with("InsertRectangularString");
      // The batch must be open before the command runs, so that its changes on several lines end
      // up in one step that a single undo takes back.
      if (wrap) rig.Model->BeginUndoBatch(std::make_unique<TVXEditorUndoPaste>(*rig.Model));
      rig.Run(c.command);
      if (wrap) rig.Model->EndUndoBatch();
      EXPECT_EQ(rig.State(), c.after);
      // EXPECT_EQ doesn't stop the test. Going on from a wrong state would only add follow-up
      // failures, so the next format is tried instead.
      if (rig.State() != c.after) continue;
      ExpectFreshTables(rig, format);
      AnsiString bytesAfter;
      rig.Data->GetAllBytes(format, bytesAfter);
      // Cases that change no bytes, such as Backspace at the start of the text, end here: there is
      // no edit to undo.
      if (bytesAfter == bytesBefore) continue;
      EXPECT_EQ(undo.UndoCount(), steps + 1);
      // With another number of steps, one undo wouldn't lead back to the state saved above, and
      // the comparisons below would mean nothing.
      if (undo.UndoCount() != steps + 1) continue;
      undo.Undo();
      AnsiString bytes;
      rig.Data->GetAllBytes(format, bytes);
      // Bytes and state are both compared: the bytes show that the encoding came back exactly, the
      // state that caret and selection did.
      EXPECT_EQ(bytes, bytesBefore);
      EXPECT_EQ(rig.State(), before);
      ExpectFreshTables(rig, format);
      undo.Redo();
      EXPECT_EQ(rig.State(), c.after);
      // The tables are checked a third time because redo changes the data again, after undo has
      // already changed it back.
      ExpectFreshTables(rig, format);
      rig.Model->Undo = nullptr;
    }
  }
}

TEST(TextEditingTest, TypingMergesUntilTheCaretMoves) {
  TUndoBase undo;  // outlives the model that refers to it
  TTextRig rig;
  rig.Model->Undo = &undo;
  rig.SetState(u"a|b");
  for (const char* c : {"InsertTypedCharWide C=120", "InsertTypedCharWide C=121",
                        "InsertTypedCharWide C=122"})
    rig.Run(c);
  // The codes 120 to 122 are "x", "y" and "z". Each was typed right behind the one before, so they
  // share a step.
  EXPECT_EQ(undo.UndoCount(), 1);
  // The caret move ends the burst and is recorded as a step itself. The "w" typed next therefore
  // starts a third step, and three undos are needed to get back to "a|b".
  rig.Run("CaretLeft");
  rig.Run("InsertTypedCharWide C=119");
  EXPECT_EQ(rig.State(), "axyw|zb");
  undo.Undo();
  undo.Undo();  // the caret step
  EXPECT_EQ(rig.State(), "axyz|b");
  undo.Undo();
  EXPECT_EQ(rig.State(), "a|b");
  undo.Redo();
  EXPECT_EQ(rig.State(), "axyz|b");

  // Backspace and Delete bursts are one step each, in text order.
  rig.SetState(u"abc|def");
  // Drops the steps recorded so far, so that the count below covers the two bursts alone.
  undo.Clear();
  rig.Run("Backspace");
  rig.Run("Backspace");
  rig.Run("DeleteChar");
  rig.Run("DeleteChar");
  EXPECT_EQ(rig.State(), "a|f");
  // Two Backspaces merge and two DeleteChars merge, but the kinds don't mix although they meet at
  // the same position. The first undo returns "de", the second "bc".
  EXPECT_EQ(undo.UndoCount(), 2);
  undo.Undo();
  EXPECT_EQ(rig.State(), "a|def");
  undo.Undo();
  EXPECT_EQ(rig.State(), "abc|def");
  rig.Model->Undo = nullptr;
}

TEST(TextEditingTest, TabStepsToLeadersAndStops) {
  TTextRig rig;
  rig.Model->SetOptions(0);  // spaces, not tab characters
  rig.SetState(u"abc|");
  // Leaders are columns that Tab stops at before the regular stops apply. From column 3 it goes to
  // 6, then to 20, and then to 24, the next multiple of 8.
  rig.Model->SetColumnLeaders({6, 20});
  rig.Run("Tab");
  EXPECT_EQ(rig.State(), "abc   |");
  rig.Run("Tab");
  EXPECT_EQ(rig.State(), "abc                 |");
  rig.Run("Tab");
  EXPECT_EQ(rig.State(), "abc                     |");  // past the leaders: every 8
  // An indent measures tabs by the leaders too.
  rig.Model->SetTabSize(4);
  rig.SetState(u"\u00ab\tab\ncd|\u00bb");
  rig.Model->IndentSize = 4;
  rig.Run("Tab Backward=1");
  EXPECT_EQ(rig.State(), "\u00ab  ab\ncd|\u00bb");  // the tab reached column 6
}

TEST(TextEditingTest, AColumnBlockPadsShortLinesAndAppendsMissingOnes) {
  TTextRig rig;
  rig.SetState(u"0123456789|abc\nxxxx\nyyyyyyyyyyyy");
  // The caret stands at column 10, so the five rows go there on five lines. "xxxx" is padded with
  // six spaces, "C" is inserted between the y's without overwriting any, and "D" and "E" need new
  // lines of ten spaces. No undo list is attached, so the command runs without a batch.
  rig.Run("InsertRectangularString S=A\nB\nC\nD\nE");
  EXPECT_EQ(rig.State(),
            "0123456789Aabc\nxxxx      B\nyyyyyyyyyyCyy\n          D\n          E|");
}

TEST(TextEditingTest, MoveSelectionReinsertsTheDeletedObject) {
  for (TVXDataFormat format : {dfUTF16LE, dfUTF8}) {
    TUndoBase undo;  // outlives the model that refers to it
    TTextRig rig;
    rig.Model->Undo = &undo;
    rig.SetState(u"\u00abone|\u00bb two three", format);
    // Onto a position inside the selection: nothing.
    rig.Model->MoveSelection(&rig.Model->Caret());
    TTextCaretPos inside = rig.At(rig.Model->Caret().Offset / 2);
    // Half the caret's offset falls within "one" in both encodings: 3 of 6 bytes in UTF-16LE, 1 of
    // 3 in UTF-8.
    rig.Model->MoveSelection(&inside);
    EXPECT_EQ(rig.State(), "\u00abone|\u00bb two three");
    EXPECT_EQ(undo.UndoCount(), 0);
    // One word to the right: the moved text selected at its new place.
    TTextCaretPos target = rig.At(rig.Model->Caret().Offset * 8 / 3);  // before "three"
    // The caret's offset covers three characters, so 8/3 of it covers eight, the length of "one
    // two ": byte 16 in UTF-16LE and 8 in UTF-8. The target is given in terms of the text before
    // the move; once "one" is gone, the same place is character 5.
    rig.Model->MoveSelection(&target);
    EXPECT_EQ(rig.State(), " two \u00abone|\u00bbthree");
    ASSERT_EQ(undo.UndoCount(), 1);
    auto* step = dynamic_cast<TVXEditorUndoEdit*>(undo.UndoList().back().get());
    ASSERT_NE(step, nullptr);
    // One record for the deletion and one for the insertion. They refer to the same data object,
    // so the moved text isn't stored twice.
    ASSERT_EQ(step->Changes().size(), 2u);
    EXPECT_EQ(step->Changes()[0].Data, step->Changes()[1].Data);  // one object, shared
    undo.Undo();
    EXPECT_EQ(rig.State(), "\u00abone|\u00bb two three");
    undo.Redo();
    EXPECT_EQ(rig.State(), " two \u00abone|\u00bbthree");
    // Backwards, into virtual columns of a short line.
    rig.Model->SetOptions(editBeyondEOL);
    rig.SetState(u"ab\n\u00abxy|\u00bb", format);
    TTextCaretPos beyond = rig.At(0);
    // Column 4 lies two columns behind the end of "ab". The move has to turn them into real spaces
    // before "xy" goes in, and it leaves an empty second line behind.
    rig.Model->SetCaretColumn(beyond, 4, true, true, false);
    rig.Model->MoveSelection(&beyond);
    EXPECT_EQ(rig.State(), "ab  \u00abxy|\u00bb\n");
    rig.Model->Undo = nullptr;
  }
}

TEST(TextEditingTest, ACaseConversionWithoutASelectionKeepsTheCaret) {
  TUndoBase undo;  // outlives the model that refers to it
  TTextRig rig;
  rig.Model->Undo = &undo;
  rig.SetState(u"one\ntw|o three\nfour");
  rig.Model->ConvertUppercase();
  // Without a selection the caret's line is converted and its neighbours are left alone.
  EXPECT_EQ(rig.State(), "one\nTW|O THREE\nfour");
  ASSERT_EQ(undo.UndoCount(), 1);
  EXPECT_EQ(undo.UndoList().back()->GetCaption(), "uppercase");
  rig.SetState(u"say hel\u00ablo th|\u00bbere");
  rig.Model->ConvertTitleCase();
  // Title case needs whole words to know which letter comes first, so the selection grows to cover
  // "hello there" and stays that way. Uppercase, below, converts just the selected part of the
  // words.
  EXPECT_EQ(rig.State(), "say \u00abHello There|\u00bb");
  rig.SetState(u"say hel|\u00ablo th\u00bbere");
  rig.Model->ConvertUppercase();
  EXPECT_EQ(rig.State(), "say hel|\u00abLO TH\u00bbere");  // backward stays backward
  rig.Model->Undo = nullptr;
}

TEST(TextEditingTest, ReadOnlyModelsRefuseEveryCommand) {
  TTextRig rig;
  rig.SetState(u"a\u00abb|\u00bb\ncd");
  // Set after SetState, so that the text is loaded before the model starts to refuse changes.
  rig.Model->ReadOnly = true;
  for (const char* command :
       {"InsertString S=x", "InsertTypedCharWide C=120", "InsertRectangularString S=x", "NewLine",
        "InsertPageBreak", "Tab", "Backspace", "DeleteChar", "BeheadLine", "BeheadWord",
        "TruncateLine", "TruncateWord", "DeleteLine", "DeleteSelection", "DuplicateLine",
        "DuplicateSelection", "ConvertUppercase"}) {
    rig.Run(command);
    // The state isn't reset between the commands, so the selection has to survive them too. The
    // command's name is added to the message because the expected state is the same each time.
    EXPECT_EQ(rig.State(), "a\u00abb|\u00bb\ncd") << command;
  }
}


// Data whose n-th copy insertion fails.
class TFailingCopies final : public TVXEditorDataBuffered {
 public:
  // Counts down once per copy: with 2 the first insertion passes and the second throws. It then
  // stays at 0, so later insertions work again.
  int FailAt = 0;  // 0: never
  void InsertDataCopy(TVXDataCursor& cursor, TVXEditorData& source) override {
    // Thrown before the base class is called, so the failing insertion changes no data.
    if (FailAt > 0 && --FailAt == 0) throw EStreamError("disk gone");
    TVXEditorDataBuffered::InsertDataCopy(cursor, source);
  }
};

TEST(TextEditingTest, AFailedIndentRestoresTheSwitchesAndKeepsItsStep) {
  TUndoBase undo;  // outlives the model that refers to it
  TTextRig rig;
  rig.Model->Undo = &undo;
  auto data = std::make_unique<TFailingCopies>();
  data->InsertTextAt(0, u"ab\ncd\nef");
  data->Modified = false;
  // The model has to switch to the new data before rig.Data takes it over, because that assignment
  // frees the old object.
  rig.Model->SetData(data.get());
  rig.Data = std::move(data);
  rig.Model->SetOptions(0);
  rig.Model->SelectOffsets(false, 0, rig.Data->Size);
  // Set after the text was inserted and the selection made, so that only the indent's insertions
  // are counted. The lines are indented from the last to the first: "ef" gets its spaces and "cd"
  // fails.
  static_cast<TFailingCopies&>(*rig.Data).FailAt = 2;  // the last line goes in first
  undo.Clear();
  EXPECT_THROW(rig.Run("Tab"), EStreamError);
  // The indent changes these two switches while it inserts. If they stayed off after the error,
  // later insertions would no longer carry the caret and the selection's lower bound along.
  EXPECT_TRUE(rig.Model->MoveCaretOnInsert);
  EXPECT_TRUE(rig.Model->MoveLowerBoundOnInsert);
  EXPECT_EQ(rig.Model->UpdateCount(), 0);
  EXPECT_EQ(rig.Model->CommandLevel(), 0);
  EXPECT_EQ(rig.Model->UndoBatch(), nullptr);
  // Even after the error the tables must describe the text as it now is, with one line indented
  // and two not.
  ExpectFreshTables(rig, dfUTF16LE);
  WideString text;
  rig.Data->GetAllText(text);
  EXPECT_EQ(text, u"ab\ncd\n        ef");
  // The finished part isn't rolled back. It is kept as a single step, which the user can undo.
  ASSERT_EQ(undo.UndoCount(), 1);
  undo.Undo();
  rig.Data->GetAllText(text);
  EXPECT_EQ(text, u"ab\ncd\nef");
  rig.Model->Undo = nullptr;
}

// A character above U+FFFF goes whole in every deletion and every format
// that stores it as a pair of units (UTF-16) or one four-byte sequence.
TEST(TextEditingTest, DeletionsNeverSplitAPair) {
  struct TPairCase {
    const char* before;
    const char* command;
    const char* after;
  };
  // The typed "x" replaces the character behind the caret, since TypeOver is on for these cases;
  // the other commands delete. The word commands treat U+1F600 as a word apart from the letter
  // next to it and leave "a" and "b" in place.
  const TPairCase cases[] = {
      {"a\U0001F600|b", "Backspace", "a|b"},
      {"a|\U0001F600b", "DeleteChar", "a|b"},
      {"a|\U0001F600b", "InsertTypedCharWide C=120", "ax|b"},
      {"a\U0001F600|b", "BeheadWord", "a|b"},
      {"a|\U0001F600b", "TruncateWord", "a|b"},
  };
  for (const auto& c : cases) {
    // The character takes four bytes in each of these formats, but as one sequence, as two units
    // or as one unit, so the step back or forward is found differently.
    for (TVXDataFormat format : {dfUTF8, dfUTF16LE, dfUTF16BE, dfUTF32LE}) {
      SCOPED_TRACE(std::string(c.command) + " " + std::string(DataFormatNames[format]));
      TTextRig rig;
      rig.Model->TypeOver = true;
      rig.SetState(Utf8ToWide(c.before), format);
      rig.Run(c.command);
      EXPECT_EQ(rig.State(), c.after);
      AnsiString bytes, expected;
      rig.Data->GetAllBytes(format, bytes);
      WideString text = Utf8ToWide(c.after);
      // Removes the caret mark, so that what remains is the plain text expected. Encoded afresh in
      // the same format, it must equal the edited bytes, which would expose half a character left
      // behind.
      std::erase(text, u'|');
      TVXEditorDataBuffered::CreateFromText(text, format)->GetAllBytes(format, expected);
      EXPECT_EQ(bytes, expected);
    }
  }
}

}  // namespace
}  // namespace scandroft
