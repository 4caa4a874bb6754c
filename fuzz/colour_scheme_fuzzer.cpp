// Arbitrary bytes read as a colouring scheme file. Loading and colouring
// must end with the scheme error or succeed; a scheme that loads colours a short
// text (its own example and a mix of languages) whole, again after an edit
// in the middle, and matches brackets in it. No crash, hang or runaway
// memory, and the runs stay in order inside the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/foundations.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

const char kMixedText[] =
    "int main() { /* note */ return f(\"a\\\"b\", 'c'); } // end\n"
    "<a href='x'>t &amp; u<!-- c --></a> <![CDATA[<x>]]>\n"
    "[section]\nkey = value ; note\n# heading\n```\ncode\n```\n"
    "def f():\n    \"\"\"doc\"\"\"\n    return $HOME ${x} `y`\n";

void CheckRuns(const TSyntaxData& data, std::int64_t size) {
  for (std::size_t k = 0; k < data.Runs.size(); ++k) {
    if (data.Runs[k].Position < 0 || data.Runs[k].Position > size) __builtin_trap();
    if (k > 0 && data.Runs[k].Position <= data.Runs[k - 1].Position) __builtin_trap();
  }
  if (data.ParsedTo > size) __builtin_trap();
}

void Colour(TCSCSParser& parser, const std::string& text) {
  auto data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes);
  auto syntax = parser.CreateSyntaxData();
  parser.Attach(syntax.get(), data.get());
  std::int64_t start = 0, stop = data->Size;
  syntax->BeginParse(data->Size, -1, -1, 0);
  parser.Parse(start, stop, 0, data->Size);
  syntax->EndParse(start, stop);
  CheckRuns(*syntax, data->Size);

  // A quote in the middle, coloured as the editor colours a window.
  const std::int64_t at = data->Size / 2;
  data->InsertBytesAt(at, TBytes{'"'});
  parser.Attach(syntax.get(), data.get());
  syntax->BeginParse(data->Size, at, at + 1, 1);
  start = at;
  stop = std::min<std::int64_t>(data->Size, at + 40);
  parser.Parse(start, stop, 0, data->Size);
  syntax->EndParse(start, stop);
  CheckRuns(*syntax, data->Size);

  for (std::int64_t p = 0; p < data->Size; p += 7) {
    std::int64_t s = p, e = 0, ms = 0, me = 0;
    parser.FindBracketMatch(s, e, ms, me);
  }
  parser.Attach(nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  TMemoryStream stream;
  stream.Write(bytes, size);
  stream.SetPosition(0);
  TCSCSParser parser;
  try {
    parser.LoadFromStream(stream, "fuzz.vxcscs");
  } catch (const ECSCSError&) {
    return 0;
  }
  try {
    Colour(parser, parser.Example.substr(0, 4096) + kMixedText);
  } catch (const ECSCSError&) {
    // A scheme that names a sub-syntax it may not enter fails when the
    // walk gets there.
  }
  return 0;
}
