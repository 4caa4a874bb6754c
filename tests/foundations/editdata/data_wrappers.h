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

  TVXEditorData& Inner() { return *inner_; }
  // Called on every read of a character or a span (for abort tests).
  std::function<void()> OnRead;

  void LocateCursor(TVXDataCursor& c) override { inner_->LocateCursor(c); }
  void ResyncCursor(TVXDataCursor& c) override { inner_->ResyncCursor(c); }
  WideChar ReadNext(TVXDataCursor& c) override {
    if (OnRead) OnRead();
    return inner_->ReadNext(c);
  }
  WideChar ReadPrevious(TVXDataCursor& c) override {
    if (OnRead) OnRead();
    return inner_->ReadPrevious(c);
  }
  void Advance(TVXDataCursor& c, std::int32_t n) override { inner_->Advance(c, n); }
  void Retreat(TVXDataCursor& c, std::int32_t n) override { inner_->Retreat(c, n); }
  void AlignPosition(TVXDataCursor& c, bool f) override { inner_->AlignPosition(c, f); }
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
    return inner_->Copy(c, e);
  }
  void GetBytes(TVXDataCursor& c, TBytes& b, std::int64_t e) override { inner_->GetBytes(c, b, e); }
  bool SameText(const TVXDataCursor& a, const TVXDataCursor& b, std::int64_t ea,
                std::int64_t eb) override {
    return inner_->SameText(a, b, ea, eb);
  }
  void SaveToStream(TStream& s) override { inner_->SaveToStream(s); }
  void SaveRangeToStream(TStream& s, const TVXDataCursor& c, std::int64_t e) override {
    inner_->SaveRangeToStream(s, c, e);
  }
  std::vector<std::uint8_t> CreateClipboardData(bool h, std::uint8_t f1, std::uint8_t f2) override {
    return inner_->CreateClipboardData(h, f1, f2);
  }
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override;

 private:
  [[noreturn]] static void Unsupported();
  std::unique_ptr<TVXEditorData> inner_;
  SpanMode mode_;
  std::mt19937 rng_;
};

}  // namespace scandroft::testing
