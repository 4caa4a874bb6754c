/*
 * Puts editor data, clips and collections on a clipboard backend and reads them back, from this
 * program or another. A copy clears the clipboard, keeps the object in a held field and announces
 * its formats; the bytes are made in RenderFormat when someone reads them. While this object owns
 * the clipboard, most reads use the held objects and text caches directly instead of the backend.
 * Opens are counted, so methods that open the clipboard can call one another. Before the object
 * goes away it renders what it still holds, so that the content can outlive it.
 */
#include "editor_model/clipboard/clipboard_ext.h"

#include <utility>

#include "editor_model/clipboard/clip.h"
#include "editor_model/clipboard/clip_text.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/encoding.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr std::size_t kMarkerSize = 8;

bool IsAnsiFormat(TVXDataFormat format) { return format >= dfWin1252 && format <= dfWin950; }

// Styles outside this range, such as 0, mean that the breaks are left as they are or are not known
// to be uniform.
bool IsBreakStyle(std::uint8_t style) { return style >= lbsCRLF && style <= lbsCR; }

WideString InStyle(WideString text, std::uint8_t style) {
  return IsBreakStyle(style) ? ConvertLineBreaks(style, text) : text;
}

// Raw bytes become characters one byte each.
WideString DecodedText(TVXEditorData& data) {
  WideString text;
  if (data.Format == dfBytes) {
    AnsiString bytes;
    data.GetAllBytes(dfBytes, bytes);
    return DecodeText(bytes, Default8BitDataFormat);
  }
  data.GetAllText(text);
  return text;
}

AnsiString AllBytes(TVXEditorData& data) {
  AnsiString bytes;
  data.GetAllBytes(dfBytes, bytes);
  return bytes;
}

// Opens in the constructor, closes on every way out.
class TOpenScope {
 public:
  // If Open throws, the destructor does not run, so no Close is made for an open that failed.
  explicit TOpenScope(TClipboardExt& clipboard) : FClipboard(clipboard) { FClipboard.Open(); }
  ~TOpenScope() { FClipboard.Close(); }
  TOpenScope(const TOpenScope&) = delete;
  TOpenScope& operator=(const TOpenScope&) = delete;

 private:
  TClipboardExt& FClipboard;
};

}  // namespace

TClipboardExt::TClipboardExt(std::unique_ptr<IClipboardBackend> backend)
    : FBackend(std::move(backend)) {
  FormatViewerIgnore = FBackend->RegisterFormat("Clipboard Viewer Ignore");
  FormatColumnSelection = FBackend->RegisterFormat("Plain Text Column Selection");
  FormatEditorData = FBackend->RegisterFormat("Orvane Editor Data");
  FormatHTML = FBackend->RegisterFormat("HTML Format");
  FormatClip = FBackend->RegisterFormat("Tessaly Clip");
  FormatCollection = FBackend->RegisterFormat("Tessaly Collection");
}

TClipboardExt::~TClipboardExt() {
  // Setting the count to 1 makes the single Close below release the backend, however many opens
  // were still pending.
  if (FOpenCount > 0) {
    FOpenCount = 1;
    Close();
  }
  // What other programs may still ask for stays on the clipboard.
  if (IsOwner()) RenderAllFormats();
  // Comes after the rendering, since it drops unrendered announcements and ends the ownership; a
  // later read must not call back into a destroyed object.
  FBackend->Disown(this);
}

void TClipboardExt::Open() {
  if (!TryOpen()) throw EClipboardError("Cannot open clipboard");
}

bool TClipboardExt::TryOpen() {
  // Only the first open reaches the backend; nested ones just raise the count. A failed open
  // leaves it at 0, so it needs no Close.
  if (FOpenCount == 0 && !FBackend->Open()) return false;
  ++FOpenCount;
  return true;
}

void TClipboardExt::Close() {
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0) FBackend->Close();
}

void TClipboardExt::Clear() {
  {
    TOpenScope open(*this);
    // Emptying also makes this object the owner, which the held-content checks depend on. The
    // caches and held objects go next, as they describe the content just removed.
    FBackend->Empty(this);
  }
  FAnsiTextCache.clear();
  FUnicodeTextCache.clear();
  FHeldData.reset();
  FHeldClip.reset();
  FHeldCollection.reset();
}

bool TClipboardExt::IsOwner() const { return FBackend->IsOwner(this); }

bool TClipboardExt::HasText() const {
  return IsOwner() ? !FAnsiTextCache.empty() : FBackend->IsAvailable(cfText);
}

bool TClipboardExt::HasUnicodeText() const {
  return IsOwner() ? !FUnicodeTextCache.empty() || FHeldClip
                   : FBackend->IsAvailable(cfUnicodeText);
}

bool TClipboardExt::HasEditorData() const { return FBackend->IsAvailable(FormatEditorData); }
bool TClipboardExt::HasColumnText() const { return FBackend->IsAvailable(FormatColumnSelection); }
bool TClipboardExt::HasClip() const { return FBackend->IsAvailable(FormatClip); }

bool TClipboardExt::CanPaste() const {
  if (IsOwner()) return FHeldData || !FAnsiTextCache.empty() || !FUnicodeTextCache.empty();
  return FBackend->IsAvailable(cfText) || FBackend->IsAvailable(cfUnicodeText);
}

// ---- Reading ----

WideString TClipboardExt::HeldText() {
  // The caches come first, so content is decoded or turned into hex once and later reads reuse the
  // result. For copyHexDigits the digits go into the byte text cache: bytes 0x41 0x42 give "4142".
  if (!FUnicodeTextCache.empty()) return FUnicodeTextCache;
  if (!FAnsiTextCache.empty()) return DecodeText(FAnsiTextCache, DefaultDataFormat);
  if (FHeldData && FCopyMode == copyHexDigits) {
    FAnsiTextCache = HexText(AllBytes(*FHeldData), "\r\n");
    return DecodeText(FAnsiTextCache, DefaultDataFormat);
  }
  if (FHeldData) {
    FUnicodeTextCache = DecodedText(*FHeldData);
  } else if (FHeldClip) {
    FUnicodeTextCache = FHeldClip->ContentText();
  }
  return FUnicodeTextCache;
}

AnsiString TClipboardExt::GetTextInFormat(std::uint8_t style) {
  AnsiString text;
  if (IsOwner()) {
    if (!FAnsiTextCache.empty()) {
      text = FAnsiTextCache;
    } else if (FHeldData && FCopyMode == copyHexChars) {
      // In copyHexChars mode the bytes themselves are the text, so they skip the trip through wide
      // characters.
      text = AllBytes(*FHeldData);
    } else {
      text = EncodeText(HeldText(), DefaultDataFormat);
    }
  } else {
    std::optional<AnsiString> block = FBackend->Read(cfText);
    if (!block) return {};
    // The backend carries UTF-8, while callers expect DefaultDataFormat, hence the conversion by
    // way of wide text.
    text = EncodeText(Utf8ToWide(*block), DefaultDataFormat);
  }
  return IsBreakStyle(style) ? ConvertLineBreaksAnsi(style, text) : text;
}

WideString TClipboardExt::GetUnicodeText(std::uint8_t style) {
  if (IsOwner()) return InStyle(HeldText(), style);
  TOpenScope open(*this);
  std::optional<AnsiString> block = FBackend->Read(cfUnicodeText);
  return block ? InStyle(Utf8ToWide(*block), style) : WideString();
}

std::unique_ptr<TVXEditorData> TClipboardExt::GetEditorData(bool asText, std::uint8_t style) {
  if (!HasEditorData()) return nullptr;
  std::unique_ptr<TVXEditorDataBuffered> data;
  std::uint8_t dataStyle = 0, mode = copyText;
  if (IsOwner()) {
    if (!FHeldData) return nullptr;
    mode = FCopyMode;
    dataStyle = FHeldLineBreakStyle;
    // A copy is built from the held bytes, so the conversions below change only what the caller
    // gets and the clipboard content stays intact.
    data = TVXEditorDataBuffered::CreateFromBytes(AllBytes(*FHeldData), FHeldData->Format);
  } else {
    std::optional<AnsiString> block = FBackend->Read(FormatEditorData);
    if (!block) return nullptr;
    data = TVXEditorDataBuffered::CreateFromClipboardData(
        std::vector<std::uint8_t>(block->begin(), block->end()), dataStyle, mode);
    if (!data) return nullptr;
  }
  if (asText && data->Format == dfBytes) {
    if (mode == copyHexDigits) {
      // The hex text is made in the asked breaks rather than converted.
      const std::uint8_t hexStyle = IsBreakStyle(style) ? style : std::uint8_t(lbsCRLF);
      static constexpr AnsiStringView kBreaks[] = {"", "\r\n", "\n", "\r"};
      // The style indexes the break strings. 20 bytes with lbsLF give 32 digits, a line feed and 8
      // digits, so no conversion is needed afterwards.
      const AnsiString hex = HexText(AllBytes(*data), kBreaks[hexStyle]);
      return TVXEditorDataBuffered::CreateFromBytes(hex, DefaultDataFormat);
    }
    data->SetDataFormat(Default8BitDataFormat);
    // Foreign bytes are taken to have CRLF breaks: a request for CRLF leaves them untouched, while
    // one for LF or CR converts them.
    if (!IsOwner()) dataStyle = lbsCRLF;
  }
  if (IsBreakStyle(style) && style != dataStyle) data->ConvertLineBreaks(style);
  return data;
}

// Tries the richest format first: a clip, then editor data, then plain text. The first one
// available decides the result, so a clip that is rejected does not fall through to the others.
// Null means nothing suitable: absent, too long or equal to excludeText.
std::unique_ptr<TClip> TClipboardExt::GetClip(TClipItem* previous, TClipCollection* parent,
                                              std::int64_t maxLength, WideStringView excludeText) {
  TOpenScope open(*this);
  if (HasClip()) {
    std::unique_ptr<TClip> clip;
    if (IsOwner() && FHeldClip) {
      // The copy is typed as a TClipItem, so release hands its ownership to the TClip pointer; the
      // held object is a TClip, which the cast relies on.
      clip.reset(static_cast<TClip*>(FHeldClip->CreateCopy(previous, parent).release()));
    } else {
      clip = std::make_unique<TClip>(previous, parent);
      if (std::optional<AnsiString> block = FBackend->Read(FormatClip)) {
        TCustomMemoryStream stream(block->data(), block->size());
        try {
          // Reads leniently, so unknown attributes and children are accepted, but the older binary
          // layout is not. After an exception the partly filled clip still has to pass the length
          // check below.
          clip->LoadFromStream(stream, false, false);
        } catch (const std::exception&) {
          // Another program's block: keep what was read.
        }
      }
    }
    const std::int64_t length = clip->ContentLength();
    if (length < 1 || length > maxLength || (!excludeText.empty() && excludeText == clip->Text))
      return nullptr;
    return clip;
  }
  if (HasEditorData()) {
    std::unique_ptr<TVXEditorData> read;
    // Held data is used in place, without a copy, because it is only read here; foreign data is
    // read into a local that keeps it alive.
    TVXEditorData* data = IsOwner() ? FHeldData.get() : nullptr;
    if (!data) {
      read = GetEditorData(false, lbsCRLF);
      data = read.get();
    }
    if (!data || data->Size > maxLength) return nullptr;
    const WideString text = DecodedText(*data);
    if (!excludeText.empty() && excludeText == text) return nullptr;
    const TClipKind kind =
        data->Format == dfBytes ? ckBinary : (HasColumnText() ? ckRectangular : ckText);
    return TClip::CreateFromText(previous, kind, text, parent);
  }
  const WideString text =
      HasUnicodeText() ? GetUnicodeText(lbsCRLF)
                       : DecodeText(GetTextInFormat(lbsCRLF), DefaultDataFormat);
  // An empty excludeText needs no test of its own, because text is known not to be empty when the
  // two are compared.
  if (text.empty() || static_cast<std::int64_t>(text.size()) > maxLength || text == excludeText)
    return nullptr;
  std::unique_ptr<TClip> clip = TClip::CreateFromText(previous, ckText, text, parent);
  clip->URL = GetHTMLSourceURL();
  // Only a found page address makes this a web clip; otherwise it stays plain text with an empty
  // URL.
  if (!clip->URL.empty()) clip->Kind = ckWebText;
  return clip;
}

AnsiString TClipboardExt::GetHTMLSourceURL() {
  std::optional<AnsiString> block = FBackend->Read(FormatHTML);
  return block ? HTMLSourceURL(*block) : AnsiString();
}

// ---- Copying ----

void TClipboardExt::PrependHeld(TVXEditorData& data, std::uint8_t& style) {
  // Joining CRLF content with LF content leaves mixed breaks, so the style becomes 0.
  // GetEditorData then converts to whatever style is asked for instead of taking the text as
  // already matching.
  if (style != FHeldLineBreakStyle) style = 0;
  if (FHeldData) {
    data.InsertDataCopyAt(0, *FHeldData);
  } else if (!FUnicodeTextCache.empty()) {
    data.InsertTextAt(0, FUnicodeTextCache);
  } else if (!FAnsiTextCache.empty()) {
    data.InsertBytesAsAt(0, FAnsiTextCache, SystemDataFormat);
  }
}

// Foreign text comes in the new data's breaks, so the style stays true.
void TClipboardExt::PrependForeign(TVXEditorData& data, std::uint8_t style) {
  if (HasEditorData()) {
    if (std::unique_ptr<TVXEditorData> old = GetEditorData(false, style))
      data.InsertDataCopyAt(0, *old);
  } else if (FBackend->IsAvailable(cfUnicodeText)) {
    data.InsertTextAt(0, GetUnicodeText(style));
  }
}

void TClipboardExt::SetEditorData(std::unique_ptr<TVXEditorData> data, bool append,
                                  std::uint8_t mode, std::uint8_t style) {
  if (!data) return;
  if (append && data->ReadOnly) {
    // Read-only data (a copy from read-only text) cannot take the old
    // content in front: an editable copy goes on instead.
    const TVXDataFormat format = data->Format;
    data = TVXEditorDataBuffered::CreateFromBytes(AllBytes(*data), format);
  }
  // Must come before Clear, which drops the held data and caches that the old content is taken
  // from.
  if (append) {
    if (IsOwner()) {
      PrependHeld(*data, style);
    } else {
      PrependForeign(*data, style);
    }
  }
  // Holds the clipboard open across Clear and the announcements. The count goes to 1 here, to 2
  // inside Clear, back to 1, and reaches 0 only on return, so the backend is not released halfway.
  TOpenScope open(*this);
  Clear();
  FCopyMode = mode;
  FHeldLineBreakStyle = style;
  if (auto* wide = dynamic_cast<TVXEditorDataWideString*>(data.get())) {
    // Wide string data is kept only as its text: no editor data format is announced and the object
    // itself is dropped on return.
    FUnicodeTextCache = wide->Text();
    FBackend->Announce(cfUnicodeText);
  } else {
    // Saved before the move, after which data is null.
    const TVXDataFormat format = data->Format;
    FHeldData = std::move(data);
    FBackend->Announce(FormatEditorData);
    // The hex modes offer their content as cfText alone. Other modes offer Unicode text, and
    // cfText too when the data is in one of the formats from dfWin1252 to dfWin950.
    if (mode == copyHexDigits || mode == copyHexChars) {
      FBackend->Announce(cfText);
    } else {
      FBackend->Announce(cfUnicodeText);
      if (IsAnsiFormat(format)) FBackend->Announce(cfText);
    }
  }
  if (mode == copyColumn) PlaceMarker(FormatColumnSelection);
  Changed();
}

void TClipboardExt::SetClip(std::unique_ptr<TClip> clip) {
  TOpenScope open(*this);
  Clear();
  FHeldClip = std::move(clip);
  FBackend->Announce(FormatClip);
  // Lets programs that do not know the clip format paste it as plain text, which HeldText takes
  // from ContentText.
  FBackend->Announce(cfUnicodeText);
  Changed();
}

void TClipboardExt::SetCollection(std::unique_ptr<TClipCollection> collection) {
  TOpenScope open(*this);
  Clear();
  FHeldCollection = std::move(collection);
  FBackend->Announce(FormatCollection);
  Changed();
}

void TClipboardExt::PlaceMarker(TClipFormat format) {
  // Readers test only whether a marker format is present, as HasColumnText does, so the content is
  // just filler.
  FBackend->Place(format, AnsiString(kMarkerSize, '\0'));
}

void TClipboardExt::Changed() {
  // Placed after the copy's own formats, because Clear would have removed it, and before OnChange,
  // so that a handler sees the finished clipboard.
  if (IgnoreClipboardViewers) PlaceMarker(FormatViewerIgnore);
  if (OnChange) OnChange(*this);
}

// ---- Rendering ----

AnsiString TClipboardExt::RenderPlainText() {
  WideString text;
  if (FHeldData && FCopyMode == copyHexChars) {
    text = DecodedText(*FHeldData);
  } else {
    text = HeldText();
  }
  // Both text formats get the same bytes, UTF-8 with LF breaks, as the backend requires, whatever
  // breaks the held text has.
  return WideToUtf8(ConvertLineBreaks(lbsLF, text));
}

AnsiString TClipboardExt::RenderEditorData() {
  // The block carries the break style and copy mode along with the data; a reader gets both back
  // through CreateFromClipboardData in GetEditorData.
  const std::vector<std::uint8_t> block =
      FHeldData->CreateClipboardData(true, FHeldLineBreakStyle, FCopyMode);
  return AnsiString(block.begin(), block.end());
}

AnsiString TClipboardExt::RenderClip() {
  TMemoryStream stream;
  WriteClipDocument(*FHeldClip, stream, false);
  return stream.ToString();
}

AnsiString TClipboardExt::RenderCollection() {
  TMemoryStream stream;
  WriteCollectionDocument(*FHeldCollection, stream, false);
  return stream.ToString();
}

std::optional<AnsiString> TClipboardExt::RenderFormat(TClipFormat format) {
  if (format == cfText || format == cfUnicodeText) {
    if (!FHeldData && !FHeldClip && FUnicodeTextCache.empty() && FAnsiTextCache.empty())
      return std::nullopt;
    return RenderPlainText();
  }
  if (format == FormatEditorData && FHeldData) return RenderEditorData();
  if (format == FormatClip && FHeldClip) return RenderClip();
  if (format == FormatCollection && FHeldCollection) return RenderCollection();
  return std::nullopt;
}

void TClipboardExt::RenderAllFormats() {
  // The destructor calls this, so a clipboard held by someone else must not cause a throw; nothing
  // is rendered then. TCloser only closes, because TryOpen has already counted the open.
  if (!TryOpen()) return;
  struct TCloser {
    TClipboardExt& Clipboard;
    ~TCloser() { Clipboard.Close(); }
  } closer{*this};
  // Only one text format is placed. Byte text in the cache, held data in an ANSI format or a hex
  // copy mode selects cfText; anything else selects cfUnicodeText.
  const bool unicodeOnly = FAnsiTextCache.empty() &&
                           (!FHeldData || !IsAnsiFormat(FHeldData->Format)) &&
                           FCopyMode != copyHexDigits && FCopyMode != copyHexChars;
  const TClipFormat textFormat = unicodeOnly ? cfUnicodeText : cfText;
  if (std::optional<AnsiString> text = RenderFormat(textFormat))
    FBackend->Place(textFormat, std::move(*text));
  // RenderFormat gives nullopt for objects that are not held, so at most the formats with content
  // are placed.
  for (TClipFormat format : {FormatEditorData, FormatClip, FormatCollection})
    if (std::optional<AnsiString> bytes = RenderFormat(format))
      FBackend->Place(format, std::move(*bytes));
}

// ---- The program's clipboard ----

namespace {

std::unique_ptr<TClipboardExt>& ProgramClipboard() {
  static std::unique_ptr<TClipboardExt> clipboard;
  return clipboard;
}

}  // namespace

TClipboardExt& ClipboardExt() {
  std::unique_ptr<TClipboardExt>& clipboard = ProgramClipboard();
  // Until another clipboard is installed, the first use creates one that lives inside the process.
  if (!clipboard) clipboard = std::make_unique<TClipboardExt>(std::make_unique<TProcessClipboard>());
  return *clipboard;
}

std::unique_ptr<TClipboardExt> InstallClipboardExt(std::unique_ptr<TClipboardExt> clipboard) {
  // The caller receives the previous clipboard and owns it, so references from ClipboardExt() last
  // only as long as that object does. After installing null, the next ClipboardExt() call creates
  // a new default.
  std::swap(ProgramClipboard(), clipboard);
  return clipboard;
}

}  // namespace scandroft
