// Test wrappers around any editor data object, for the searches:
//   - SpanMode::None: the data gives no bytes in place, so searches read
//     characters through ReadNext / ReadPrevious;
//   - SpanMode::Chopped: the data gives its bytes in short runs of random
//     length, as a block chain does at its block edges.
// Reading forwards to the wrapped object; editing is not supported.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <random>

#include "foundations/editdata/editor_data.h"

namespace scandroft::testing {

enum class SpanMode { None, Chopped };

class SpanWrapper final : public TVXEditorData {
 public:
  SpanWrapper(std::unique_ptr<TVXEditorData> inner, SpanMode mode, std::uint32_t seed = 1);

  TVXEditorData& Inner() { return *FInner; }
  // Called on every read of a character or a span (for abort tests).
  std::function<void()> OnRead;

  void LocateCursor(TVXDataCursor& c) override { FInner->LocateCursor(c); }
  void ResyncCursor(TVXDataCursor& c) override { FInner->ResyncCursor(c); }
  WideChar ReadNext(TVXDataCursor& c) override {
    if (OnRead) OnRead();
    return FInner->ReadNext(c);
  }
  WideChar ReadPrevious(TVXDataCursor& c) override {
    if (OnRead) OnRead();
    return FInner->ReadPrevious(c);
  }
  void Advance(TVXDataCursor& c, std::int32_t n) override { FInner->Advance(c, n); }
  void Retreat(TVXDataCursor& c, std::int32_t n) override { FInner->Retreat(c, n); }
  void AlignPosition(TVXDataCursor& c, bool f) override { FInner->AlignPosition(c, f); }
  void Delete(TVXDataCursor&, std::int64_t) override { Unsupported(); }
  std::unique_ptr<TVXEditorData> Extract(TVXDataCursor&, std::int64_t) override { Unsupported(); }
  void InsertData(TVXDataCursor&, std::unique_ptr<TVXEditorData>&) override { Unsupported(); }
  void InsertDataCopy(TVXDataCursor&, TVXEditorData&) override { Unsupported(); }
  void InsertRange(TVXDataCursor&, TVXEditorData&, TVXDataCursor&, std::int64_t) override {
    Unsupported();
  }
  void InsertText(TVXDataCursor&, WideStringView) override { Unsupported(); }
  void InsertBytes(TVXDataCursor&, const TBytes&) override { Unsupported(); }
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& c, std::int64_t e) override {
    return FInner->Copy(c, e);
  }
  void GetBytes(TVXDataCursor& c, TBytes& b, std::int64_t e) override { FInner->GetBytes(c, b, e); }
  bool SameText(const TVXDataCursor& a, const TVXDataCursor& b, std::int64_t ea,
                std::int64_t eb) override {
    return FInner->SameText(a, b, ea, eb);
  }
  void SaveToStream(TStream& s) override { FInner->SaveToStream(s); }
  void SaveRangeToStream(TStream& s, const TVXDataCursor& c, std::int64_t e) override {
    FInner->SaveRangeToStream(s, c, e);
  }
  std::vector<std::uint8_t> CreateClipboardData(bool h, std::uint8_t f1, std::uint8_t f2) override {
    return FInner->CreateClipboardData(h, f1, f2);
  }
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override;

 private:
  [[noreturn]] static void Unsupported();
  std::unique_ptr<TVXEditorData> FInner;
  SpanMode FMode;
  std::mt19937 FRng;
};

}  // namespace scandroft::testing
