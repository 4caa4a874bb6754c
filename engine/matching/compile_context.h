// What the compiling of one run's parts shares, and the compilers that
// outlive the runs. Used on one thread (the one that prepares runs).
#pragma once

#include <memory>

#include "engine/placeholders/parser_adapters.h"
#include "engine/placeholders/path_placeholders.h"
#include "engine/placeholders/placeholders.h"

namespace scandroft {

// The objects a run's compiled parts point into. Each matcher compiled in
// the run holds a reference, so they live as long as its patterns.
struct TScandroftRunState {
  bool ExpandPlaceholders = true;
  bool SectionsAreLines = false;  // LINE placeholders are allowed
  std::unique_ptr<TScandroftPathExtracter> PathExtracter;  // nil when not expanded or unused
  std::unique_ptr<TScandroftPlaceholders> Placeholders;
  // Named groups shared by the parts: sectioning is compiled first, so the
  // main and extra parts may refer to its groups.
  std::unique_ptr<TSharedNamedGroups> SavedGroups;
};

class TScandroftCompileContext {
 public:
  // A new run: new placeholders and named groups; a path extracter only
  // when expandPlaceholders. unsectioned: the run searches files whole.
  void BeginPrepare(bool expandPlaceholders, bool sectionsAreLines, bool unsectioned = false);
  // After every part compiled: an unused path extracter goes.
  void EndPrepare();

  const std::shared_ptr<TScandroftRunState>& RunState() const { return FRunState; }
  TScandroftPathExtracter* PathExtracter() const { return FRunState ? FRunState->PathExtracter.get() : nullptr; }
  TScandroftPlaceholders& Placeholders() const { return *FRunState->Placeholders; }

  // The compilers, set up for a part.
  TScandroftRegexParser& RegexParser(TPartKind partKind);
  TScandroftRegexParserMulti& RegexParserMulti(TPartKind partKind);
  TScandroftRegexReplaceParser& ReplaceParser(TPartKind partKind);

 private:
  TPlaceholderSettings SettingsFor(TPartKind partKind) const;

  std::shared_ptr<TScandroftRunState> FRunState;
  std::unique_ptr<TScandroftRegexParser> FRegexParser;
  std::unique_ptr<TScandroftRegexParserMulti> FRegexParserMulti;
  std::unique_ptr<TScandroftRegexReplaceParser> FReplaceParser;
};

}  // namespace scandroft
