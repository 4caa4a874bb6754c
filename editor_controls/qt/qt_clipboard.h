// The system clipboard under the program's extended clipboard.
//
// A copy becomes one QMimeData of ours that lists its types at once and
// asks the owner for the bytes of one only when something reads it
// (another program, or a paste). The copy is ours while that object is
// still the clipboard's: another program's copy replaces and deletes it.
// Before the program quits, everything announced is rendered into the
// object, so the clipboard manager can keep it. Main thread only.
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "editor_model/clipboard/clipboard_backend.h"

class QClipboard;

namespace scandroft {

class TLazyMimeData;

class QtClipboardBackend final : public QObject, public IClipboardBackend {
 public:
  // clipboard: null for the application's.
  explicit QtClipboardBackend(QClipboard* clipboard = nullptr);
  ~QtClipboardBackend() override;

  TClipFormat RegisterFormat(AnsiStringView name) override { return FNames.Register(name); }
  AnsiString FormatName(TClipFormat format) const override { return FNames.Name(format); }
  bool Open() override { return true; }
  // Puts a copy made since Empty on the clipboard.
  void Close() override;
  void Empty(IClipboardRenderer* owner) override;
  bool IsOwner(const IClipboardRenderer* renderer) const override;
  void Announce(TClipFormat format) override;
  void Place(TClipFormat format, AnsiString bytes) override;
  bool IsAvailable(TClipFormat format) const override;
  std::optional<AnsiString> Read(TClipFormat format) override;
  void Disown(const IClipboardRenderer* renderer) override;

  // Renders what the owner announced into the clipboard's object and lets
  // go of the owner (run at aboutToQuit).
  void RenderAllForExit();
  // How often an owner was asked for bytes.
  int RenderCount() const { return FRenderCount; }

 private:
  friend class TLazyMimeData;
  // The copy being built, else ours on the clipboard; null when another
  // program's content is there.
  TLazyMimeData* Current() const;
  TLazyMimeData& Writable();
  std::optional<AnsiString> Render(IClipboardRenderer& owner, TClipFormat format);

  QClipboard* FClipboard;
  std::unique_ptr<TLazyMimeData> FPending;
  QPointer<TLazyMimeData> FPublished;
  TClipFormatNames FNames;
  int FRenderCount = 0;
};

}  // namespace scandroft
