// Colouring a range with a scheme: the walk through its sub-syntaxes.
#include <algorithm>
#include <vector>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_syntax_data.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/string_tools.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"

namespace scandroft {

// One call of Parse: the cursors, the visited flags and the counters of the
// walk.
class TCSCSParser::TWalk {
 public:
  TWalk(TCSCSParser& parser, std::int64_t start, std::int64_t stop, std::int64_t lowest)
      : P(parser),
        D(*parser.EditorData),
        S(*parser.SyntaxData),
        Actions(dynamic_cast<TCSCSSyntaxData*>(parser.SyntaxData)),
        Lowest(lowest),
        ParseStart(start),
        ParseStop(stop),
        Visited(parser.SubSyntaxes.size(), false) {
    // Records of a walk that failed were never merged: they would come back
    // with whatever text is at their places by now.
    if (Actions) Actions->DropPendingActions();
  }

  TCSCSParser& P;
  TVXEditorData& D;
  TSyntaxData& S;
  TCSCSSyntaxData* Actions;
  std::int64_t Lowest;
  std::int64_t ParseStart;
  std::int64_t ParseStop;  // lowered when the walk stops early
  std::vector<bool> Visited;
  int Changes = 0;
  bool Stopped = false;
  // Nested walks colour one whole match, wherever the parse's Stop lies.
  int Depth = 0;
  // Where the last switch without progress happened: a second one there is
  // taken as "stay", so empty matches cannot switch to and fro forever.
  std::int64_t EmptySwitchAt = -1;

  void Walk(int x, TVXDataCursor& cur, TVXDataCursor& stopC, TVXDataCursor& limitC);

 private:
  enum TStep { stepNext, stepFinish, stepReturn, stepEnter };

  std::uint8_t KindOf(int sub) const { return P.SubSyntaxes[static_cast<std::size_t>(sub)]->Kind; }
  // The sub-syntax a stored target names: -1 back, -2 stay (also for a
  // target naming no sub-syntax).
  int Resolve(std::int32_t target) const {
    if (target == kCSCSTargetBack) return -1;
    if (target < 2 || target - 2 >= static_cast<std::int32_t>(P.SubSyntaxes.size())) return -2;
    return target - 2;
  }
  void AddRun(std::int32_t style, std::int64_t position) {
    // A later run at the same place replaces the earlier one.
    if (!S.NewRuns.empty() && S.NewRuns.back().Position == position) {
      S.NewRuns.back().Style = style;
      S.LastStyle = style;
      return;
    }
    S.AddRun(style, position);
  }
  void MayMark(std::int64_t position) {
    if (P.LineRestartable && ParseStop >= S.ParsedFrom) return;
    S.SetParsedUpTo(position);
  }
  void Locate(TVXDataCursor& c, std::int64_t position) {
    c.Position = position;
    D.LocateCursor(c);
  }
  int BackTarget(int x) const;
  void ApplyDataChange(TVXDataCursor& cur, TVXDataCursor& stopC, TVXDataCursor& limitC);
  void RecordAction(const TCSCSColor& item, TPatternMatcher& matcher, std::int64_t position);
  TStep Step(int& x, TVXDataCursor& cur, TVXDataCursor& stopC, TVXDataCursor& limitC);
  TStep NonEmptyMatch(int& x, TCSCSColor& item, std::int64_t ms, std::int64_t me,
                      TVXDataCursor& cur, TVXDataCursor& stopC, TVXDataCursor& limitC);
};

int TCSCSParser::TWalk::BackTarget(int x) const {
  // The switches still to be passed going back, the innermost last.
  std::vector<int> wanted{x};
  auto visit = [&](std::int32_t style) -> int {
    if (style < 0 || style >= P.GetSyntaxColorCount()) return -1;
    int sub;
    const TCSCSColor* item = P.GetCSCS(style, sub);
    if (!item) return -1;
    if (item->Target == kCSCSTargetBack) {
      wanted.push_back(sub);
    } else if (item->Target == wanted.back() + 2) {
      wanted.pop_back();
      if (wanted.empty()) return sub;
    }
    return -1;
  };
  for (auto run = S.NewRuns.rbegin(); run != S.NewRuns.rend(); ++run)
    if (int found = visit(run->Style); found >= 0) return found;
  if (ParseStart <= 0) return 0;
  TSyntaxDataLock lock(S);
  if (S.Runs.empty()) return 0;
  for (int i = S.FindRunShifted(ParseStart - 1); i >= 0; --i)
    if (int found = visit(S.GetRun(i).Style); found >= 0) return found;
  return 0;
}

void TCSCSParser::TWalk::ApplyDataChange(TVXDataCursor& cur, TVXDataCursor& stopC,
                                         TVXDataCursor& limitC) {
  ++Changes;
  const std::int64_t at = P.ThreadChangePos, delta = P.ThreadChangeDelta;
  for (TVXDataCursor* c : {&stopC, &limitC})
    if (c->Position >= at) c->Position = std::max(c->Position + delta, at);
  for (TVXDataCursor* c : {&stopC, &limitC, &cur}) {
    c->Position = std::min(c->Position, D.Size);
    D.LocateCursor(*c);
  }
  P.ThreadDataChanged = false;
}

void TCSCSParser::TWalk::RecordAction(const TCSCSColor& item, TPatternMatcher& matcher,
                                      std::int64_t position) {
  if (!Actions) return;
  // Without a template a parameter is the whole match.
  auto expand = [&](const std::unique_ptr<TPatternReplacement>& t) {
    return WideToUtf8(t ? matcher.BuildReplacement(*t) : matcher.GetGroupText(nullptr));
  };
  TCSCSActionData record;
  record.Position = position;
  record.Action = item.Action;
  record.Param1 = expand(item.Param1Template);
  record.Param2 = expand(item.Param2Template);
  Actions->AddAction(std::move(record));
}

void TCSCSParser::TWalk::Walk(int x, TVXDataCursor& cur, TVXDataCursor& stopC,
                              TVXDataCursor& limitC) {
  for (;;) {
    // Entering x.
    if (Visited[static_cast<std::size_t>(x)])
      throw ECSCSError("Circular nesting of subschemes not allowed");
    Visited[static_cast<std::size_t>(x)] = true;
    TStep step;
    do step = Step(x, cur, stopC, limitC);
    while (step == stepNext);
    if (step == stepEnter) continue;
    Visited[static_cast<std::size_t>(x)] = false;
    if (step == stepReturn) return;
    // Finish.
    const TCSCSSubSyntax& sub = *P.SubSyntaxes[static_cast<std::size_t>(x)];
    if (!P.MatchedColor) Locate(stopC, limitC.Position);
    if (stopC.Position > cur.Position) AddRun(sub.FirstIndex, cur.Position);
    return;
  }
}

TCSCSParser::TWalk::TStep TCSCSParser::TWalk::Step(int& x, TVXDataCursor& cur,
                                                   TVXDataCursor& stopC, TVXDataCursor& limitC) {
  if (!P.ThreadHasReached(true, cur.Position)) {
    if (ParseStop > cur.Position) S.SetParsedUpTo(cur.Position);
    ParseStop = cur.Position;
    Stopped = true;
    return stepReturn;
  }
  if (P.ThreadDataChanged) ApplyDataChange(cur, stopC, limitC);
  TCSCSSubSyntax& sub = *P.SubSyntaxes[static_cast<std::size_t>(x)];
  P.MatchedColor = nullptr;
  const bool found = sub.Matcher->FindInRange(cur, stopC, Lowest, limitC.Position, &D,
                                              Lowest < cur.Position);
  TCSCSColor* item = found ? P.MatchedColor : nullptr;
  if (!item) {
    P.MatchedColor = nullptr;
    if (Depth > 0 || stopC.Position < ParseStop) return stepFinish;
    if (cur.Position <= ParseStop) AddRun(sub.FirstIndex, cur.Position);
    MayMark(cur.Position);
    return stepReturn;
  }
  const std::int64_t ms = sub.Matcher->MatchStart(), me = sub.Matcher->MatchEnd();
  if (ms > cur.Position) AddRun(sub.FirstIndex, cur.Position);
  if (ms != me) return NonEmptyMatch(x, *item, ms, me, cur, stopC, limitC);
  int target = Resolve(item->Target);
  if (target == -1) {
    if (sub.Kind != kCSCSToggle)
      throw ECSCSError("Toggle back subsyntax only allowed in subsyntaxes of type \"toggle\"");
    target = BackTarget(x);
  }
  Locate(cur, me);
  if (target >= 0 && target != x && KindOf(target) == kCSCSToggle && EmptySwitchAt != me) {
    EmptySwitchAt = me;
    Visited[static_cast<std::size_t>(x)] = false;
    x = target;
    return stepEnter;
  }
  if (stopC.Position <= cur.Position) return stepFinish;
  AddRun(item->Index, ms);
  D.Advance(cur, 1);
  return stopC.Position > cur.Position ? stepNext : stepFinish;
}

TCSCSParser::TWalk::TStep TCSCSParser::TWalk::NonEmptyMatch(int& x, TCSCSColor& item,
                                                            std::int64_t ms, std::int64_t me,
                                                            TVXDataCursor& cur,
                                                            TVXDataCursor& stopC,
                                                            TVXDataCursor& limitC) {
  TCSCSSubSyntax& sub = *P.SubSyntaxes[static_cast<std::size_t>(x)];
  // The old colouring holds from here on.
  if (S.EditEnd < ms && S.ParsedTo >= stopC.Position && sub.Kind == kCSCSToggle &&
      (S.ParsedTo <= ms || S.GetStyleAt(ms) == item.Index)) {
    Locate(stopC, std::min(ms, limitC.Position));
    Locate(cur, ms);
    return stepFinish;
  }
  if (Depth == 0 && ParseStop <= ms) {
    MayMark(ms);
    return stepReturn;
  }
  int target = Resolve(item.Target);
  if (target >= 0 && KindOf(target) == kCSCSNested) {
    TVXDataCursor nestedCur, nestedStop, nestedLimit;
    Locate(nestedCur, ms);
    Locate(nestedStop, me);
    Locate(nestedLimit, me);
    const int changes = Changes;
    const std::int64_t sizeBefore = D.Size;
    ++Depth;
    Walk(target, nestedCur, nestedStop, nestedLimit);
    --Depth;
    if (Stopped) return stepReturn;
    if (Changes != changes) {
      auto moved = [&](std::int64_t p) {
        return p == sizeBefore || p > D.Size ? D.Size : p;
      };
      Locate(stopC, moved(stopC.Position));
      Locate(limitC, moved(limitC.Position));
      ms = moved(ms);
      me = moved(me);
    }
  } else {
    if (target == -1) {
      if (sub.Kind != kCSCSToggle)
        throw ECSCSError("Toggle back subsyntax only allowed in subsyntaxes of type \"toggle\"");
      target = BackTarget(x);
    }
    AddRun(item.Index, ms);
    if (item.Action != actNone) RecordAction(item, *sub.Matcher, ms);
  }
  if (Depth == 0 && ParseStop <= me) {
    // The match reaches past the parse's Stop: what is coloured now ends
    // with it, and old runs inside it must not outlive it.
    Locate(stopC, me);
    MayMark(me);
    return stepReturn;
  }
  Locate(cur, me);
  if (target >= 0 && KindOf(target) == kCSCSToggle) {
    Visited[static_cast<std::size_t>(x)] = false;
    x = target;
    return stepEnter;
  }
  return stopC.Position > cur.Position ? stepNext : stepFinish;
}

namespace {

// The start of the line holding position (not before lowest).
std::int64_t LineStart(TVXEditorData& text, std::int64_t position, std::int64_t lowest) {
  TVXDataCursor c(position);
  text.LocateCursor(c);
  while (c.Position > lowest) {
    TVXDataCursor before = c;
    if (IsLineBreakChar(text.ReadPrevious(before))) break;
    c = before;
  }
  return c.Position;
}

// The first line start at or after position (or the end of the text).
std::int64_t NextLineStart(TVXEditorData& text, std::int64_t position) {
  if (position <= 0 || position >= text.Size) return position;
  TVXDataCursor c(position);
  text.LocateCursor(c);
  TVXDataCursor before = c;
  if (IsLineBreakChar(text.ReadPrevious(before))) {
    // Between the CR and the LF of a pair is no line start.
    TVXDataCursor next = c;
    const WideChar ch = text.ReadNext(next);
    TVXDataCursor back = c;
    text.ReadPrevious(back);
    TVXDataCursor cr = back;
    if (ch == u'\n' && text.ReadNext(cr) == u'\r') return next.Position;
    return position;
  }
  while (c.Position < text.Size) {
    const WideChar ch = text.ReadNext(c);
    if (!IsLineBreakChar(ch)) continue;
    if (ch == u'\r' && c.Position < text.Size) {
      TVXDataCursor next = c;
      if (text.ReadNext(next) == u'\n') c = next;
    }
    break;
  }
  return c.Position;
}

}  // namespace

void TCSCSParser::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t lowest,
                        std::int64_t highest) {
  TSyntaxData& data = *SyntaxData;
  TVXEditorData& text = *EditorData;
  if (LineRestartable) {
    // A match before the edit on its line may have looked ahead into it.
    if (data.EditPos > 0) data.CutParsedAt(LineStart(text, data.EditPos, lowest));
    data.GetParseRange(start, stop);
    if (start >= stop) {
      stop = start;
      return;
    }
    // The old runs after the window hold only from a line start on: what
    // the walk finds on the window's last line changes the rest of it.
    stop = NextLineStart(text, stop);
  } else {
    if (text.Size >= kCutoffSize) {
      start = lowest;
      stop = highest;
      return;
    }
    start = data.ParsedFrom == lowest ? data.ParsedTo : lowest;
    if (data.EditPos >= 0 && data.EditPos < start) start = data.EditPos;
  }
  int x = 0;
  if (start > lowest) {
    start = LineStart(text, start, lowest);
    if (data.ParsedFrom >= 0 && start > data.ParsedFrom) {
      do {
        std::int64_t runStart = start;
        const std::int32_t style = data.GetRunAt(runStart, start - 1);
        start = runStart;
        x = style <= 0 ? 0 : OwnerOf(style);
      } while (start > lowest && SubSyntaxes[static_cast<std::size_t>(x)]->Kind != kCSCSToggle);
    }
  }
  start = std::max(start, lowest);
  if (stop <= start) {
    stop = text.Size;
  } else if (stop < data.ParsedTo && stop > data.EditEnd) {
    std::int32_t style;
    const std::int64_t next = data.GetNextRunStart(style, stop);
    stop = next >= 0 && next < highest ? next : data.ParsedTo;
  }
  TWalk walk(*this, start, stop, lowest);
  struct Detach {
    TCSCSParser& parser;
    ~Detach() {
      for (const auto& sub : parser.SubSyntaxes)
        if (sub->Matcher) sub->Matcher->DetachData();
    }
  } detach{*this};
  TVXDataCursor cur(start), stopC(stop), limitC(highest);
  text.LocateCursor(cur);
  text.LocateCursor(stopC);
  text.LocateCursor(limitC);
  walk.Walk(x, cur, stopC, limitC);
  if (!walk.Stopped) stop = stopC.Position;
  else stop = walk.ParseStop;
}

}  // namespace scandroft
