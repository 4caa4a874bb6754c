// Arbitrary bytes as another program's clipboard content: a clip document
// (lenient and strict, with and without the old layout) and an editor-data
// block, read through the program's clipboard as a paste reads them. Every
// outcome is a clip, data, nothing, or one of the program's own errors: no
// crash, no read outside the input, no huge allocation.
//
// The first byte picks the reading: bit 0 strict, bit 1 old layout allowed,
// bit 2 the block is editor data, bits 3-4 the asked line-break style.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "editor_model/clipboard/clip.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/foundations.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

using namespace scandroft;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  const std::string block(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    TCustomMemoryStream stream(block.data(), block.size());
    TClip clip;
    clip.LoadFromStream(stream, how & 1, how & 2);
    clip.GetLabel();
    clip.ContentText();
  } catch (const Exception&) {
  }

  auto backend = std::make_unique<TProcessClipboard>();
  TProcessClipboard& raw = *backend;
  TClipboardExt clipboard(std::move(backend));
  raw.Empty(nullptr);
  raw.Place((how & 4) ? clipboard.FormatEditorData : clipboard.FormatClip, block);
  const std::uint8_t style = (how >> 3) & 3;
  if (std::unique_ptr<TVXEditorData> text = clipboard.GetEditorData(true, style)) {
    WideString all;
    text->GetAllText(all);
  }
  if (std::unique_ptr<TVXEditorData> bytes = clipboard.GetEditorData(false, style)) {
    WideString all;
    bytes->GetAllText(all);
  }
  clipboard.GetClip(nullptr, nullptr, 2147483647, u"");
  return 0;
}
