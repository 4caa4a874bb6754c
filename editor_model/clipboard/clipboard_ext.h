// The program's one clipboard object.
//
// A copy goes on the clipboard in several formats at once, announced and
// rendered only when another program asks for one. The object keeps what
// it placed, so a paste inside the program gets back the exact data
// (encoding, line breaks, column selection, hex mode) rather than text.
// What other programs placed becomes editor data, text or a clip.
//
// Ownership: every Get… returns a new object the caller owns; SetEditorData
// takes the data it is given. Text handed to the platform is UTF-8 with LF
// breaks; text taken from it is converted to the asked line-break style.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "editor_model/clipboard/clipboard_backend.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TClip;
class TClipCollection;
class TClipItem;
class TVXEditorData;

class EClipboardError : public Exception {
 public:
  using Exception::Exception;
};

// How the held content was copied (also byte 3 of the editor-data header).
enum TClipboardCopyMode : std::uint8_t {
  copyText = 0,       // an ordinary text selection
  copyColumn = 1,     // a column selection of the text editor
  copyHexDigits = 2,  // bytes from the hex digits of the hex editor
  copyHexChars = 3,   // bytes from the characters of the hex editor
};

class TClipboardExt : public IClipboardRenderer {
 public:
  explicit TClipboardExt(std::unique_ptr<IClipboardBackend> backend);
  ~TClipboardExt() override;
  TClipboardExt(const TClipboardExt&) = delete;
  TClipboardExt& operator=(const TClipboardExt&) = delete;

  IClipboardBackend& Backend() { return *FBackend; }

  // Registered format numbers.
  TClipFormat FormatViewerIgnore = 0;     // "Clipboard Viewer Ignore"
  TClipFormat FormatColumnSelection = 0;  // "Plain Text Column Selection"
  TClipFormat FormatEditorData = 0;       // "Orvane Editor Data"
  TClipFormat FormatHTML = 0;             // "HTML Format"
  TClipFormat FormatClip = 0;             // "Tessaly Clip"
  TClipFormat FormatCollection = 0;       // "Tessaly Collection"

  // Called at the end of every SetEditorData.
  std::function<void(TClipboardExt&)> OnChange;
  // Place "Clipboard Viewer Ignore" after each copy.
  bool IgnoreClipboardViewers = false;

  std::uint8_t CopyMode() const { return FCopyMode; }
  std::uint8_t HeldLineBreakStyle() const { return FHeldLineBreakStyle; }
  const AnsiString& AnsiTextCache() const { return FAnsiTextCache; }
  const WideString& UnicodeTextCache() const { return FUnicodeTextCache; }
  const TVXEditorData* HeldData() const { return FHeldData.get(); }
  const TClip* HeldClip() const { return FHeldClip.get(); }
  int OpenCount() const { return FOpenCount; }

  // Nested; the outermost Open raises EClipboardError "Cannot open
  // clipboard" when the clipboard is held elsewhere.
  void Open();
  bool TryOpen();
  void Close();
  // Empties the clipboard, the caches and what is held.
  void Clear();
  bool IsOwner() const;

  bool HasText() const;
  bool HasUnicodeText() const;
  bool HasEditorData() const;
  bool HasColumnText() const;
  bool HasClip() const;
  bool CanPaste() const;

  // style: 1 CR LF, 2 LF, 3 CR; 0 keeps the breaks as they are.
  AnsiString GetTextInFormat(std::uint8_t style);
  WideString GetUnicodeText(std::uint8_t style);
  // The editor data on the clipboard, null when there is none. asText: raw
  // bytes come as text (their hex digits, or as 8-bit characters for a copy
  // from the hex editor's characters).
  std::unique_ptr<TVXEditorData> GetEditorData(bool asText, std::uint8_t style);
  // The content as a clip; null when empty, longer than maxLength or equal
  // to excludeText.
  std::unique_ptr<TClip> GetClip(TClipItem* previous, TClipCollection* parent,
                                 std::int64_t maxLength, WideStringView excludeText);
  AnsiString GetHTMLSourceURL();

  // Puts data on the clipboard and keeps it; with append what the
  // clipboard held goes in front. style 0: mixed or unknown breaks.
  void SetEditorData(std::unique_ptr<TVXEditorData> data, bool append, std::uint8_t mode,
                     std::uint8_t style);
  // Holds a clip, or a collection, for rendering as clip XML.
  void SetClip(std::unique_ptr<TClip> clip);
  void SetCollection(std::unique_ptr<TClipCollection> collection);

  // ---- IClipboardRenderer ----
  std::optional<AnsiString> RenderFormat(TClipFormat format) override;
  void RenderAllFormats() override;

 private:
  void Changed();
  void PlaceMarker(TClipFormat format);
  // The held content as text, in the held breaks; fills the Unicode cache.
  WideString HeldText();
  AnsiString RenderPlainText();
  AnsiString RenderEditorData();
  AnsiString RenderClip();
  AnsiString RenderCollection();
  // Owner's prepend of an Append copy.
  void PrependHeld(TVXEditorData& data, std::uint8_t& style);
  void PrependForeign(TVXEditorData& data, std::uint8_t style);

  std::unique_ptr<IClipboardBackend> FBackend;
  int FOpenCount = 0;
  std::uint8_t FCopyMode = copyText;
  std::uint8_t FHeldLineBreakStyle = 0;
  AnsiString FAnsiTextCache;     // in DefaultDataFormat
  WideString FUnicodeTextCache;
  std::unique_ptr<TVXEditorData> FHeldData;
  std::unique_ptr<TClip> FHeldClip;
  std::unique_ptr<TClipCollection> FHeldCollection;
};

// The program's clipboard; made over a clipboard of this process when none
// was installed.
TClipboardExt& ClipboardExt();
// Installs the program's clipboard (the Qt layer at start-up, tests); gives
// back the one it replaces.
std::unique_ptr<TClipboardExt> InstallClipboardExt(std::unique_ptr<TClipboardExt> clipboard);

}  // namespace scandroft
