// The clipboard under the extended clipboard: formats by number, contents
// placed at once or announced and rendered on demand by their owner.
//
// The two text formats carry the platform's plain text: UTF-8 with LF line
// breaks, no terminating NUL. Every other format carries its bytes as the
// program wrote them. The Qt layer maps the numbers to MIME types by the
// names they were registered with; TProcessClipboard keeps a clipboard
// inside the process for headless runs and tests. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

using TClipFormat = std::uint32_t;
inline constexpr TClipFormat cfText = 1;
inline constexpr TClipFormat cfUnicodeText = 13;

// The owner's side: what it announced, rendered when asked.
class IClipboardRenderer {
 public:
  virtual ~IClipboardRenderer() = default;
  // The bytes of one announced format; nullopt when there is nothing to give.
  virtual std::optional<AnsiString> RenderFormat(TClipFormat format) = 0;
  // Every announced format placed for good (the owner is going away).
  virtual void RenderAllFormats() = 0;
};

class IClipboardBackend {
 public:
  virtual ~IClipboardBackend() = default;
  // The number of a named format; the same name gives the same number.
  virtual TClipFormat RegisterFormat(AnsiStringView name) = 0;
  // The name a number was registered with; empty for the text formats.
  virtual AnsiString FormatName(TClipFormat format) const = 0;
  // False when another user of the clipboard holds it.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Empties the clipboard; owner (may be null) owns it from now on.
  virtual void Empty(IClipboardRenderer* owner) = 0;
  virtual bool IsOwner(const IClipboardRenderer* renderer) const = 0;
  // The owner will render format when someone reads it.
  virtual void Announce(TClipFormat format) = 0;
  virtual void Place(TClipFormat format, AnsiString bytes) = 0;
  virtual bool IsAvailable(TClipFormat format) const = 0;
  // The content of format, rendered first when it was only announced;
  // nullopt when absent.
  virtual std::optional<AnsiString> Read(TClipFormat format) = 0;
  // The owner goes away: what it announced and did not render is dropped.
  virtual void Disown(const IClipboardRenderer* renderer) = 0;
};

// Format numbers by name, from 0xC000 on, as a backend registers them.
class TClipFormatNames {
 public:
  TClipFormat Register(AnsiStringView name);
  // Empty for a number never registered.
  AnsiString Name(TClipFormat format) const;

 private:
  std::map<AnsiString, TClipFormat, std::less<>> FNumbers;
};

// A clipboard that lives in this process.
class TProcessClipboard : public IClipboardBackend {
 public:
  TClipFormat RegisterFormat(AnsiStringView name) override { return FNames.Register(name); }
  AnsiString FormatName(TClipFormat format) const override { return FNames.Name(format); }
  bool Open() override { return true; }
  void Close() override {}
  void Empty(IClipboardRenderer* owner) override;
  bool IsOwner(const IClipboardRenderer* renderer) const override {
    return renderer && renderer == FOwner;
  }
  void Announce(TClipFormat format) override;
  void Place(TClipFormat format, AnsiString bytes) override;
  bool IsAvailable(TClipFormat format) const override;
  std::optional<AnsiString> Read(TClipFormat format) override;
  void Disown(const IClipboardRenderer* renderer) override;

  // The formats on the clipboard in the order they came.
  std::vector<TClipFormat> Formats() const;

 protected:
  // Asks the owner for an announced format.
  virtual std::optional<AnsiString> Render(IClipboardRenderer& owner, TClipFormat format) {
    return owner.RenderFormat(format);
  }

 private:
  struct TEntry {
    TClipFormat Format = 0;
    std::optional<AnsiString> Bytes;  // unset: announced, not rendered yet
  };
  TEntry* Find(TClipFormat format);
  const TEntry* Find(TClipFormat format) const;

  std::vector<TEntry> FEntries;
  IClipboardRenderer* FOwner = nullptr;
  TClipFormatNames FNames;
};

}  // namespace scandroft
