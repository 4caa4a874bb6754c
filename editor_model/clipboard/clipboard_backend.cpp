/*
 * Keeps a clipboard inside the process as a list of entries in the order they came, one per
 * format. An announced entry has no bytes until Read asks the owner for them and stores the
 * answer. Empty sets the owner that later reads turn to, and Disown ends that tie.
 */
#include "editor_model/clipboard/clipboard_backend.h"

#include <algorithm>

namespace scandroft {

TClipFormat TClipFormatNames::Register(AnsiStringView name) {
  if (auto it = FNumbers.find(name); it != FNumbers.end()) return it->second;
  // The map's size serves as the counter: the first name gets 0xC000, the second 0xC001. Names are
  // not removed, so numbers stay unique.
  const TClipFormat number = 0xC000 + static_cast<TClipFormat>(FNumbers.size());
  FNumbers.emplace(AnsiString(name), number);
  return number;
}

AnsiString TClipFormatNames::Name(TClipFormat format) const {
  for (const auto& [name, number] : FNumbers)
    if (number == format) return name;
  return {};
}

void TProcessClipboard::Empty(IClipboardRenderer* owner) {
  FEntries.clear();
  FOwner = owner;
}

TProcessClipboard::TEntry* TProcessClipboard::Find(TClipFormat format) {
  auto it = std::find_if(FEntries.begin(), FEntries.end(),
                         [format](const TEntry& e) { return e.Format == format; });
  return it == FEntries.end() ? nullptr : &*it;
}

const TProcessClipboard::TEntry* TProcessClipboard::Find(TClipFormat format) const {
  return const_cast<TProcessClipboard*>(this)->Find(format);
}

void TProcessClipboard::Announce(TClipFormat format) {
  if (TEntry* e = Find(format)) {
    e->Bytes.reset();
  } else {
    FEntries.push_back({format, std::nullopt});
  }
}

void TProcessClipboard::Place(TClipFormat format, AnsiString bytes) {
  if (TEntry* e = Find(format)) {
    e->Bytes = std::move(bytes);
  } else {
    FEntries.push_back({format, std::move(bytes)});
  }
}

bool TProcessClipboard::IsAvailable(TClipFormat format) const { return Find(format) != nullptr; }

std::optional<AnsiString> TProcessClipboard::Read(TClipFormat format) {
  TEntry* e = Find(format);
  if (!e) return std::nullopt;
  if (!e->Bytes && FOwner) {
    std::optional<AnsiString> rendered = Render(*FOwner, format);
    // Rendering can add entries and move the vector's storage, so the old pointer may dangle and
    // is looked up again. Bytes the owner placed itself win over the returned ones.
    e = Find(format);  // rendering may have placed it itself
    if (!e) return rendered;
    if (!e->Bytes) e->Bytes = std::move(rendered);
  }
  return e->Bytes;
}

void TProcessClipboard::Disown(const IClipboardRenderer* renderer) {
  if (!IsOwner(renderer)) return;
  // Unrendered entries go because nobody is left to render them; placed bytes stay readable.
  std::erase_if(FEntries, [](const TEntry& e) { return !e.Bytes; });
  FOwner = nullptr;
}

std::vector<TClipFormat> TProcessClipboard::Formats() const {
  std::vector<TClipFormat> formats;
  for (const TEntry& e : FEntries) formats.push_back(e.Format);
  return formats;
}

}  // namespace scandroft
