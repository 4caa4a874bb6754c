// modeltool undo FILE: reads an undo history and writes it back to
// standard output; the status says whether that gave the same bytes.
#include <cstdio>
#include <memory>
#include <string>

#include "model/undo/undo_history.h"
#include "platform/streams.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

int UndoCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  TMemoryStream input;
  input.LoadFromFile(args[0]);
  std::unique_ptr<TScandroftUndo> history = TScandroftUndo::CreateFromStream(args[0], input);
  TMemoryStream output;
  history->SaveToStream(output);
  const std::string written = output.ToString();
  Print(written);
  if (written == input.ToString()) return 0;
  std::fprintf(stderr, "modeltool: %s is not written back as it was\n", args[0].c_str());
  return 1;
}

}  // namespace scandroft::modeltool
