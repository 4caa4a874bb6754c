/*
 * Logs clipboard operations as text and passes them on to the base class, which keeps the content.
 * TClipboardScope installs a new program clipboard around such a fake for its own lifetime, so
 * code that asks for ClipboardExt() meanwhile reaches the fake.
 */
#include "tests/editor_model/support/fake_clipboard.h"

namespace scandroft::test {

std::string TFakeClipboard::NameOf(TClipFormat format) const {
  if (format == cfText) return "CF_TEXT";
  if (format == cfUnicodeText) return "CF_UNICODETEXT";
  return FormatName(format);
}

void TFakeClipboard::Empty(IClipboardRenderer* owner) {
  Log.push_back("empty");
  TProcessClipboard::Empty(owner);
}

void TFakeClipboard::Announce(TClipFormat format) {
  Log.push_back("announce " + NameOf(format));
  TProcessClipboard::Announce(format);
}

void TFakeClipboard::Place(TClipFormat format, AnsiString bytes) {
  Log.push_back("place " + NameOf(format));
  TProcessClipboard::Place(format, std::move(bytes));
}

std::optional<AnsiString> TFakeClipboard::Render(IClipboardRenderer& owner, TClipFormat format) {
  // Logged and counted before the base renders, so an attempt shows even when it yields nothing.
  Log.push_back("render " + NameOf(format));
  ++RenderCalls;
  return TProcessClipboard::Render(owner, format);
}

void TFakeClipboard::PlaceForeign(
    const std::vector<std::pair<TClipFormat, AnsiString>>& contents) {
  // The qualified calls bypass the overrides, so foreign content leaves no lines in Log.
  TProcessClipboard::Empty(nullptr);
  for (const auto& [format, bytes] : contents) TProcessClipboard::Place(format, bytes);
}

std::vector<std::string> TFakeClipboard::FormatNames() const {
  std::vector<std::string> names;
  for (TClipFormat format : Formats()) names.push_back(NameOf(format));
  return names;
}

std::vector<std::string> TFakeClipboard::Announced() const {
  std::vector<std::string> names;
  for (const std::string& line : Log)
    if (line.rfind("announce ", 0) == 0) names.push_back(line.substr(9));
  return names;
}

// The install has to run first, so that ClipboardExt() returns the new clipboard. The cast holds
// because the backend was created as a TFakeClipboard just above.
TClipboardScope::TClipboardScope()
    : FSaved(InstallClipboardExt(
          std::make_unique<TClipboardExt>(std::make_unique<TFakeClipboard>()))),
      Clipboard(ClipboardExt()),
      Backend(static_cast<TFakeClipboard&>(Clipboard.Backend())) {}

TClipboardScope::~TClipboardScope() { InstallClipboardExt(std::move(FSaved)); }

}  // namespace scandroft::test
