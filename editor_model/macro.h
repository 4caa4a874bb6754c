// Recording editor commands as macros.
//
// Every command of a model reports itself, by name and parameters, to the
// recorder attached to the model's view, then suspends recording while it
// runs, so that the commands it calls are not recorded too. No recorder is
// attached in the program; the tests use one to script commands.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TMacroRecorder;

// One parameter per line: key, "=", value. A Boolean is "Key=1" when true
// and absent when false; a text is UTF-8; a character is "C=" and its code
// in decimal.
using TMacroParams = std::vector<std::string>;

class TMacroCommand {
 public:
  TMacroCommand(TMacroRecorder* target, std::string commandName,
                std::unique_ptr<TMacroParams> params);

  TMacroRecorder* Target;  // not owned: the recorder to replay on
  std::string CommandName;
  std::unique_ptr<TMacroParams> Params;  // null when no parameter applies

  // The value after "key=", nullopt when the key is absent.
  std::optional<std::string> Value(std::string_view key) const;
  bool Flag(std::string_view key) const { return Value(key) == "1"; }
  WideString Text(std::string_view key) const;
};

struct TMacro {
  std::vector<std::unique_ptr<TMacroCommand>> Commands;
};

// What a recorder attached to a view offers: the macro being recorded and
// a suspend counter. Recording happens only with a macro and the counter 0.
class TMacroRecorder {
 public:
  virtual ~TMacroRecorder() = default;
  std::unique_ptr<TMacro> Macro;  // null when not recording
  int SuspendCount = 0;
};

// Appends a command to the recorder's macro; with `suspend` the recorder's
// counter goes up (the command resumes it when it ends).
void RecordCommand(TMacroRecorder& link, std::string commandName,
                   std::unique_ptr<TMacroParams> params, bool suspend);
bool IsRecording(const TMacroRecorder& recorder);
void SuspendRecording(TMacroRecorder& recorder);
void ResumeRecording(TMacroRecorder& recorder);

// Builds a parameter list; Take() gives null when nothing was added.
class TMacroParamBuilder {
 public:
  TMacroParamBuilder& Flag(std::string_view key, bool value);
  TMacroParamBuilder& Text(std::string_view key, WideStringView text);
  TMacroParamBuilder& Char(std::string_view key, unsigned code);
  std::unique_ptr<TMacroParams> Take() { return std::move(FParams); }

 private:
  void Add(std::string_view key, std::string value);
  std::unique_ptr<TMacroParams> FParams;
};

}  // namespace scandroft
