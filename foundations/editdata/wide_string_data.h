// Editor data held in one UTF-16 string: small texts, edit boxes, search and
// replacement texts, and the objects handed to a listener for inserted text.
// The format is always UTF-16 LE; every valid position is even and is twice
// a code-unit index.
#pragma once

#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TVXEditorDataWideString final : public TVXEditorData {
 public:
  explicit TVXEditorDataWideString(WideStringView text = {});
  ~TVXEditorDataWideString() override;

  // The content, without a copy.
  const WideString& Text() const { return FText; }
  // Replaces the whole content between DataResetting and DataReset, stopping
  // the workers first, and clears Modified; nothing happens when the text is
  // the current one.
  void SetText(WideStringView text);

  void Clear() override;
  void LocateCursor(TVXDataCursor& cursor) override;
  void ResyncCursor(TVXDataCursor& cursor) override;
  WideChar ReadNext(TVXDataCursor& cursor) override;
  void Advance(TVXDataCursor& cursor, std::int32_t count) override;
  WideChar ReadPrevious(TVXDataCursor& cursor) override;
  void Retreat(TVXDataCursor& cursor, std::int32_t count) override;
  void AlignPosition(TVXDataCursor& cursor, bool forward) override;
  void Delete(TVXDataCursor& cursor, std::int64_t endPos) override;
  std::unique_ptr<TVXEditorData> Extract(TVXDataCursor& cursor, std::int64_t endPos) override;
  void InsertData(TVXDataCursor& cursor, std::unique_ptr<TVXEditorData>& source) override;
  void InsertDataCopy(TVXDataCursor& cursor, TVXEditorData& source) override;
  void InsertRange(TVXDataCursor& cursor, TVXEditorData& source, TVXDataCursor& sourceCursor,
                   std::int64_t sourceEnd) override;
  void InsertText(TVXDataCursor& cursor, WideStringView text) override;
  void InsertBytes(TVXDataCursor& cursor, const TBytes& bytes) override;
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& cursor, std::int64_t endPos) override;
  void GetText(const TVXDataCursor& cursor, WideString& text, std::int64_t endPos) override;
  void GetAllText(WideString& text) override;
  void GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) override;
  bool SameText(const TVXDataCursor& a, const TVXDataCursor& b, std::int64_t endA,
                std::int64_t endB) override;
  void SaveToStream(TStream& stream) override;
  void SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                         std::int64_t endPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool withHeader, std::uint8_t flag1,
                                                std::uint8_t flag2) override;
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override;

 private:
  // Inserts s at the cursor; `handOver` is the object the listener receives
  // (a new one is made when null).
  void InsertString(TVXDataCursor& cursor, WideStringView s,
                    std::unique_ptr<TVXEditorData>* handOver);
  // Removes the range; returns the removed part when `extract`.
  std::unique_ptr<TVXEditorData> Remove(TVXDataCursor& cursor, std::int64_t endPos, bool extract);

  WideString FText;
};

}  // namespace scandroft
