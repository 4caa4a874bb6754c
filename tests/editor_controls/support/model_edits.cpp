/*
 * Runs random edits, undo, redo and scrolling on a syntax-coloured model and checks the page after
 * each command that was carried out. A round colours the page, compares its runs with the styles
 * of the whole text, then compares its paint log with that of a fresh model holding the same text.
 * One seeded generator picks commands and texts, so a seed repeats its commands. The first
 * mismatch ends the run and is returned with the history that led to it.
 */
#include "tests/editor_controls/support/model_edits.h"

#include <algorithm>
#include <limits>
#include <random>

#include "editor_controls/syntax/syntax_data.h"
#include "platform/dispatcher.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft::test {

namespace {

// Shows newlines as bars, so the history stays on one line.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? '|' : c;
  return out;
}

// The page of the model, coloured: a thread that has not got there yet is
// waited for.
void ColourPage(TSyntaxRig& rig) {
  TVXEditorSyntax& model = *rig.Model;
  const std::int32_t last = std::min(model.MoveVisibleLine(model.TopLine(), model.LinesPerPage(), -1) + 1,
                                     model.LineRecCount() - 1);
  const std::int64_t start = model.LineStart(model.TopLine());
  const std::int64_t stop = model.Lines()[last].Start;
  // The limit of 1000 tries keeps a thread that never gets there from hanging the test. The call
  // after the loop is made whether or not the wait succeeded.
  for (int tries = 0; model.ThreadWaiting() && tries < 1000; ++tries) {
    CheckSynchronize(1);
    model.ParseRange(true, start, stop);
  }
  model.ParseRange(false, start, stop);
}

// Where the page's runs differ from a whole parse; "" when they agree.
std::string CheckPageRuns(TSyntaxRig& rig) {
  TVXEditorSyntax& model = *rig.Model;
  const std::string text = rig.Text();
  const std::vector<std::int32_t> expected = ToyStyles(text, true);
  const std::int32_t last = std::min(model.MoveVisibleLine(model.TopLine(), model.LinesPerPage(), -1) + 1,
                                     model.LineRecCount() - 1);
  TSyntaxData& state = *model.SyntaxData();
  // Held for the whole loop, because the parser's thread may be writing the same runs.
  TSyntaxDataLock lock(state);
  for (std::int64_t pos = model.LineStart(model.TopLine()); pos < model.Lines()[last].Start;
       ++pos) {
    std::int64_t runStart = 0;
    const std::int32_t style = state.GetRunAt(runStart, pos);
    if (style != expected[static_cast<std::size_t>(pos)])
      return "style " + std::to_string(style) + " at " + std::to_string(pos) + ", expected " +
             std::to_string(expected[static_cast<std::size_t>(pos)]);
  }
  return "";
}

// The first line where two logs differ.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Both logs are equal up to the mismatch, so a line start found in one holds for the other. For
  // "ab\ncd" and "ab\ncx", at is 4 and from is 3, which prints "cd" and "cx".
  std::size_t from = a.rfind('\n', at);
  from = from == std::string::npos ? 0 : from + 1;
  auto line = [&](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
  return "\n  " + line(a) + "\n  " + line(b);
}

}  // namespace

std::string RunRandomModelCommands(std::uint32_t seed, int commands, std::int64_t syncLimit) {
  std::mt19937 random(seed);
  auto below = [&](std::int64_t n) {
    // A bound of zero or less gives 0, as the distribution needs a range that is not empty.
    return n <= 0 ? 0 : std::uniform_int_distribution<std::int64_t>(0, n - 1)(random);
  };
  TSyntaxRig rig;
  TBlockParser parser;
  parser.SyncLimit = syncLimit;
  rig.Load(RandomToyText(random, 300 + static_cast<int>(below(600))));
  rig.Model->SetSyntaxParser(&parser);
  TBlockParser wholeParser;
  // No text exceeds this limit, so the reference page is coloured without the thread.
  wholeParser.SyncLimit = std::numeric_limits<std::int64_t>::max();
  std::string history;
  for (int i = 0; i < commands; ++i) {
    const std::int64_t size = rig.Data->Size;
    // The added one lets the position fall at the very end of the text.
    const std::int64_t at = below(size + 1);
    // Typing has two of the seven cases and so comes up twice as often as each other command.
    switch (below(7)) {
      case 0:
      case 1: {
        std::string typed = RandomToyText(random, 1);
        history += " type@" + std::to_string(at) + ":" + Escaped(typed);
        rig.Type(at, typed);
        break;
      }
      case 2: {
        // Capped to what is left: at 97 of 100 bytes, a draw of 8 removes 3. At the end of the
        // text count is 0, and the command is skipped unchecked, though it still counts towards
        // commands.
        const std::int64_t count = std::min<std::int64_t>(1 + below(8), size - at);
        if (count <= 0) continue;
        history += " del@" + std::to_string(at) + "+" + std::to_string(count);
        rig.Delete(at, count);
        break;
      }
      case 3: {
        std::string pasted = RandomToyText(random, 2 + static_cast<int>(below(20)));
        history += " paste@" + std::to_string(at) + ":" + Escaped(pasted);
        rig.Paste(at, pasted);
        break;
      }
      case 4:
        if (!rig.Undo()) continue;
        history += " undo";
        break;
      case 5:
        if (!rig.Redo()) continue;
        history += " redo";
        break;
      default: {
        const std::int32_t top = static_cast<std::int32_t>(below(rig.Model->LastLine() + 1));
        history += " top " + std::to_string(top);
        rig.Model->SetTopLine(top);
        break;
      }
    }
    CheckSynchronize();
    ColourPage(rig);
    if (std::string fault = CheckPageRuns(rig); !fault.empty())
      return "seed " + std::to_string(seed) + ": " + fault + " after" + history;
    // The page as painted, beside the same page of a fresh model (both
    // from the left edge).
    rig.Model->SetHorzScroll(0);
    // Throws away what the command itself painted, so that painted holds just the one full page.
    rig.TakePaint();
    rig.PaintPage();
    const std::string painted = rig.TakePaint();
    TSyntaxRig whole;
    whole.Load(rig.Text());
    whole.Model->SetSyntaxParser(&wholeParser);
    // The fresh model takes over caret, top line and scroll, as a difference in these could change
    // the paint without any fault in the colouring. The top line is set after the caret, so it has
    // the last word on scrolling.
    whole.Place(rig.Model->Caret().Offset);
    whole.Model->SetTopLine(rig.Model->TopLine());
    whole.Model->SetHorzScroll(0);
    whole.TakePaint();
    whole.PaintPage();
    if (const std::string expected = whole.TakePaint(); painted != expected)
      return "seed " + std::to_string(seed) + ": the page paints otherwise after" + history +
             FirstDifference(painted, expected);
  }
  return "";
}

}  // namespace scandroft::test
