// A grammar subclass that writes down every callback as "Name start-end".
#pragma once

#include <string>

#include "pattern/syntax/regex_grammar.h"

namespace scandroft::test {

class TGrammarRecorder : public TRegexParserBase {
 public:
  explicit TGrammarRecorder(bool AllowPlaceholders = false) : TRegexParserBase(AllowPlaceholders) {}

  std::string Record(const TRegexText& T) {
    FLog.clear();
    RunGrammar(T);
    return FLog;
  }
  std::string Record(std::string_view Utf8) { return Record(TRegexText::FromUtf8(Utf8)); }

  // Callbacks whose name is listed here reject their element.
  std::string Rejects;
  std::string LastPropertyName, LastConditionName;

#define SCANDROFT_RECORD(Name) \
  TGrammarResult Do##Name(const TRegexElement& E) override { return Log(#Name, E); }
  SCANDROFT_REGEX_CALLBACKS(SCANDROFT_RECORD)
#undef SCANDROFT_RECORD

 private:
  TGrammarResult Log(const char* Name, const TRegexElement& E) {
    if (!FLog.empty()) FLog += ' ';
    FLog += Name;
    FLog += ' ' + std::to_string(E.StartPos) + '-' + std::to_string(E.EndPos);
    std::string N = Name;
    if (N.find("Property") != std::string::npos) LastPropertyName = Narrow(PropertyName());
    if (N == "ConditionalGroup") LastConditionName = Narrow(ConditionName());
    if ((" " + Rejects + " ").find(" " + N + " ") != std::string::npos) {
      FLog += '!';
      return grReject;
    }
    return grContinue;
  }
  std::string Narrow(const TRegexElement& E) const {
    std::string S;
    for (char16_t C : ElementText(E)) S += char(C);
    return S;
  }
  std::string FLog;
};

}  // namespace scandroft::test
