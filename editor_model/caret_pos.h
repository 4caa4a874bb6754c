// Places and spans in an editor model's data.
//
// TCaretPos and TSelectionRange are what the model base and the views know;
// TLinearCaretPos adds the byte offset of the models over editor data;
// TTextCaretPos and TTextSelectionRange are the text model's forms, which
// also know their display line and column. A model owns its caret,
// selection and search range and copies whatever it is handed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/exceptions.h"

namespace scandroft {

// A position or range of one model's kind handed to another kind's test.
class EInvalidCast : public Exception {
 public:
  using Exception::Exception;
};

class TCaretPos {
 public:
  virtual ~TCaretPos() = default;
  virtual std::unique_ptr<TCaretPos> Clone() const = 0;
  // The offset (and what does not depend on layout), with the layout part
  // marked for recomputation.
  virtual std::unique_ptr<TCaretPos> CloneOffset() const = 0;
  virtual bool Equals(const TCaretPos& other) const = 0;

 protected:
  TCaretPos() = default;
  TCaretPos(const TCaretPos&) = default;
  TCaretPos& operator=(const TCaretPos&) = default;
};

class TLinearCaretPos : public TCaretPos {
 public:
  std::int64_t Offset = 0;  // byte offset into the editor data

 protected:
  TLinearCaretPos() = default;
  TLinearCaretPos(const TLinearCaretPos&) = default;
  TLinearCaretPos& operator=(const TLinearCaretPos&) = default;
};

class TTextCaretPos final : public TLinearCaretPos {
 public:
  // Display column with tabs expanded, VirtualColumns included.
  std::int32_t Column = 0;
  // The column vertical moves aim for.
  std::int32_t PreferredColumn = 0;
  // Columns beyond the end of the line (0 on text).
  std::int32_t VirtualColumns = 0;
  // Display line; at a soft wrap one offset ends one line and starts the
  // next, which Line tells apart.
  std::int32_t Line = 0;
  // Built from an offset alone: Column, PreferredColumn and Line are to be
  // computed by the model before use.
  bool Recalculate = false;

  TTextCaretPos() = default;
  TTextCaretPos(const TTextCaretPos&) = default;
  TTextCaretPos& operator=(const TTextCaretPos&) = default;

  void Assign(const TTextCaretPos& source) { *this = source; }
  std::unique_ptr<TCaretPos> Clone() const override;
  // Offset and VirtualColumns kept, Recalculate set, the rest 0.
  std::unique_ptr<TCaretPos> CloneOffset() const override;
  // Different Offset or VirtualColumns: false. Otherwise equal when either
  // side still has Recalculate set, else when the lines are equal.
  bool Equals(const TCaretPos& other) const override;
};

// The text form of a position; EInvalidCast for any other kind.
const TTextCaretPos& AsTextCaretPos(const TCaretPos& pos);

class TSelectionRange {
 public:
  // A column block (lines by columns) instead of a stream of text.
  bool Rectangular = false;

  virtual ~TSelectionRange() = default;
  virtual const TCaretPos& GetStart() const = 0;  // the anchor end
  virtual const TCaretPos& GetEnd() const = 0;    // the moving end
  virtual std::unique_ptr<TSelectionRange> Clone() const = 0;
  // Both ends as CloneOffset copies: what undo records keep, since offsets
  // stay meaningful across edits while lines and columns do not.
  virtual std::unique_ptr<TSelectionRange> CloneOffsets() const = 0;
  // Both bounds included.
  virtual bool Contains(const TCaretPos& pos) const = 0;
  // Upper bound excluded.
  virtual bool ContainsBefore(const TCaretPos& pos) const = 0;
  // Both bounds excluded.
  virtual bool ContainsAfter(const TCaretPos& pos) const = 0;
  virtual bool Equals(const TSelectionRange& other) const = 0;
  // The start lies at or before the end.
  virtual bool IsForward() const = 0;
  // The other range lies wholly inside this one, bounds included.
  virtual bool ContainsRange(const TSelectionRange& other) const = 0;

 protected:
  TSelectionRange() = default;
  TSelectionRange(const TSelectionRange&) = default;
  TSelectionRange& operator=(const TSelectionRange&) = default;
};

class TTextSelectionRange final : public TSelectionRange {
 public:
  TTextCaretPos Start;  // anchor end
  TTextCaretPos End;    // moving end

  TTextSelectionRange() = default;
  TTextSelectionRange(const TTextSelectionRange&) = default;
  TTextSelectionRange& operator=(const TTextSelectionRange&) = default;

  void Assign(const TTextSelectionRange& source) { *this = source; }
  std::int64_t GetStartOffset() const { return Start.Offset; }
  std::int64_t GetEndOffset() const { return End.Offset; }
  void GetOrderedOffsets(std::int64_t& low, std::int64_t& high) const;
  // Smaller and larger Column of the ends, then larger and smaller Line.
  void GetColumnRange(std::int32_t& leftColumn, std::int32_t& rightColumn,
                      std::int32_t& bottomLine, std::int32_t& topLine) const;
  // Same offsets, or (rectangular) same columns.
  bool IsEmpty() const;
  // The ends differ in offset or in column: a stream range whose ends
  // differ only in virtual columns has extent although it is empty.
  bool HasExtent() const;
  bool IsMultiLine() const { return Start.Line != End.Line; }

  const TCaretPos& GetStart() const override { return Start; }
  const TCaretPos& GetEnd() const override { return End; }
  std::unique_ptr<TSelectionRange> Clone() const override;
  std::unique_ptr<TSelectionRange> CloneOffsets() const override;
  bool Contains(const TCaretPos& pos) const override;
  bool ContainsBefore(const TCaretPos& pos) const override;
  bool ContainsAfter(const TCaretPos& pos) const override;
  bool Equals(const TSelectionRange& other) const override;
  bool IsForward() const override { return Start.Offset <= End.Offset; }
  bool ContainsRange(const TSelectionRange& other) const override;

 private:
  enum class TBounds { Both, LowOnly, Neither };
  bool ContainsWith(const TCaretPos& pos, TBounds bounds) const;
};

// The text form of a range; EInvalidCast for any other kind.
const TTextSelectionRange& AsTextSelectionRange(const TSelectionRange& range);

}  // namespace scandroft
