// Places and spans of the hexadecimal editor: byte offsets, plus the column
// (digits or characters) and the digit the caret stands on.
#pragma once

#include <cstdint>
#include <memory>

#include "editor_model/caret_pos.h"

namespace scandroft {

class THexCaretPos final : public TLinearCaretPos {
 public:
  bool InHex = false;         // in the digits' column, else in the characters'
  bool SecondNibble = false;  // on the low-order digit; never outside the digits

  THexCaretPos() = default;
  THexCaretPos(std::int64_t offset, bool inHex, bool secondNibble)
      : InHex(inHex), SecondNibble(inHex && secondNibble) {
    Offset = offset;
  }
  THexCaretPos(const THexCaretPos&) = default;
  THexCaretPos& operator=(const THexCaretPos&) = default;

  std::unique_ptr<TCaretPos> Clone() const override;
  // No layout part to recompute: the same as Clone.
  std::unique_ptr<TCaretPos> CloneOffset() const override { return Clone(); }
  bool Equals(const TCaretPos& other) const override;
};

// The hexadecimal form of a position; EInvalidCast for any other kind.
const THexCaretPos& AsHexCaretPos(const TCaretPos& pos);

// Two offsets: the bytes from the lower up to, not including, the higher.
class THexSelectionRange final : public TSelectionRange {
 public:
  std::int64_t StartOffset = 0;  // anchor end
  std::int64_t EndOffset = 0;    // moving end (normally the caret)

  THexSelectionRange() = default;
  THexSelectionRange(std::int64_t start, std::int64_t end) : StartOffset(start), EndOffset(end) {}
  THexSelectionRange(const THexSelectionRange& other)
      : TSelectionRange(), StartOffset(other.StartOffset), EndOffset(other.EndOffset) {}
  THexSelectionRange& operator=(const THexSelectionRange& other) {
    AssignRange(other);
    return *this;
  }

  // Both offsets; never rectangular.
  void AssignRange(const THexSelectionRange& source);
  void GetOrderedOffsets(std::int64_t& low, std::int64_t& high) const;
  bool IsEmpty() const { return StartOffset == EndOffset; }

  // The position objects carry the offsets out; their columns stay as the
  // caller last left them.
  const TCaretPos& GetStart() const override;
  const TCaretPos& GetEnd() const override;
  THexCaretPos& StartPos() const { return FStartPos; }
  THexCaretPos& EndPos() const { return FEndPos; }
  std::unique_ptr<TSelectionRange> Clone() const override;
  std::unique_ptr<TSelectionRange> CloneOffsets() const override { return Clone(); }
  bool Contains(const TCaretPos& pos) const override;
  bool ContainsBefore(const TCaretPos& pos) const override;
  bool ContainsAfter(const TCaretPos& pos) const override;
  bool Equals(const TSelectionRange& other) const override;
  bool IsForward() const override { return StartOffset <= EndOffset; }
  // Bounds included; an empty other range counts by its offset.
  bool ContainsRange(const TSelectionRange& other) const override;

 private:
  mutable THexCaretPos FStartPos;
  mutable THexCaretPos FEndPos;
};

const THexSelectionRange& AsHexSelectionRange(const TSelectionRange& range);

}  // namespace scandroft
