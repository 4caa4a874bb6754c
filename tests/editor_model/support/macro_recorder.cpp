/*
 * Turns macros into text and runs them on a model. ReplayMacro takes the commands in order,
 * ReplayCommand finds each name in a table, and the entry found there unpacks the named parameters
 * into the arguments of the matching method. Command and parameter names therefore have to agree
 * with those the model records.
 */
#include "tests/editor_model/support/macro_recorder.h"

#include <functional>
#include <map>

#include "editor_model/viewable_editor.h"
#include "platform/exceptions.h"

namespace scandroft::test {

std::string DescribeMacro(const TMacro& macro) {
  std::string text;
  for (const auto& command : macro.Commands) {
    text += command->CommandName;
    // Params is null for a command without parameters, which then gives just its name:
    // "NewLine\n".
    if (command->Params)
      for (const std::string& line : *command->Params) text += " " + line;
    text += "\n";
  }
  return text;
}

namespace {

using TReplay = std::function<void(TVXViewableEditor&, const TMacroCommand&)>;

// The table is a local static, built on the first call and shared by later ones. It is returned by
// reference, so iterators into it stay valid.
const std::map<std::string, TReplay>& ReplayTable() {
  using M = TVXViewableEditor;
  using C = TMacroCommand;
  // Keys have to be unique, since the map keeps just one entry per name. A command that records
  // nothing to read gets fixed arguments, such as null for MoveSelection and false for
  // PasteFromClipboard.
  static const std::map<std::string, TReplay> table = {
      {"Backspace", [](M& m, const C&) { m.Backspace(); }},
      {"BeheadLine", [](M& m, const C&) { m.BeheadLine(); }},
      {"BeheadWord", [](M& m, const C&) { m.BeheadWord(); }},
      {"BeginSelection", [](M& m, const C&) { m.BeginSelection(); }},
      {"CaretDown",
       [](M& m, const C& c) {
         // Recording leaves out false flags, so a name missing from the list has to read as false:
         // "CaretDown WholePage=1 ExpandSel=1 Rectangular=1" becomes CaretDown(true, false, true,
         // false, true).
         m.CaretDown(c.Flag("WholePage"), c.Flag("WholeUnit"), c.Flag("ExpandSel"),
                     c.Flag("ScrollAlong"), c.Flag("Rectangular"));
       }},
      {"CaretEnd",
       [](M& m, const C& c) {
         // The order differs from CaretDown: WholeText comes first and there is no ScrollAlong.
         // All arguments are bools, so the compiler would not notice two of them swapped.
         m.CaretEnd(c.Flag("WholeText"), c.Flag("WholePage"), c.Flag("ExpandSel"),
                    c.Flag("Rectangular"));
       }},
      {"CaretHome",
       [](M& m, const C& c) {
         m.CaretHome(c.Flag("WholeText"), c.Flag("WholePage"), c.Flag("ExpandSel"),
                     c.Flag("Rectangular"));
       }},
      {"CaretLeft",
       [](M& m, const C& c) {
         m.CaretLeft(c.Flag("WholeUnit"), c.Flag("ExpandSel"), c.Flag("Rectangular"));
       }},
      {"CaretRight",
       [](M& m, const C& c) {
         m.CaretRight(c.Flag("WholeUnit"), c.Flag("ExpandSel"), c.Flag("Rectangular"));
       }},
      {"CaretUp",
       [](M& m, const C& c) {
         m.CaretUp(c.Flag("WholePage"), c.Flag("WholeUnit"), c.Flag("ExpandSel"),
                   c.Flag("ScrollAlong"), c.Flag("Rectangular"));
       }},
      {"ClearSearchRange", [](M& m, const C&) { m.ClearSearchRange(); }},
      // Not recorded by the models, but handy in scripts.
      {"ConvertInvertCase", [](M& m, const C&) { m.ConvertInvertCase(); }},
      {"ConvertLowercase", [](M& m, const C&) { m.ConvertLowercase(); }},
      {"ConvertTitleCase", [](M& m, const C&) { m.ConvertTitleCase(); }},
      {"ConvertUppercase", [](M& m, const C&) { m.ConvertUppercase(); }},
      {"ClearSelection", [](M& m, const C&) { m.ClearSelection(); }},
      {"CopyToClipboard", [](M& m, const C& c) { m.CopyToClipboard(c.Flag("Append")); }},
      {"CutToClipboard", [](M& m, const C& c) { m.CutToClipboard(c.Flag("Append")); }},
      {"DeleteChar", [](M& m, const C&) { m.DeleteChar(); }},
      {"DeleteLine", [](M& m, const C&) { m.DeleteLine(); }},
      {"DeleteSelection", [](M& m, const C&) { m.DeleteSelection(); }},
      {"DropText",
       [](M& m, const C& c) {
         // The position is not part of the recording, so the text drops at the caret the replayed
         // commands have reached by now. The text itself goes under "Before", as in
         // DropTextBeforeAfter.
         m.DropText(m.GetCaret(), c.Text("Before"), c.Flag("Select"), c.Flag("Rectangular"),
                    c.Flag("Indent"));
       }},
      {"DropTextBeforeAfter",
       [](M& m, const C& c) {
         m.DropTextBeforeAfter(m.GetCaret(), c.Text("Before"), c.Text("After"), c.Flag("Select"),
                               c.Flag("Indent"));
       }},
      {"DuplicateLine", [](M& m, const C&) { m.DuplicateLine(); }},
      {"DuplicateSelection", [](M& m, const C&) { m.DuplicateSelection(nullptr); }},
      {"EndSelection", [](M& m, const C&) { m.EndSelection(); }},
      {"ExpandSelection",
       [](M& m, const C& c) { m.ExpandSelection(c.Flag("FixedStart"), c.Flag("Rectangular")); }},
      {"GoToPrevEditPos", [](M& m, const C&) { m.GoToPrevEditPos(); }},
      {"InsertPageBreak", [](M& m, const C&) { m.InsertPageBreak(); }},
      {"InsertRectangularString", [](M& m, const C& c) { m.InsertRectangularString(c.Text("S")); }},
      {"InsertString", [](M& m, const C& c) { m.InsertString(c.Text("S")); }},
      {"InsertTypedChar",
       [](M& m, const C& c) { m.InsertTypedChar(static_cast<char>(std::stoi(*c.Value("C")))); }},
      {"InsertTypedCharWide",
       [](M& m, const C& c) {
         // The code is stored in decimal: "C=8364" gives U+20AC. InsertTypedChar above works
         // alike, and its cast to char turns 233 back into the byte 0xE9.
         m.InsertTypedCharWide(static_cast<WideChar>(std::stoi(*c.Value("C"))));
       }},
      {"InsertTypedText", [](M& m, const C& c) { m.InsertTypedText(c.Text("S")); }},
      {"InstantSearch", [](M& m, const C& c) { m.InstantSearch(c.Flag("Backward")); }},
      {"MoveSelection", [](M& m, const C&) { m.MoveSelection(nullptr); }},
      {"NewLine", [](M& m, const C&) { m.NewLine(); }},
      {"PasteFromClipboard", [](M& m, const C&) { m.PasteFromClipboard(false); }},
      {"SelectAll", [](M& m, const C&) { m.SelectAll(); }},
      {"SelectFullParas", [](M& m, const C&) { m.SelectFullParas(); }},
      {"SelectFullUnits", [](M& m, const C&) { m.SelectFullUnits(); }},
      {"Tab", [](M& m, const C& c) { m.Tab(c.Flag("Backward")); }},
      {"TruncateLine", [](M& m, const C&) { m.TruncateLine(); }},
      {"TruncateWord", [](M& m, const C&) { m.TruncateWord(); }},
  };
  return table;
}

}  // namespace

void ReplayCommand(TVXViewableEditor& model, const TMacroCommand& command) {
  const auto& table = ReplayTable();
  auto it = table.find(command.CommandName);
  // The name is checked before anything runs, so an unknown command leaves the model as it was.
  if (it == table.end()) throw EArgumentError("unknown command %s", {command.CommandName});
  it->second(model, command);
}

void ReplayMacro(TVXViewableEditor& model, const TMacro& macro) {
  // An exception ends the replay at the command that raised it; the commands before it have
  // already taken effect.
  for (const auto& command : macro.Commands) ReplayCommand(model, *command);
}

}  // namespace scandroft::test
