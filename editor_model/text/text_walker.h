// Reading a stretch of a display line character by character, keeping its
// display column: the one walk behind columns, offsets by column, points
// and caret rectangles. Internal to the text model.
#pragma once

#include <cstdint>

#include "editor_model/text/char_reader.h"
#include "editor_model/code_units.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TVXEditorText;

class TTextWalker {
 public:
  // Reads from `from` (a character start) up to `to`, counting columns from
  // `column`.
  TTextWalker(TVXEditorData& data, const TVXEditorText& model, std::int64_t from,
              std::int64_t to, std::int32_t column);

  // A character is left before `to`.
  bool More() const { return FNextStart < FTo; }
  // Reads the next character.
  void Read();
  // The next character belongs to the one just read (a mark).
  bool MarkFollows() const { return More() && IsMarkUnit(FNextChar, Char); }

  // The character just read.
  WideChar Char = 0;
  std::int64_t Start = 0;  // its offset
  std::int64_t End = 0;    // the offset behind it
  std::int32_t ColumnBefore = 0;
  std::int32_t Column = 0;  // the column behind it
  bool Mark = false;        // it takes no column

 private:
  void Fetch();

  const TVXEditorText& FModel;
  TVXCharReader FReader;
  std::int64_t FTo;
  WideChar FNextChar = 0;
  std::int64_t FNextStart;
  std::int64_t FNextEnd = 0;
};

}  // namespace scandroft
