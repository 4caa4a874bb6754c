/*
 * Builds a file navigator's outline, fold ranges and colour runs by running sets of regex rules
 * over the text in a background thread. A layout joins its rules into one pattern, and an event
 * notes which rule matched. The thread repeats search and match handling: each match may add a
 * node, open or close ranges, move up or down the tree, or switch to another layout, with a stack
 * to come back by. Optional passes then adjust range ends and starts, and the results are handed
 * over through Synchronize unless the parse was abandoned or the text changed. Layouts need their
 * rules added and then finished before a parse starts.
 */
#include "editor_controls/ide/file_navigator_parser.h"

#include <algorithm>

#include "editor_controls/syntax/syntax_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"
#include "pattern/syntax/regex_list.h"
#include "pattern/syntax/replace_parser.h"

namespace scandroft {

// ---- Layouts ----

struct TFileNavigatorLayout::TCompiledRule {
  TFileNavigatorRule Rule;
  // Null when the rule has no node text; such a rule adds no node.
  std::unique_ptr<TPatternReplacement> NodeText;
};

TFileNavigatorLayout::TFileNavigatorLayout(std::int32_t plainStyle)
    : FPlainStyle(plainStyle),
      FItems(std::make_unique<TRegexParserMulti>(false, false)),
      FTemplates(std::make_unique<TRegexReplaceParser>(false)) {}

TFileNavigatorLayout::~TFileNavigatorLayout() = default;

namespace {

// Records which alternative matched: self is the layout's slot for it.
TPatternEventResult NoteMatchedRule(void* self, TPatternToken& token, TBackTrackInfo&) {
  *static_cast<const void**>(self) = token.FItem;
  // The slot holds the rule noted last, so Search empties it before each attempt.
  return perContinue;
}

}  // namespace

void TFileNavigatorLayout::AddRule(WideStringView regex, bool caseInsensitive,
                                   TFileNavigatorRule rule) {
  // The pattern keeps the bare address of this object as its tag, so it lives on the heap and is
  // owned by FRules; its address stays the same as that list grows.
  auto compiled = std::make_unique<TCompiledRule>();
  compiled->Rule = std::move(rule);
  TPatternEvent event{&NoteMatchedRule, static_cast<void*>(&FMatched)};
  FItems->ParseItem(false, caseInsensitive, true, TRegexText(regex), event, compiled.get());
  if (!compiled->Rule.NodeText.empty())
    compiled->NodeText.reset(FTemplates->Parse(FItems->ItemGroups(), FItems->PatternGroups(),
                                               TRegexText(compiled->Rule.NodeText)));
  FRules.push_back(std::move(compiled));
}

// To be called after the last AddRule. If no pattern comes out, the layout has no matcher and its
// searches find nothing.
void TFileNavigatorLayout::Finish() {
  if (TPattern* pattern = FItems->ExtractPattern())
    FMatcher = std::make_unique<TPatternMatcher>(pattern);
}

// ---- The definition ----

TFileNavigatorDefinition::TFileNavigatorDefinition() = default;

// The thread works on this object's layouts, so it has to be gone before they are destroyed.
TFileNavigatorDefinition::~TFileNavigatorDefinition() { StopParser(*this); }

// One parse per definition: a running one is stopped before its slot is taken. The slot is filled
// before the thread starts.
void StartParser(TFileNavigatorDefinition& definition, TVXEditorData& data,
                 std::function<void()> onDone) {
  StopParser(definition);
  auto* thread = new TFileNavigatorParserThread(definition, data, std::move(onDone));
  definition.FThread = thread;
  thread->Start();
}

bool IsParserRunning(const TFileNavigatorDefinition& definition) {
  const TFileNavigatorParserThread* thread = definition.Thread();
  // An edit ends a parse by terminating it before the edit goes on.
  return thread && !thread->Terminated() && !thread->Finished();
}

void StopParser(TFileNavigatorDefinition& definition) {
  if (TFileNavigatorParserThread* thread = definition.FThread) {
    // Abandoned before it is deleted, so a parse that has reached its delivery drops the results;
    // Deliver looks at the flag first.
    thread->Abandon();
    delete thread;  // stops and waits; clears the slot
  }
}

std::int32_t GetLayoutCount(const TFileNavigatorDefinition& definition) {
  return static_cast<std::int32_t>(definition.Layouts.size());
}

TFileNavigatorLayout* GetLayout(const TFileNavigatorDefinition& definition, std::int32_t index) {
  if (index < 0 || index >= GetLayoutCount(definition)) return nullptr;
  return definition.Layouts[static_cast<std::size_t>(index)].get();
}

// ---- Post-passes ----

namespace {

// The start of the main range of the first later sibling of node, or of
// its nearest ancestor, that has one; textEnd when none has.
std::int64_t NextMainStart(const TFileNavigatorDataNode* node, std::int64_t textEnd) {
  for (; node; node = node->Parent)
    for (const TFileNavigatorDataNode* s = node->NextSibling; s; s = s->NextSibling)
      if (s->Range) return s->Range->Start;
  return textEnd;
}

// Needs a range with a node. Mode 1 ends at the next main range outside the node's subtree, mode 2
// at the next one outside the parent's. Mode 4 stops at the first child's main range and mode 5 at
// the end of the last child's; both fall back to mode 1 when no child has one.
std::int64_t EndByMode(const TFileNavigatorDataRange& range, std::int64_t textEnd) {
  const TFileNavigatorDataNode* node = range.Node;
  switch (range.EndMode) {
    case 1:
      return NextMainStart(node, textEnd);
    case 2:
      return NextMainStart(node->Parent, textEnd);
    case 4:
      for (const TFileNavigatorDataNode* c = node->FirstChild; c; c = c->NextSibling)
        if (c->Range) return c->Range->Start;
      return NextMainStart(node, textEnd);
    case 5:
      for (const TFileNavigatorDataNode* c = node->LastChild; c; c = c->PrevSibling)
        if (c->Range) return c->Range->End;
      return NextMainStart(node, textEnd);
    default:
      return range.End;
  }
}

// Mode 1 starts where the nearest earlier sibling's main range ends, or else at the parent's end,
// or at 0 without a parent range. Mode 2 takes the parent's start and mode 3 its end.
std::int64_t StartByMode(const TFileNavigatorDataRange& range) {
  const TFileNavigatorDataNode* node = range.Node;
  const TFileNavigatorDataRange* parent = node->Parent ? node->Parent->Range : nullptr;
  switch (range.StartMode) {
    case 1:
      for (const TFileNavigatorDataNode* s = node->PrevSibling; s; s = s->PrevSibling)
        if (s->Range) return s->Range->End;
      return parent ? parent->End : 0;
    case 2:
      return parent ? parent->Start : 0;
    case 3:
      return parent ? parent->End : range.Start;
    default:
      return range.Start;
  }
}

}  // namespace

void RunEndPostPass(TFileNavigatorData& outline, std::int64_t textEnd) {
  for (std::int32_t i = 0; i < outline.RangeCount(); ++i) {
    TFileNavigatorDataRange& r = *outline.GetRange(i);
    // Ends change in place and the sort waits until after the loop, so no index shifts under it.
    // The max keeps a range from ending before it starts.
    if (r.Node && r.EndMode != 0) r.End = std::max(r.Start, EndByMode(r, textEnd));
  }
  outline.SortRanges();
}

void RunStartPostPass(TFileNavigatorData& outline) {
  for (std::int32_t i = 0; i < outline.RangeCount(); ++i) {
    TFileNavigatorDataRange& r = *outline.GetRange(i);
    // Capped at the end: a range ending at 30 with a computed start of 45 becomes the empty range
    // 30 to 30.
    if (r.Node && r.StartMode != 0) r.Start = std::min(r.End, StartByMode(r));
  }
  outline.SortRanges();
}

// ---- The parse ----

namespace {

// A range opened by a rule, added to the outline when it closes.
struct TOpenRange {
  TFileNavigatorDataNode* Node;
  bool Fold, Main;
  std::uint8_t StartMode, EndMode;
  std::int64_t Start;
};

// A layout entered by a rule: where to go back to.
struct TToggle {
  std::int32_t ReturnLayout;
  std::vector<TOpenRange> Open;  // of the layout returned to
  std::int32_t Climb;
};

// Between stretches the thread asks whether it may go on, so this limits how long a stop or an
// edit waits when nothing matches.
constexpr std::int32_t kSearchStretch = 65536;  // start positions per search
constexpr std::size_t kStackReserve = 4096;

}  // namespace

struct TFileNavigatorParserThread::TParse {
  TVXEditorData& Data;
  std::unique_ptr<TFileNavigatorData> Outline = std::make_unique<TFileNavigatorData>();
  // Must be declared after Outline, which it is initialised from. The root is the first parent.
  TFileNavigatorDataNode* Parent = Outline.get();
  std::int32_t Layout = 0;
  std::int64_t Position = 0;
  std::vector<TOpenRange> Open;
  std::vector<TToggle> Stack;
  std::vector<TSyntaxRun> Runs;

  explicit TParse(TVXEditorData& data) : Data(data) { Stack.reserve(kStackReserve); }

  TFileNavigatorLayout& Current(const TFileNavigatorDefinition& d) const {
    return *d.Layouts[static_cast<std::size_t>(Layout)];
  }
  // Runs from 0 on; a run at the position of the last one replaces it.
  void AddRun(std::int32_t style, std::int64_t position) {
    // Positions must not go down from call to call. A plain run at 20 followed by a rule's run at
    // 20 leaves only the second, and a run with the style of the one before it is dropped.
    if (!Runs.empty() && Runs.back().Position == position) Runs.pop_back();
    if (!Runs.empty() && Runs.back().Style == style) return;
    Runs.push_back({position, style});
  }
  void Close(const TOpenRange& open, std::int64_t end) {
    // Without a node or a fold there is nothing to record.
    if (!open.Node && !open.Fold) return;
    TFileNavigatorDataRange* r = Outline->AddRange(open.Node, open.Fold, open.Main, open.Start,
                                                   std::max(open.Start, end));
    r->StartMode = open.StartMode;
    r->EndMode = open.EndMode;
  }
  void CloseAll(std::vector<TOpenRange>& open, std::int64_t end) {
    // The range opened last is closed first.
    for (auto r = open.rbegin(); r != open.rend(); ++r) Close(*r, end);
    open.clear();
  }
  void Climb(std::int32_t levels) {
    // Stops at the root, so too large a count does no harm.
    for (; levels > 0 && Parent->Parent; --levels) Parent = Parent->Parent;
  }
};

TFileNavigatorParserThread::TFileNavigatorParserThread(TFileNavigatorDefinition& definition,
                                                       TVXEditorData& data,
                                                       std::function<void()> onDone)
    : TThreadVXEditData(data), FDefinition(definition), FOnDone(std::move(onDone)) {}

TFileNavigatorParserThread::~TFileNavigatorParserThread() {
  // Stopped here, while the members that Execute uses still exist.
  Stop();
  if (FDefinition.FThread == this) FDefinition.FThread = nullptr;
}

bool TFileNavigatorParserThread::Search(TParse& parse, TVXDataCursor from, bool continueSearch) {
  TVXEditorData& data = parse.Data;
  TFileNavigatorLayout& layout = parse.Current(FDefinition);
  if (!layout.FMatcher) return false;
  data.LocateCursor(from);
  for (;;) {
    TVXDataCursor last = from;
    data.Advance(last, kSearchStretch);
    // Emptied so that a rule from an earlier match cannot be taken for this one.
    layout.FMatched = nullptr;
    if (layout.FMatcher->FindInRange(from, last, 0, data.Size, &data, continueSearch))
      return layout.FMatched != nullptr;
    // False means either no match or a request to stop; Execute checks which.
    if (last.Position >= data.Size || !MayGoOn()) return false;
    from = last;
    // last was already tried as a starting point: the first stretch from 0 covers starts up to
    // 65536, the next begins at 65537.
    data.Advance(from, 1);
    continueSearch = false;
  }
}

// Needs an entry on the stack. The inner layout's ranges are closed before the outer layout's list
// takes their place, otherwise they would be lost.
void TFileNavigatorParserThread::Return(TParse& parse, std::int64_t position) {
  TToggle toggle = std::move(parse.Stack.back());
  parse.Stack.pop_back();
  parse.CloseAll(parse.Open, position);
  parse.Open = std::move(toggle.Open);
  parse.Climb(toggle.Climb);
  parse.Layout = toggle.ReturnLayout;
}

void TFileNavigatorParserThread::TakeMatch(TParse& parse) {
  TFileNavigatorLayout& layout = parse.Current(FDefinition);
  TPatternMatcher& matcher = *layout.FMatcher;
  const TFileNavigatorLayout::TCompiledRule& compiled = *layout.FMatched;
  const TFileNavigatorRule& rule = compiled.Rule;
  const std::int64_t start = matcher.MatchStart(), end = matcher.MatchEnd();
  // Going on from 10 with a match from 14 to 20 gives plain from 10, the rule's style from 14 and
  // plain again from 20. A match right at the position replaces the first of these.
  parse.AddRun(layout.PlainStyle(), parse.Position);
  parse.AddRun(rule.Style >= 0 ? rule.Style : layout.PlainStyle(), start);
  if (end > start) parse.AddRun(layout.PlainStyle(), end);
  for (std::int32_t i = 0; i < rule.CloseRanges && !parse.Open.empty(); ++i) {
    parse.Close(parse.Open.back(), end);
    parse.Open.pop_back();
  }
  // Climbing comes before the node is added, so the node lands at the higher level; descending
  // comes after, so that later nodes land below it.
  parse.Climb(rule.ClimbBefore);
  TFileNavigatorDataNode* node = nullptr;
  if (compiled.NodeText)
    node = parse.Outline->AddChild(parse.Parent, matcher.BuildReplacement(*compiled.NodeText),
                                   rule.Unique, rule.Sorted, rule.CaseSensitive);
  if (rule.Descend && node) parse.Parent = node;
  // After an empty match the search goes on one character further.
  TVXDataCursor next(end);
  if (end == start) {
    parse.Data.LocateCursor(next);
    parse.Data.Advance(next, 1);
  }
  // Without the extra step an empty match would be found at the same place for ever.
  parse.Position = std::max(next.Position, end);
  if (rule.Layout >= 0 && rule.Layout < GetLayoutCount(FDefinition)) {
    // The open ranges wait on the stack and the entered layout starts with none, so its rules
    // cannot close ranges of the layout outside.
    parse.Stack.push_back({parse.Layout, std::move(parse.Open), rule.ClimbOnReturn});
    parse.Open.clear();
    parse.Layout = rule.Layout;
  } else if (rule.Layout == kNavigatorBack && !parse.Stack.empty()) {
    Return(parse, end);
  }
  // Handled after the layout switch, so an opened range belongs to the layout now in force. A rule
  // that enters a layout and opens a range gets that range closed when the layout is left.
  const TOpenRange range{node, rule.Fold, rule.Main, rule.StartMode, rule.EndMode, start};
  if (rule.Range == kNavigatorMatchRange) parse.Close(range, end);
  if (rule.Range == kNavigatorOpenRange) parse.Open.push_back(range);
}

void TFileNavigatorParserThread::Execute() {
  TVXEditorData& data = *Data();
  if (FDefinition.Layouts.empty()) return;
  TParse parse(data);
  while (parse.Position < data.Size) {
    if (!MayGoOn()) return;  // stopped, or an edit comes: nothing is delivered
    if (Search(parse, TVXDataCursor(parse.Position), parse.Position > 0)) {
      TakeMatch(parse);
      continue;
    }
    if (Terminated()) return;
    if (parse.Stack.empty()) break;
    // The layout found nothing more: the one that entered it goes on from
    // here (what was matched is not read twice); the ranges left open run
    // to the text's end.
    Return(parse, data.Size);
  }
  if (!MayGoOn()) return;
  // Styles the rest of the text, and has to come before the returns below, which change the
  // current layout.
  parse.AddRun(parse.Current(FDefinition).PlainStyle(), parse.Position);
  parse.CloseAll(parse.Open, data.Size);
  while (!parse.Stack.empty()) Return(parse, data.Size);
  // Ends come first, because the start pass reads them, both from other ranges and as the limit
  // for each start.
  if (FDefinition.EndPostPass) RunEndPostPass(*parse.Outline, data.Size);
  if (FDefinition.StartPostPass) RunStartPostPass(*parse.Outline);
  if (!MayGoOn()) return;
  Deliver(parse);
}

void TFileNavigatorParserThread::Deliver(TParse& parse) {
  std::vector<std::int64_t> starts, ends;
  parse.Outline->FoldRanges(starts, ends);
  if (parse.Runs.empty()) parse.Runs.push_back({0, 0});
  const std::int64_t size = parse.Data.Size;
  // The block uses local variables by reference, so it must have run before this call returns. The
  // flags are checked inside it to catch a change made after the last check in Execute.
  Synchronize([&] {
    if (FAbandoned.load(std::memory_order_acquire) || FChanged.load(std::memory_order_acquire))
      return;
    FDefinition.FoldStarts = std::move(starts);
    FDefinition.FoldEnds = std::move(ends);
    if (FDefinition.ColorRuns) {
      FDefinition.ColorRuns->Runs = std::move(parse.Runs);
      FDefinition.ColorRuns->EndParse(0, size);
    }
    // The outline is put in place after the folds and colour runs, so the callback finds all
    // results ready.
    FDefinition.Outline = std::move(parse.Outline);
    if (FOnDone) FOnDone();
    FDefinition.Outline.reset();  // unless the callback took it
  });
}

}  // namespace scandroft
