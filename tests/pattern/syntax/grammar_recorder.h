// A grammar subclass that writes down every callback as "Name start-end".
#pragma once

#include <string>

#include "pattern/syntax/regex_grammar.h"

namespace scandroft::test {

// Record runs the base class's grammar over a text and returns the trace its callbacks leave in
// FLog. The macro makes one override per callback, each handing over to Log, which appends an
// entry and answers grReject or grContinue, so Rejects must be set before Record.
class TGrammarRecorder : public TRegexParserBase {
 public:
  explicit TGrammarRecorder(bool allowPlaceholders = false) : TRegexParserBase(allowPlaceholders) {}

  std::string Record(const TRegexText& t) {
    FLog.clear();
    RunGrammar(t);
    return FLog;
  }
  std::string Record(std::string_view utf8) { return Record(TRegexText::FromUtf8(utf8)); }

  // Callbacks whose name is listed here reject their element.
  std::string Rejects;
  // Record clears only FLog, so these keep values from an earlier run.
  std::string LastPropertyName, LastConditionName;

#define SCANDROFT_RECORD(Name) \
  TGrammarResult Do##Name(const TRegexElement& E) override { return Log(#Name, E); }
  SCANDROFT_REGEX_CALLBACKS(SCANDROFT_RECORD)
#undef SCANDROFT_RECORD

 private:
  TGrammarResult Log(const char* name, const TRegexElement& e) {
    if (!FLog.empty()) FLog += ' ';
    FLog += name;
    FLog += ' ' + std::to_string(e.StartPos) + '-' + std::to_string(e.EndPos);
    std::string n = name;
    if (n.find("Property") != std::string::npos) LastPropertyName = Narrow(PropertyName());
    if (n == "ConditionalGroup") LastConditionName = Narrow(ConditionName());
    // Spaces on both sides make this a whole-name test: "ConditionalGroup" in Rejects does not
    // reject a callback named "Group".
    if ((" " + Rejects + " ").find(" " + n + " ") != std::string::npos) {
      FLog += '!';
      return grReject;
    }
    return grContinue;
  }
  std::string Narrow(const TRegexElement& e) const {
    std::string s;
    // The cast keeps one byte per code unit, so only ASCII names come through intact.
    for (char16_t c : ElementText(e)) s += char(c);
    return s;
  }
  std::string FLog;
};

}  // namespace scandroft::test
