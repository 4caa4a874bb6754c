// Reading a stretch of a display line character by character, keeping its
// display column: the one walk behind columns, offsets by column, points
// and caret rectangles. Internal to the text model.
#pragma once

#include <algorithm>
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
  // Where the next character starts.
  std::int64_t NextStart() const { return FNextStart; }
  // The next character belongs to the one just read (a mark).
  bool MarkFollows() const { return More() && IsMarkUnit(FNextChar, Char); }

  // Passes a run of printable ASCII characters stored as themselves (see
  // TVXCharReader::PlainBytes) at once, all ending before limit: none is a
  // tab or a mark, and the last one read is never followed by a mark.
  // take(first, rest, restCount) is offered the run's characters (first,
  // then the bytes of rest) and returns how many of them to pass (0 ..
  // 1 + restCount). Returns how many it passed; afterwards the walker
  // stands as if it had read them one by one.
  template <class TTake>
  std::int64_t SkipPlain(std::int64_t limit, TTake&& take) {
    if (!More() || FNextChar < 0x20 || FNextChar > 0x7E || FNextEnd - FNextStart != 1) return 0;
    const std::uint8_t* rest = nullptr;
    // The run's last byte stays unread: a mark may follow it.
    const std::int64_t count = FReader.PlainBytes(std::min(limit, FTo) - FNextEnd, rest) - 1;
    if (count < 0) return 0;
    const std::int64_t passed = take(FNextChar, rest, count);
    if (passed <= 0) return 0;
    Char = passed == 1 ? FNextChar : WideChar(rest[passed - 2]);
    Start = FNextStart + passed - 1;
    End = Start + 1;
    Column += static_cast<std::int32_t>(passed);
    ColumnBefore = Column - 1;
    Mark = false;
    FReader.Seek(End);
    Fetch();
    return passed;
  }
  // The same, passing the whole run.
  std::int64_t SkipPlain(std::int64_t limit) {
    return SkipPlain(limit, [](WideChar, const std::uint8_t*, std::int64_t rest) { return rest + 1; });
  }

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
