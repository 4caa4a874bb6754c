/*
 * Sets up the state that the parts of one run share, and lends out parsers that are created on
 * first use and kept from run to run. BeginPrepare comes first, because the parser methods read
 * the run state without testing it; EndPrepare follows once the parts are compiled. Each request
 * for a parser overwrites its settings, so they hold until the same parser is requested again.
 */
#include "engine/matching/compile_context.h"

namespace scandroft {

void TScandroftCompileContext::BeginPrepare(bool expandPlaceholders, bool sectionsAreLines, bool unsectioned) {
  // Matchers of the previous run keep its state alive as long as they need it.
  auto state = std::make_shared<TScandroftRunState>();
  state->ExpandPlaceholders = expandPlaceholders;
  state->SectionsAreLines = sectionsAreLines;
  if (expandPlaceholders) state->PathExtracter = std::make_unique<TScandroftPathExtracter>();
  state->Placeholders = std::make_unique<TScandroftPlaceholders>(state->PathExtracter.get());
  state->Placeholders->Unsectioned = unsectioned;
  state->SavedGroups = std::make_unique<TSharedNamedGroups>();
  // Swapped in last, so an exception above leaves the previous run's state in place.
  FRunState = std::move(state);
}

void TScandroftCompileContext::EndPrepare() {
  if (FRunState && FRunState->PathExtracter && !FRunState->PathExtracter->Used()) {
    // The placeholders hold a plain pointer, which must be cleared before its target is destroyed.
    FRunState->Placeholders->PathExtracter = nullptr;
    FRunState->PathExtracter.reset();
  }
}

TPlaceholderSettings TScandroftCompileContext::SettingsFor(TPartKind partKind) const {
  TPlaceholderSettings s;
  s.Placeholders = FRunState->Placeholders.get();
  s.ExpandPlaceholders = FRunState->ExpandPlaceholders;
  s.PartKind = partKind;
  s.LinesAllowed = FRunState->SectionsAreLines;
  return s;
}

TScandroftRegexParser& TScandroftCompileContext::RegexParser(TPartKind partKind) {
  if (!FRegexParser) FRegexParser = std::make_unique<TScandroftRegexParser>();
  FRegexParser->Settings = SettingsFor(partKind);
  FRegexParser->SetSharedGroups(FRunState->SavedGroups.get());
  return *FRegexParser;
}

TScandroftRegexParserMulti& TScandroftCompileContext::RegexParserMulti(TPartKind partKind) {
  if (!FRegexParserMulti) FRegexParserMulti = std::make_unique<TScandroftRegexParserMulti>();
  FRegexParserMulti->Settings = SettingsFor(partKind);
  FRegexParserMulti->SetSharedGroups(FRunState->SavedGroups.get());
  return *FRegexParserMulti;
}

TScandroftRegexReplaceParser& TScandroftCompileContext::ReplaceParser(TPartKind partKind) {
  if (!FReplaceParser) FReplaceParser = std::make_unique<TScandroftRegexReplaceParser>();
  FReplaceParser->Settings = SettingsFor(partKind);
  // This parser gets no shared groups here; its caller passes their chain to the parse call.
  return *FReplaceParser;
}

}  // namespace scandroft
