// What the syntax-coloured models (text and hex) share: the record their
// parser thread reports into, and the token lookup under the mouse.
#pragma once

#include <cstdint>
#include <mutex>

#include "editor_model/view_host.h"

namespace scandroft {

class TSyntaxData;
class TSyntaxParser;
class TSyntaxParserThreaded;
class TVXLinearEditor;

// Written by the parser thread, read on the main thread. A model holds it
// jointly with the repaints the thread posts, which may run after the
// model is gone.
class TSyntaxThreadReport {
 public:
  // Any thread: [start, stop] was coloured; the thread waits no more.
  void Coloured(std::int64_t start, std::int64_t stop);
  // What was coloured since the last call (from > to: nothing), and
  // whether the whole page must be repainted.
  void Take(std::int64_t& from, std::int64_t& to, bool& all);

  bool ThreadWaiting() const;
  void SetThreadWaiting(bool value);
  bool RepaintAll() const;
  void SetRepaintAll(bool value);
  bool BracketsDirty() const;
  void SetBracketsDirty(bool value);

 private:
  mutable std::mutex FLock;
  bool FThreadWaiting = false;
  bool FBracketsDirty = false;
  bool FRepaintAll = false;
  std::int64_t FFrom = INT64_MAX;
  std::int64_t FTo = -1;
};

TSyntaxParserThreaded* ThreadedParser(TSyntaxParser* parser);

// The view's cursor for the cursor number a colour carries (-21 the hand,
// -2 the arrow, -4 the I-beam, -7 and -9 the up-down and left-right
// sizers, -13 no-drop); 0 and unknown numbers leave the view its own.
TCursorKind CursorKindOf(std::int16_t cursor);

// The cursor over the token at offset, with its hint shown; the caller
// holds state's lock.
TCursorKind SyntaxCursorAt(TSyntaxParser& parser, TSyntaxData& state, TVXLinearEditor& editor,
                           std::int64_t offset);

}  // namespace scandroft
