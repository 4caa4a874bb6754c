// A text with its colouring, edited and coloured the way the
// syntax-coloured editor does it: the edits since the last colouring kept
// as one pending edit, each colouring through the parse protocol.
#pragma once

#include <cstdint>
#include <memory>

#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_edit.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TColouredText {
 public:
  // Coloured whole once.
  TColouredText(TSyntaxParser& parser, std::unique_ptr<TVXEditorData> data)
      : FParser(parser), FData(std::move(data)), FSyntax(parser.CreateSyntaxData()) {
    Colour(0, FData->Size);
  }

  // Types an "x" at position, or removes the character there, in turn.
  void Edit(std::int64_t position) {
    TVXDataCursor cursor(position);
    FData->LocateCursor(cursor);
    if (FTyped > 0) {
      FData->Delete(cursor, position + FTyped);
      FEdit.Deleted(position, FTyped, FData->Size);
      FTyped = 0;
    } else {
      const std::int64_t before = FData->Size;
      FData->InsertText(cursor, u"x");
      FTyped = FData->Size - before;
      FEdit.Inserted(position, FTyped);
    }
  }

  void Colour(std::int64_t start, std::int64_t stop) {
    FSyntax->BeginParse(FData->Size, FEdit.EditPos, FEdit.EditEnd, FEdit.EditDelta);
    FParser.Attach(FSyntax.get(), FData.get());
    FParser.Parse(start, stop, 0, FData->Size);
    FSyntax->EndParse(start, stop);
    FEdit.Clear();
  }

  // The whole text afresh.
  void ColourAll() {
    FSyntax->Clear();
    FEdit.Clear();
    Colour(0, FData->Size);
  }

  TVXEditorData& Data() const { return *FData; }
  std::int64_t Size() const { return FData->Size; }
  int Runs() const { return FSyntax->Count(); }

 private:
  TSyntaxParser& FParser;
  std::unique_ptr<TVXEditorData> FData;
  std::unique_ptr<TSyntaxData> FSyntax;
  TSyntaxEdit FEdit;
  std::int64_t FTyped = 0;  // bytes of the "x" typed last, 0: none
};

}  // namespace scandroft
