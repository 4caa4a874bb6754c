/*
 * Carries colouring results from a parser thread to the main thread, and turns the token at an
 * offset into a view cursor. Reports widen one pending range, which Take reads and empties in a
 * single locked step, so a pass that ends just afterwards is kept for the next Take. The flag
 * accessors lock per call, so a read followed by a write is not atomic. The cursor lookup goes
 * from run to style to colour record.
 */
#include "editor_controls/syntax/syntax_model_support.h"

#include <algorithm>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"
#include "editor_model/linear_editor.h"

namespace scandroft {

void TSyntaxThreadReport::Coloured(std::int64_t start, std::int64_t stop) {
  std::lock_guard<std::mutex> lock(FLock);
  FThreadWaiting = false;
  FBracketsDirty = true;
  // Reports join into one enclosing range: 100 to 200 and then 300 to 400 give 100 to 400, gap
  // included.
  FFrom = std::min(FFrom, start);
  FTo = std::max(FTo, stop);
}

void TSyntaxThreadReport::Take(std::int64_t& from, std::int64_t& to, bool& all) {
  std::lock_guard<std::mutex> lock(FLock);
  from = FFrom;
  to = FTo;
  all = FRepaintAll;
  // With these bounds the next report's min and max simply yield its own range.
  FFrom = INT64_MAX;
  FTo = -1;
}

bool TSyntaxThreadReport::ThreadWaiting() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FThreadWaiting;
}

void TSyntaxThreadReport::SetThreadWaiting(bool value) {
  std::lock_guard<std::mutex> lock(FLock);
  FThreadWaiting = value;
}

bool TSyntaxThreadReport::RepaintAll() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FRepaintAll;
}

void TSyntaxThreadReport::SetRepaintAll(bool value) {
  std::lock_guard<std::mutex> lock(FLock);
  FRepaintAll = value;
}

bool TSyntaxThreadReport::BracketsDirty() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FBracketsDirty;
}

void TSyntaxThreadReport::SetBracketsDirty(bool value) {
  std::lock_guard<std::mutex> lock(FLock);
  FBracketsDirty = value;
}

TSyntaxParserThreaded* ThreadedParser(TSyntaxParser* parser) {
  return dynamic_cast<TSyntaxParserThreaded*>(parser);
}

TCursorKind CursorKindOf(std::int16_t cursor) {
  switch (cursor) {
    case crSyntaxHandPoint:
      return crHandPoint;
    case -2:
      return crArrow;
    case -4:
      return crIBeam;
    case -7:
      return crSizeNS;
    case -9:
      return crSizeWE;
    case -13:
      return crNoDrop;
    default:
      return crDefault;
  }
}

TCursorKind SyntaxCursorAt(TSyntaxParser& parser, TSyntaxData& state, TVXLinearEditor& editor,
                           std::int64_t offset) {
  std::int64_t runStart = 0;
  const std::int32_t style = state.GetRunAt(runStart, offset);
  // A style outside the parser's colour table would index past it, so it gets the default cursor
  // and no hint.
  if (style < 0 || style >= parser.GetSyntaxColorCount()) return crDefault;
  parser.Attach(&state, editor.Data());
  parser.HintAt(editor, offset);
  return CursorKindOf(parser.GetSyntaxColors(style).Cursor);
}

}  // namespace scandroft
