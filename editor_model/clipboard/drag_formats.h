// What a drag carries: one editor data object with its column flag, turned
// into the clipboard formats a drop target may ask for and made back from
// them; and the data of dropped files and addresses.
//
// Formats are the program clipboard's numbers; text formats hold the
// platform's UTF-8 text with LF breaks, as on the clipboard.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_model/clipboard/clipboard_backend.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

// The formats a drag offers, each with its bytes.
using TDragFormats = std::map<TClipFormat, AnsiString>;

class TVXEditorDataDataFormat {
 public:
  TVXEditorDataDataFormat();
  ~TVXEditorDataDataFormat();

  void Clear();
  bool HasData() const;
  bool NeedsData() const { return !HasData(); }
  bool IsRectangular() const { return FRectangular; }
  TVXEditorData* GetData() const { return FData.get(); }
  // The data handed over; the flag stays.
  std::unique_ptr<TVXEditorData> TakeData() { return std::move(FData); }
  // Clears first (the flag too).
  void SetData(std::unique_ptr<TVXEditorData> data);
  void SetRectangular(bool rectangular) { FRectangular = rectangular; }

  // Takes the data from the first format offered, by priority: the column
  // block, the editor data, CF_TEXT, CF_UNICODETEXT. False when none is.
  bool Assign(const TDragFormats& offered);
  // The content in one format; nullopt for a format it does not give (the
  // column block only for a column selection).
  std::optional<AnsiString> AssignTo(TClipFormat format) const;
  // Every format the data gives, for a drag's offer.
  TDragFormats AllFormats() const;

 private:
  std::unique_ptr<TVXEditorData> FData;
  bool FRectangular = false;
};

// The files read whole, one after another: each in SystemDataFormat, or in
// the format of its byte order mark (the mark dropped). When the formats
// differ and the text so far is in no Unicode format, it becomes utf16le
// before the next file goes on. Errors of reading pass on.
std::unique_ptr<TVXEditorData> LoadDroppedFiles(const std::vector<std::string>& fileNames);
// A dropped address as read-only UTF-8 text.
std::unique_ptr<TVXEditorData> DataFromURL(AnsiStringView url);

}  // namespace scandroft
