// edscript: runs editor commands on a file's text model and prints what
// they left, for trying commands out and writing tests.
//
//   edscript [--format NAME] FILE COMMAND...
//
// Each COMMAND is one argument: a command line as a macro records it
// ("CaretRight WholeUnit=1 ExpandSel=1"), or "Undo", "Redo",
// "SetCaretOffset N", "Save" (over FILE, atomically), "Print" (the state so
// far). At the end it prints the state: the text with "|" at the caret and
// "«" "»" around the selection, the caret's line and column, and the undo
// and redo captions. Exit 0, or 2 on a bad command line or a file that does
// not load.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

int Usage() {
  std::fputs("usage: edscript [--format NAME] FILE COMMAND...\n", stderr);
  return 2;
}

void Print(test::TTextRig& rig, TUndoBase& undo) {
  std::printf("%s\n", rig.State().c_str());
  const TTextCaretPos& caret = rig.Model->Caret();
  std::printf("caret %d:%d, offset %lld%s\n", caret.Line + 1, caret.Column + 1,
              static_cast<long long>(caret.Offset), rig.Data->Modified ? ", modified" : "");
  for (const auto& item : undo.UndoList()) std::printf("undo: %s\n", item->GetCaption().c_str());
  for (auto it = undo.RedoList().rbegin(); it != undo.RedoList().rend(); ++it)
    std::printf("redo: %s\n", (*it)->GetCaption().c_str());
}

TVXDataFormat FormatNamed(const std::string& name) {
  for (std::size_t i = 0; i < DataFormatNames.size(); ++i)
    if (DataFormatNames[i] == name) return static_cast<TVXDataFormat>(i);
  throw EArgumentError("unknown format %s", {name});
}

int Run(const std::vector<std::string>& args) {
  std::size_t at = 0;
  TVXDataFormat format = dfUTF8;
  if (args.size() > 1 && args[0] == "--format") {
    format = FormatNamed(args[1]);
    at = 2;
  }
  if (at >= args.size()) return Usage();
  test::TTextRig rig;
  TUndoBase undo;
  rig.Model->Undo = &undo;
  auto file = std::make_unique<TVXEditorFile>();
  TVXEditorFile& data = *file;
  data.LoadFromFile(args[at], {}, format);
  rig.Model->SetData(file.get());
  rig.Data = std::move(file);
  undo.SetSavePoint();
  for (++at; at < args.size(); ++at) {
    const std::string& command = args[at];
    if (command == "Undo") {
      if (undo.UndoCount() > 0) undo.Undo();
    } else if (command == "Redo") {
      if (undo.RedoCount() > 0) undo.Redo();
    } else if (command.rfind("SetCaretOffset ", 0) == 0) {
      rig.Model->ClampOffset(std::stoll(command.substr(15)));
    } else if (command == "Save") {
      data.Save("", data.HasByteOrderMark);  // the file keeps its mark
      data.Modified = false;
      undo.SetSavePoint();
    } else if (command == "Print") {
      Print(rig, undo);
      std::printf("--\n");
    } else {
      rig.Run(command);
    }
  }
  Print(rig, undo);
  rig.Model->Undo = nullptr;
  return 0;
}

}  // namespace
}  // namespace scandroft

int main(int argc, char** argv) {
  scandroft::InitFoundations();
  try {
    return scandroft::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "edscript: %s\n", e.what());
    return 2;
  }
}
