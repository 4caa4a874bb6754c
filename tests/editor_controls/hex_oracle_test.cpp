// Random command runs on the hexadecimal model, each command mirrored on a
// plain byte string from the model's caret and selection before it: the
// bytes must agree after every command, undoing everything must give back
// the first bytes, caret and selection, and redoing everything the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

#include "editor_controls/hex/editor_hex.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/editor_model/support/fake_clipboard.h"

namespace scandroft::test {
namespace {

// Model and mirror run side by side. Step sends one random command to the model and applies the
// expected effect to FBytes, working from the caret and selection read off the model beforehand.
// The mirror has no caret of its own, so caret moves are checked just for staying within the data
// and by the comparison of states after undo and redo.
class THexOracle {
 public:
  explicit THexOracle(unsigned seed) : FRandom(seed) {}

  // An ASSERT in here returns from Run alone, so the caller has to look for a failure itself. FLog
  // collects the steps so far with the state after each and is printed with a failure to show what
  // led to it.
  void Run(int steps) {
    std::string start;
    for (int i = Pick(0, 40); i > 0; --i) start.push_back(static_cast<char>(Pick(0, 255)));
    FRig.Load(start);
    FBytes = start;
    const std::string startState = FRig.State();
    for (int step = 0; step < steps; ++step) {
      const std::string name = Step();
      ASSERT_EQ(ToHex(FRig.Bytes()), ToHex(FBytes)) << FLog << "after " << name << " (step " << step << ")";
      ASSERT_LE(FRig.Model->Caret().Offset, std::int64_t(FBytes.size())) << name;
      FLog += name + " -> " + FRig.State() + "\n";
    }
    const std::string endBytes = FBytes, endState = FRig.State();
    // Several keys can share one undo step, so the number of steps is not known here and the loop
    // runs until Undo finds nothing.
    while (FRig.Undo()) {
    }
    EXPECT_EQ(ToHex(FRig.Bytes()), ToHex(start)) << FLog;
    EXPECT_EQ(FRig.State(), startState) << FLog;
    while (FRig.Redo()) {
    }
    EXPECT_EQ(ToHex(FRig.Bytes()), ToHex(endBytes)) << FLog;
    EXPECT_EQ(FRig.State(), endState) << FLog;
  }

 private:
  // A seed repeats its run with the same standard library. The standard fixes what mt19937 yields
  // but not how the distribution uses it, so another library may draw other commands.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
  std::int64_t Size() const { return static_cast<std::int64_t>(FBytes.size()); }
  std::int64_t Caret() const { return FRig.Model->Caret().Offset; }
  void Selection(std::int64_t& low, std::int64_t& high) const {
    FRig.Model->Selection().GetOrderedOffsets(low, high);
  }
  std::string RandomBytes(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(Pick(0, 255)));
    return bytes;
  }
  // Where a position lands when [low, high) is deleted.
  static std::int64_t AfterDeletion(std::int64_t p, std::int64_t low, std::int64_t high) {
    // With 5 to 10 deleted, 12 becomes 7, 7 becomes 5 and 3 stays 3.
    return p >= high ? p - (high - low) : std::min(p, low);
  }
  void DeleteMirror(std::int64_t low, std::int64_t high) {
    // Equal bounds erase nothing, so callers need not test for an empty selection.
    FBytes.erase(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
  }

  // Restates the rule for pasted digit pairs apart from the model, so that the two can disagree:
  // "4 1" passes, "414" and blank text do not. The unsigned char keeps bytes above 127 valid as
  // arguments of isxdigit.
  static bool SpellsBytes(const std::string& text) {
    int digits = 0;
    for (unsigned char ch : text) {
      if (ch <= 32) continue;
      if (!std::isxdigit(ch)) return false;
      ++digits;
    }
    return digits > 0 && digits % 2 == 0;
  }
  std::string Step();

  std::mt19937 FRandom;
  THexRig FRig;
  TClipboardScope FClipboard;
  std::string FBytes;
  std::string FLog;
};

std::string THexOracle::Step() {
  TVXEditorHex& m = *FRig.Model;
  const std::int64_t b = m.BytesPerRow();
  // Caret and selection are read first, because the command may move both and the mirror needs
  // them as they were.
  const std::int64_t c = Caret();
  std::int64_t low = 0, high = 0;
  Selection(low, high);
  // Digits and pastes have two numbers each and so come up twice as often as the others; 21 falls
  // to the default.
  switch (Pick(0, 21)) {
    case 0:
    case 1: {  // a hexadecimal digit, either mode, either nibble
      m.TypeOver = Pick(0, 1) == 1;
      m.SetCaretTo(true, Pick(0, 1) == 1, c);
      // The digit is read back from the model and not taken from the draw, so the mirror follows
      // the position the model really accepted.
      const bool second = m.Caret().SecondNibble;
      const int digit = Pick(0, 15);
      m.InsertTypedChar("0123456789abcdef"[digit]);
      // Inside the data a low digit, or either digit when typing over, changes half a byte: digit
      // A turns 3C into 3A as the low half and into AC as the high one. At the end there is no
      // byte to change, so even a low digit inserts a new one, with the digit in its high half.
      if ((second || m.TypeOver) && c < Size()) {
        auto& byte = reinterpret_cast<unsigned char&>(FBytes[static_cast<std::size_t>(c)]);
        byte = second ? static_cast<unsigned char>((byte & 0xF0) | digit)
                      : static_cast<unsigned char>((digit << 4) | (byte & 0x0F));
      } else {
        FBytes.insert(static_cast<std::size_t>(c), 1, static_cast<char>(digit << 4));
      }
      return std::string("digit ") + (m.TypeOver ? "over " : "insert ") +
             (second ? "low" : "high");
    }
    case 2: {  // a character in the characters' column
      m.TypeOver = Pick(0, 1) == 1;
      m.SwitchCaretColumn(false);
      const char ch = static_cast<char>(Pick(0, 255));
      m.InsertTypedChar(ch);
      // A selection is replaced even when typing over. The caret need not be at an end of it:
      // after SelectAll it can be in the middle, and the character then goes in at 0, where
      // AfterDeletion puts it.
      if (m.TypeOver && c < Size() && low == high) {
        FBytes[static_cast<std::size_t>(c)] = ch;
      } else {
        DeleteMirror(low, high);
        FBytes.insert(static_cast<std::size_t>(AfterDeletion(c, low, high)), 1, ch);
      }
      return "character";
    }
    case 3:
      m.Backspace();
      // Backspace and DeleteChar take the byte next to the caret even if there is a selection, and
      // do nothing at the start and at the end of the data.
      if (c > 0) FBytes.erase(static_cast<std::size_t>(c - 1), 1);
      return "Backspace";
    case 4:
      m.DeleteChar();
      if (c < Size()) FBytes.erase(static_cast<std::size_t>(c), 1);
      return "DeleteChar";
    case 5: {
      m.DeleteLine();
      // With 8 bytes a row and the caret at 11 the row is 8 to 16, cut off at the size. In an
      // empty last row start equals the size and nothing goes.
      const std::int64_t start = c - c % b;
      if (start < Size())
        FBytes.erase(static_cast<std::size_t>(start),
                     static_cast<std::size_t>(std::min(start + b, Size()) - start));
      return "DeleteLine";
    }
    case 6:
      m.DeleteSelection();
      DeleteMirror(low, high);
      return "DeleteSelection";
    case 7: {
      m.DuplicateLine();
      const std::int64_t start = c - c % b;
      if (start < Size()) {
        // A partial last row is doubled with just the bytes it has, directly behind them.
        const std::int64_t end = std::min(start + b, Size());
        FBytes.insert(static_cast<std::size_t>(end),
                      FBytes.substr(static_cast<std::size_t>(start),
                                    static_cast<std::size_t>(end - start)));
      }
      return "DuplicateLine";
    }
    case 8: {
      m.DuplicateSelection(nullptr);
      // The copy goes in at the caret, not behind the selection; an empty selection adds nothing.
      FBytes.insert(static_cast<std::size_t>(c),
                    FBytes.substr(static_cast<std::size_t>(low),
                                  static_cast<std::size_t>(high - low)));
      return "DuplicateSelection";
    }
    case 9:
    case 10: {  // pasted text: digit pairs into the digits, bytes otherwise
      // Another program's text is text: plain ASCII comes in as it is.
      std::string bytes = RandomBytes(Pick(1, 6));
      // Folds each byte into the codes 32 to 95.
      for (char& ch : bytes) ch = static_cast<char>(' ' + (ch & 63));
      std::string text = bytes;
      const bool hexText = Pick(0, 2) > 0;
      if (hexText) text = ToHex(bytes) + (Pick(0, 1) ? "\r\n" : "");
      m.SwitchCaretColumn(Pick(0, 1) == 1);
      FClipboard.Backend.PlaceForeign({{cfText, text}});
      m.PasteFromClipboard(false);
      // Any text that spells digit pairs pastes as bytes into the digits.
      bytes = m.Caret().InHex && SpellsBytes(text) ? FromHex(text) : text;
      // A paste adds bytes at the caret and leaves the selected ones in place.
      FBytes.insert(static_cast<std::size_t>(c), bytes);
      return hexText ? "paste hex text" : "paste bytes";
    }
    case 11: {
      const int mode = Pick(0, 1);
      const std::int64_t s = m.Selection().StartOffset;
      if (mode == 0)
        m.ConvertUppercase();
      else
        m.ConvertLowercase();
      std::int64_t from = low, to = high;
      if (low == high) {  // the row of the empty selection, unless it is at a row start
        // With 8 bytes a row and s at 11 this gives 8 to 16. With s at 8 both bounds are 8, since
        // (8 + 7) / 8 * 8 is 8, and nothing is converted.
        from = s - s % b;
        to = std::min((s + b - 1) / b * b, Size());
      }
      for (std::int64_t i = from; i < to; ++i) {
        char& ch = FBytes[static_cast<std::size_t>(i)];
        // The mirror changes plain ASCII letters alone; bytes above 127 must come through
        // untouched.
        if (mode == 0 && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (mode == 1 && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
      }
      return mode == 0 ? "ConvertUppercase" : "ConvertLowercase";
    }
    case 12: {  // drop a text somewhere
      const std::int64_t at = Pick(0, static_cast<int>(Size()));
      const std::string text = RandomBytes(Pick(1, 3));
      std::string ascii;
      // The letters A to P take one byte each in UTF-8, so the mirror can insert the same string.
      for (char ch : text) ascii.push_back(static_cast<char>('A' + (ch & 15)));
      m.DropText(THexCaretPos(at, false, false), Utf8ToWide(ascii), Pick(0, 1) == 1, false, false);
      FBytes.insert(static_cast<std::size_t>(at), ascii);
      return "DropText";
    }
    case 13: {  // move the selection elsewhere
      if (low == high) return "MoveSelection (none)";
      const std::int64_t at = Pick(0, static_cast<int>(Size()));
      const THexCaretPos target(at, false, false);
      m.MoveSelection(&target);
      // A target inside the selection or at either end of it leaves the bytes as they are.
      if (at >= low && at <= high) return "MoveSelection (inside)";
      const std::string moved = FBytes.substr(static_cast<std::size_t>(low),
                                              static_cast<std::size_t>(high - low));
      FBytes.erase(static_cast<std::size_t>(low), moved.size());
      // The bytes are erased first, so a target behind them shifts down: moving 2 to 5 to offset 9
      // inserts at 9 - 3 = 6.
      FBytes.insert(static_cast<std::size_t>(at > high ? at - (high - low) : at), moved);
      return "MoveSelection";
    }
    case 14:
      // The commands from here on change no bytes, so FBytes stays as it is. They give the editing
      // commands after them a varied caret and selection to start from.
      m.SelectAll();
      return "SelectAll";
    case 15:
      m.CaretRight(false, true, false);
      return "CaretRight ExpandSel";
    case 16:
      m.CaretLeft(Pick(0, 1) == 1, Pick(0, 1) == 1, false);
      return "CaretLeft";
    case 17:
      m.CaretDown(false, false, Pick(0, 1) == 1, false, false);
      return "CaretDown";
    case 18:
      m.CaretUp(false, false, Pick(0, 1) == 1, false, false);
      return "CaretUp";
    case 19:
      m.ClampOffset(Pick(0, static_cast<int>(Size())));
      return "ClampOffset";
    case 20:
      m.SelectFullParas();
      return "SelectFullParas";
    default:
      m.ClearSelection();
      return "ClearSelection";
  }
}

TEST(HexOracleTest, RandomCommandsAgreeWithAByteString) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    // Adds the seed to failure messages, so that one failing run can be repeated alone.
    SCOPED_TRACE("seed " + std::to_string(seed));
    THexOracle oracle(seed);
    oracle.Run(60);
    // Stops at the first failing seed, which keeps its log from being buried under those of later
    // ones.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace scandroft::test
