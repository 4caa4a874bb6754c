/*
 * Walks the characters of a range while tracking the column, one character ahead: the constructor
 * fetches the first, then Read makes the fetched one current and fetches its successor.
 */
#include "editor_model/text_walker.h"

#include <algorithm>

#include "editor_model/editor_text.h"

namespace scandroft {

TTextWalker::TTextWalker(TVXEditorData& data, const TVXEditorText& model, std::int64_t from,
                         std::int64_t to, std::int32_t column)
    : End(from), Column(column), FData(data), FModel(model), FCursor(from),
      FTo(std::min(to, data.Size)), FNextStart(from) {
  if (FNextStart < FTo) {
    FData.LocateCursor(FCursor);
    Fetch();
  }
}

void TTextWalker::Fetch() {
  FNextStart = FCursor.Position;
  FNextChar = FData.ReadNext(FCursor);
  FNextEnd = FCursor.Position;
}

void TTextWalker::Read() {
  WideChar previous = Char;
  Char = FNextChar;
  Start = FNextStart;
  End = FNextEnd;
  ColumnBefore = Column;
  Mark = IsMarkUnit(Char, previous);
  if (Char == u'\t')
    Column = FModel.NextTabStop(Column);
  else if (!Mark)
    ++Column;
  // Nothing is fetched past the range; FNextStart then stands at or beyond FTo, the sign that the
  // walk is over.
  if (End < FTo)
    Fetch();
  else
    FNextStart = End;
}

}  // namespace scandroft
