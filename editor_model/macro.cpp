/*
 * Stores commands as a name with key=value lines and reads them back. TMacroParamBuilder gathers
 * the lines, RecordCommand moves them into the recorder's macro, and TMacroCommand looks them up
 * by key. Suspending is a count, so it nests and each suspend needs its own resume.
 */
#include "editor_model/macro.h"

namespace scandroft {

TMacroCommand::TMacroCommand(TMacroRecorder* target, std::string commandName,
                             std::unique_ptr<TMacroParams> params)
    : Target(target), CommandName(std::move(commandName)), Params(std::move(params)) {}

std::optional<std::string> TMacroCommand::Value(std::string_view key) const {
  if (!Params) return std::nullopt;
  for (const std::string& line : *Params) {
    // The "=" must follow the key at once, so "App" does not match "Append=1". The size test keeps
    // that index inside the line, and the first match wins.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
        line[key.size()] == '=')
      return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

WideString TMacroCommand::Text(std::string_view key) const {
  std::optional<std::string> value = Value(key);
  return value ? Utf8ToWide(*value) : WideString();
}

void RecordCommand(TMacroRecorder& link, std::string commandName,
                   std::unique_ptr<TMacroParams> params, bool suspend) {
  if (link.Macro) {
    link.Macro->Commands.push_back(
        std::make_unique<TMacroCommand>(&link, std::move(commandName), std::move(params)));
  }
  // Outside the macro test, so the count rises even when nothing was stored and a later
  // ResumeRecording still balances it.
  if (suspend) SuspendRecording(link);
}

bool IsRecording(const TMacroRecorder& recorder) {
  return recorder.Macro && recorder.SuspendCount == 0;
}

void SuspendRecording(TMacroRecorder& recorder) { ++recorder.SuspendCount; }

void ResumeRecording(TMacroRecorder& recorder) { --recorder.SuspendCount; }

void TMacroParamBuilder::Add(std::string_view key, std::string value) {
  if (!FParams) FParams = std::make_unique<TMacroParams>();
  FParams->push_back(std::string(key) + "=" + value);
}

TMacroParamBuilder& TMacroParamBuilder::Flag(std::string_view key, bool value) {
  if (value) Add(key, "1");
  return *this;
}

TMacroParamBuilder& TMacroParamBuilder::Text(std::string_view key, WideStringView text) {
  Add(key, WideToUtf8(text));
  return *this;
}

TMacroParamBuilder& TMacroParamBuilder::Char(std::string_view key, unsigned code) {
  Add(key, std::to_string(code));
  return *this;
}

}  // namespace scandroft
