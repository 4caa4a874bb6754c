/*
 * Reads one character ahead, so that More and MarkFollows can answer without moving the reader.
 */
#include "editor_model/text/text_walker.h"

#include <algorithm>

#include "editor_model/text/editor_text.h"

namespace scandroft {

TTextWalker::TTextWalker(TVXEditorData& data, const TVXEditorText& model, std::int64_t from,
                         std::int64_t to, std::int32_t column)
    : End(from), Column(column), FModel(model), FReader(data, from),
      FTo(std::min(to, data.Size)), FNextStart(from) {
  if (FNextStart < FTo) Fetch();
}

void TTextWalker::Fetch() {
  FNextStart = FReader.Position();
  FNextChar = FReader.Next();
  FNextEnd = FReader.Position();
}

void TTextWalker::Read() {
  // Kept because whether a unit is a mark depends on the one before it.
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
  // At the end FNextStart moves up to End, which makes More false.
  if (End < FTo)
    Fetch();
  else
    FNextStart = End;
}

}  // namespace scandroft
