// A rig that keeps a document's colouring as the syntax-coloured editor
// does: it records every edit as one pending edit and colours windows
// through the parse protocol (BeginParse, the parser's Parse, EndParse), in
// the foreground or on the parser's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_edit.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft::test {

class TColoringRig {
 public:
  // text is UTF-8; the data holds it in format (dfBytes: the bytes as they
  // are).
  TColoringRig(TSyntaxParser& parser, std::string_view text, TVXDataFormat format = dfBytes);
  ~TColoringRig();

  TVXEditorData& Data() const { return *FData; }
  TSyntaxData& Syntax() const { return *FSyntax; }
  std::int64_t Size() const { return FData->Size; }
  std::string Text() const;

  // Edits the data (bytes in its format) and records the edit.
  void Insert(std::int64_t position, std::string_view bytes);
  void Delete(std::int64_t position, std::int64_t count);

  // Colours [start, stop) in the foreground (stopping a parser thread).
  void ParseRange(std::int64_t start, std::int64_t stop);
  // Starts the threaded parser's thread for [start, stop) with the pending
  // edit.
  void StartBackground(std::int64_t start, std::int64_t stop,
                       TSyntaxParserThreaded::TParsedEvent onParsed = {});

  // CheckRuns of the rig's colouring state.
  std::string CheckValid(const std::vector<std::int32_t>& expected) const {
    return CheckRuns(*FSyntax, expected);
  }
  // Empty when the runs are in order, start at 0, and give every byte of
  // the valid range its expected style; else what is wrong.
  static std::string CheckRuns(const TSyntaxData& data, const std::vector<std::int32_t>& expected);

  // The edits since the last colouring.
  TSyntaxEdit Edit;

 private:

  TSyntaxParser& FParser;
  std::unique_ptr<TVXEditorDataBuffered> FData;
  std::unique_ptr<TSyntaxData> FSyntax;
};

}  // namespace scandroft::test
