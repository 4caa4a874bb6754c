// A clipboard backend that records what the program announces and how often
// it is asked to render, can refuse to open, and can stand in for another
// program placing its own content. TClipboardScope installs a fresh program
// clipboard over one for a test and puts the old one back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_model/clipboard/clipboard_backend.h"
#include "editor_model/clipboard/clipboard_ext.h"

namespace scandroft::test {

class TFakeClipboard final : public TProcessClipboard {
 public:
  // "announce Orvane Editor Data", "render CF_UNICODETEXT", "place ...",
  // "empty", in order.
  std::vector<std::string> Log;
  int RenderCalls = 0;
  bool RefuseOpen = false;

  bool Open() override { return !RefuseOpen; }
  void Empty(IClipboardRenderer* owner) override;
  void Announce(TClipFormat format) override;
  void Place(TClipFormat format, AnsiString bytes) override;

  // Another program empties the clipboard and places these.
  void PlaceForeign(const std::vector<std::pair<TClipFormat, AnsiString>>& contents);
  // The names of what is on the clipboard now ("CF_TEXT" for 1).
  std::vector<std::string> FormatNames() const;
  std::string NameOf(TClipFormat format) const;
  // The announced formats in order, from the log.
  std::vector<std::string> Announced() const;

 protected:
  std::optional<AnsiString> Render(IClipboardRenderer& owner, TClipFormat format) override;
};

class TClipboardScope {
  std::unique_ptr<TClipboardExt> FSaved;  // first: the members below refer to the new one

 public:
  TClipboardScope();
  ~TClipboardScope();
  TClipboardScope(const TClipboardScope&) = delete;
  TClipboardScope& operator=(const TClipboardScope&) = delete;

  TClipboardExt& Clipboard;
  TFakeClipboard& Backend;
};

}  // namespace scandroft::test
