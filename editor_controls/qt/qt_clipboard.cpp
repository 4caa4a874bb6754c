/*
 * Publishes the program's copies on the system clipboard and renders their formats only when
 * someone reads them. Empty starts a pending TLazyMimeData, Announce and Place fill it, and Close
 * hands it to QClipboard, which then owns it. Reads are answered from the program's own copy while
 * that is current, otherwise from the other program's data. When the application quits, the owner
 * is asked for everything still unrendered.
 */
#include "editor_controls/qt/qt_clipboard.h"

#include <algorithm>
#include <vector>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include "editor_controls/qt/mime_formats.h"
#include "editor_controls/qt/qt_errors.h"

namespace scandroft {

// One copy: the formats in the order they came, each with its bytes once
// rendered or placed.
class TLazyMimeData final : public QMimeData {
 public:
  TLazyMimeData(QtClipboardBackend* backend, IClipboardRenderer* owner)
      : FBackend(backend), FOwner(owner) {}

  struct TEntry {
    TClipFormat Format = 0;
    QStringList Types;                // what it goes out as
    std::optional<AnsiString> Bytes;  // unset: announced only
  };

  IClipboardRenderer* Owner() const { return FOwner; }

  TEntry* Find(TClipFormat format) {
    auto it = std::find_if(FEntries.begin(), FEntries.end(),
                           [format](const TEntry& e) { return e.Format == format; });
    return it == FEntries.end() ? nullptr : &*it;
  }
  // The reference, like Find's pointer, points into FEntries and holds only until an entry is
  // added or erased.
  TEntry& Entry(TClipFormat format) {
    if (TEntry* e = Find(format)) return *e;
    AnsiString name = FBackend ? FBackend->FormatName(format) : AnsiString();
    FEntries.push_back({format, MimeTypesOf(format, name), std::nullopt});
    if (name == "Clipboard Viewer Ignore") FEntries.back().Types << kMimeKdePasswordHint;
    return FEntries.back();
  }
  // Announcing a format again drops its bytes but keeps its place in the order.
  void Announce(TClipFormat format) { Entry(format).Bytes.reset(); }
  void Place(TClipFormat format, AnsiString bytes) { Entry(format).Bytes = std::move(bytes); }
  std::optional<AnsiString> Read(TClipFormat format) {
    TEntry* e = Find(format);
    if (!e) return std::nullopt;
    // Rendering calls out to the owner, which may change FEntries, so the entry is looked up again
    // afterwards. Bytes the owner placed itself win over the returned ones; a failed render stores
    // nothing, so the next read asks again.
    if (!e->Bytes && FOwner && FBackend) {
      std::optional<AnsiString> rendered = FBackend->Render(*FOwner, format);
      e = Find(format);  // the owner may have placed it itself
      if (!e) return rendered;
      if (!e->Bytes) e->Bytes = std::move(rendered);
    }
    return e->Bytes;
  }
  // What was not rendered goes; nobody is asked any more.
  void Disown() {
    std::erase_if(FEntries, [](const TEntry& e) { return !e.Bytes; });
    FOwner = nullptr;
  }
  // The clipboard may keep this object after the backend is gone; with both pointers null, reads
  // serve stored bytes only.
  void Detach() {
    Disown();
    FBackend = nullptr;
  }

  QStringList formats() const override {
    QStringList types;
    for (const TEntry& e : FEntries)
      for (const QString& type : e.Types)
        if (!types.contains(type)) types << type;
    return types;
  }

  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType metaType) const override {
    const TEntry* entry = EntryOfType(type);
    if (!entry) return {};
    if (type == kMimeKdePasswordHint) return QByteArray("secret");
    std::optional<AnsiString> bytes;
    // Qt declares this method const, but Read stores what it renders. After an error, bytes stays
    // unset and the reader gets an empty variant.
    GuardQtEvent([&] { bytes = const_cast<TLazyMimeData*>(this)->Read(entry->Format); });
    if (!bytes) return {};
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    if (metaType.id() == QMetaType::QString) return QString::fromUtf8(data);
    return data;
  }

 private:
  // The entry a type is served from: the text types from whichever text
  // format came first.
  const TEntry* EntryOfType(const QString& type) const {
    // With cfUnicodeText entered before cfText, both text types are served from cfUnicodeText.
    for (const TEntry& e : FEntries)
      if (e.Types.contains(type)) return &e;
    return nullptr;
  }

  QtClipboardBackend* FBackend;
  IClipboardRenderer* FOwner;
  std::vector<TEntry> FEntries;
};

QtClipboardBackend::QtClipboardBackend(QClipboard* clipboard)
    : FClipboard(clipboard ? clipboard : QGuiApplication::clipboard()) {
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { RenderAllForExit(); });
}

QtClipboardBackend::~QtClipboardBackend() {
  if (FPublished) FPublished->Detach();
}

// A pending copy hides the published one, which counts only while the clipboard still holds that
// very object. Null means the content came from elsewhere.
TLazyMimeData* QtClipboardBackend::Current() const {
  if (FPending) return FPending.get();
  if (FPublished && FClipboard->mimeData(QClipboard::Clipboard) == FPublished.data())
    return FPublished.data();
  return nullptr;
}

TLazyMimeData& QtClipboardBackend::Writable() {
  if (TLazyMimeData* current = Current()) return *current;
  // A copy started here has no owner, so only placed formats can be read from it, not announced
  // ones.
  FPending = std::make_unique<TLazyMimeData>(this, nullptr);
  return *FPending;
}

void QtClipboardBackend::Empty(IClipboardRenderer* owner) {
  FPending = std::make_unique<TLazyMimeData>(this, owner);
}

void QtClipboardBackend::Close() {
  if (!FPending) return;
  if (FPublished) FPublished->Detach();
  // Set before setMimeData, whose change signal may lead back into Current; by then FPending is
  // already released.
  FPublished = FPending.get();
  FClipboard->setMimeData(FPending.release(), QClipboard::Clipboard);
}

bool QtClipboardBackend::IsOwner(const IClipboardRenderer* renderer) const {
  const TLazyMimeData* current = Current();
  return renderer && current && current->Owner() == renderer;
}

void QtClipboardBackend::Announce(TClipFormat format) { Writable().Announce(format); }

void QtClipboardBackend::Place(TClipFormat format, AnsiString bytes) {
  Writable().Place(format, std::move(bytes));
}

bool QtClipboardBackend::IsAvailable(TClipFormat format) const {
  if (TLazyMimeData* current = Current()) return current->Find(format) != nullptr;
  const QMimeData* data = FClipboard->mimeData(QClipboard::Clipboard);
  return data && ForeignHasFormat(*data, format, FormatName(format));
}

std::optional<AnsiString> QtClipboardBackend::Read(TClipFormat format) {
  if (TLazyMimeData* current = Current()) return current->Read(format);
  const QMimeData* data = FClipboard->mimeData(QClipboard::Clipboard);
  if (!data) return std::nullopt;
  return ForeignRead(*data, format, FormatName(format));
}

void QtClipboardBackend::Disown(const IClipboardRenderer* renderer) {
  if (TLazyMimeData* current = Current(); current && renderer && current->Owner() == renderer)
    current->Disown();
}

void QtClipboardBackend::RenderAllForExit() {
  TLazyMimeData* current = Current();
  if (!current || !current->Owner()) return;
  // Kept for the Disown below. The owner's bytes may land in a pending copy, so Close publishes it
  // first; Disown then drops formats that stayed unrendered. Both run even if rendering fails,
  // since the guard catches the error.
  IClipboardRenderer* owner = current->Owner();
  GuardQtEvent([&] { owner->RenderAllFormats(); });
  Close();
  Disown(owner);
}

std::optional<AnsiString> QtClipboardBackend::Render(IClipboardRenderer& owner,
                                                     TClipFormat format) {
  ++FRenderCount;
  return owner.RenderFormat(format);
}

}  // namespace scandroft
