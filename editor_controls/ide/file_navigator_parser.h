// Building a file navigator's outline in the background.
//
// A navigator definition is a list of layouts. A layout is one combined
// expression whose alternatives each carry a rule: what the match adds to
// the outline (a node, a range opened or closed, a move of the current
// parent), its colour, and a switch to another layout or back to the one
// that switched in. The first layout starts the parse. The definition is the
// host's: nothing in the program builds one, so the editor's navigator
// stays idle unless a host attaches one.
//
// The parse runs on a worker thread of the editor data and builds its
// outline, fold arrays and colour runs privately. An edit ends it (it never
// makes an edit wait). Only a finished parse hands its results over, on the
// main thread, to the definition and then to the completion callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor_controls/ide/file_navigator.h"
#include "foundations/editdata/worker_thread.h"

namespace scandroft {

class TPatternMatcher;
class TPatternReplacement;
class TRegexParserMulti;
class TRegexReplaceParser;
class TSyntaxDataStatic;
class TFileNavigatorParserThread;

// Layout targets of a rule.
constexpr std::int32_t kNavigatorStay = -1;
constexpr std::int32_t kNavigatorBack = -2;
// Ranges of a rule.
constexpr std::uint8_t kNavigatorNoRange = 0;
constexpr std::uint8_t kNavigatorMatchRange = 1;  // the match itself
constexpr std::uint8_t kNavigatorOpenRange = 2;   // from the match start on

struct TFileNavigatorRule {
  // Colour of the match; -1: the layout's plain style.
  std::int32_t Style = -1;
  // Closes that many of the layout's open ranges, innermost first, at the
  // match end; then the current parent climbs that many levels (never
  // above the root). Both happen before anything is added.
  std::int32_t CloseRanges = 0;
  std::int32_t ClimbBefore = 0;
  // A node under the current parent, its text built from the match ($1 is
  // the alternative's own first group); empty: no node.
  WideString NodeText;
  bool Unique = false;
  bool Sorted = false;
  bool CaseSensitive = false;
  // The new node becomes the current parent.
  bool Descend = false;
  // A range of the new node (or a bare fold range without one): the match,
  // or one that opens at the match start in the layout the rule leads to
  // and stays open until a rule closes it, that layout is left or the text
  // ends.
  std::uint8_t Range = kNavigatorNoRange;
  bool Fold = false;
  bool Main = false;
  // How the post-passes set the range's ends (0: they leave it).
  std::uint8_t StartMode = 0;
  std::uint8_t EndMode = 0;
  // kNavigatorStay, kNavigatorBack, or the index of the layout to enter.
  std::int32_t Layout = kNavigatorStay;
  // Levels the current parent climbs when the entered layout is left.
  std::int32_t ClimbOnReturn = 0;
};

class TFileNavigatorLayout {
 public:
  // Plain text of the layout (the gaps between matches) has plainStyle.
  explicit TFileNavigatorLayout(std::int32_t plainStyle = 0);
  ~TFileNavigatorLayout();
  TFileNavigatorLayout(const TFileNavigatorLayout&) = delete;
  TFileNavigatorLayout& operator=(const TFileNavigatorLayout&) = delete;

  // One more alternative, compiled with "^" and "$" matching at line
  // breaks. Raises ERegexParser for a bad expression; the layout keeps the
  // alternatives added before.
  void AddRule(WideStringView regex, bool caseInsensitive, TFileNavigatorRule rule);
  // Compiles the combined expression; no rule may be added afterwards.
  void Finish();

  std::int32_t PlainStyle() const { return FPlainStyle; }
  std::int32_t RuleCount() const { return static_cast<std::int32_t>(FRules.size()); }
  TPatternMatcher* Matcher() const { return FMatcher.get(); }

 private:
  friend class TFileNavigatorParserThread;
  struct TCompiledRule;

  std::int32_t FPlainStyle;
  std::vector<std::unique_ptr<TCompiledRule>> FRules;
  std::unique_ptr<TRegexParserMulti> FItems;
  std::unique_ptr<TRegexReplaceParser> FTemplates;
  std::unique_ptr<TPatternMatcher> FMatcher;
  // The rule of the alternative that matched last (parse thread only).
  const TCompiledRule* FMatched = nullptr;
};

class TFileNavigatorDefinition {
 public:
  TFileNavigatorDefinition();
  // Stops a running parse first.
  ~TFileNavigatorDefinition();
  TFileNavigatorDefinition(const TFileNavigatorDefinition&) = delete;
  TFileNavigatorDefinition& operator=(const TFileNavigatorDefinition&) = delete;

  // Finished layouts; the first starts the parse. Not changed while a
  // parse runs.
  std::vector<std::unique_ptr<TFileNavigatorLayout>> Layouts;
  // The post-passes that set range ends and starts by their modes.
  bool EndPostPass = false;
  bool StartPostPass = false;
  // Colour runs of the text when set: replaced by each finished parse.
  std::unique_ptr<TSyntaxDataStatic> ColorRuns;

  // Set by each finished parse before its callback runs: the fold ranges
  // in range order.
  std::vector<std::int64_t> FoldStarts;
  std::vector<std::int64_t> FoldEnds;
  // The finished outline, only while the callback runs; the callback may
  // take it.
  std::unique_ptr<TFileNavigatorData> Outline;

  // The parse now running or finished but not yet freed (main thread).
  TFileNavigatorParserThread* Thread() const { return FThread; }

 private:
  friend class TFileNavigatorParserThread;
  friend void StartParser(TFileNavigatorDefinition&, TVXEditorData&, std::function<void()>);
  friend void StopParser(TFileNavigatorDefinition&);
  TFileNavigatorParserThread* FThread = nullptr;  // owned (or freed by the data's Clear)
};

// Starts a parse of data (stopping one that runs); onDone is called on the
// main thread when it finished, with the outline in the definition.
void StartParser(TFileNavigatorDefinition& definition, TVXEditorData& data,
                 std::function<void()> onDone);
// A parse runs that may still deliver.
bool IsParserRunning(const TFileNavigatorDefinition& definition);
// Stops a running parse and waits for it; it delivers nothing.
void StopParser(TFileNavigatorDefinition& definition);
std::int32_t GetLayoutCount(const TFileNavigatorDefinition& definition);
TFileNavigatorLayout* GetLayout(const TFileNavigatorDefinition& definition, std::int32_t index);

// Sets the ends and starts of an outline's ranges by their modes (the
// definition's post-passes); textEnd ends ranges with nothing after them.
void RunEndPostPass(TFileNavigatorData& outline, std::int64_t textEnd);
void RunStartPostPass(TFileNavigatorData& outline);

class TFileNavigatorParserThread final : public TThreadVXEditData {
 public:
  TFileNavigatorParserThread(TFileNavigatorDefinition& definition, TVXEditorData& data,
                             std::function<void()> onDone);
  ~TFileNavigatorParserThread() override;

  // Nothing is delivered any more.
  void Abandon() { FAbandoned.store(true, std::memory_order_release); }
  // A change the parse waited out (in its hand-over): it delivers nothing.
  void DataChanged(std::int64_t) override { FChanged.store(true, std::memory_order_release); }

 protected:
  void Execute() override;

 private:
  struct TParse;
  // Between searches: false when the parse must end (stopped, or an edit
  // comes).
  bool MayGoOn() { return PausePoint(true) && !Terminated(); }
  // The next match of the current layout from `from` on, searched in
  // stretches so that an edit never waits for a whole search.
  bool Search(TParse& parse, TVXDataCursor from, bool continueSearch);
  void TakeMatch(TParse& parse);
  // Leaves the current layout for the one that entered it; its open ranges
  // close at position.
  void Return(TParse& parse, std::int64_t position);
  void Deliver(TParse& parse);

  TFileNavigatorDefinition& FDefinition;
  std::function<void()> FOnDone;
  std::atomic<bool> FAbandoned{false};
  std::atomic<bool> FChanged{false};
};

}  // namespace scandroft
