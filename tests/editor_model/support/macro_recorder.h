// A macro recorder for tests, and a replayer that runs recorded commands
// on a model by their names: recorded macros double as command scripts.
#pragma once

#include <memory>
#include <string>

#include "editor_model/macro.h"

namespace scandroft {
class TVXViewableEditor;
}

namespace scandroft::test {

class TTestMacroRecorder final : public TMacroRecorder {
 public:
  void StartRecording() { Macro = std::make_unique<TMacro>(); }
  std::unique_ptr<TMacro> StopRecording() { return std::move(Macro); }
};

// One line per command: the name, then its parameter lines, space-separated.
std::string DescribeMacro(const TMacro& macro);

// Runs a recorded command on model; commands that take a position act at
// the caret. An unknown name raises EArgumentError.
void ReplayCommand(TVXViewableEditor& model, const TMacroCommand& command);
void ReplayMacro(TVXViewableEditor& model, const TMacro& macro);

}  // namespace scandroft::test
