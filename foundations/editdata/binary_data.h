// Editor data that holds the raw bytes of its content in its own data
// format (big buffer, stream window, buffered block chain, editor file), with
// the byte searches and the hexadecimal data element.
//
// The byte operations never decode characters. They run forward when the
// cursor lies below the limit and backward when it lies at or above it, and
// never read across the limit. Searches return the end of the match away
// from the cursor (forward its start, backward its end) and leave the cursor
// at the other end; -1 when nothing is found. The IgnoreCase forms turn the
// data bytes a-z into A-Z before comparing and compare the pattern as given,
// so callers pass patterns with their letters upper-cased.
//
// The searches fetch bytes through GetByteSpan, which every variant
// overrides with a run of its stored bytes; afterwards the cursor is brought
// back in step with ResyncCursor. Searches clear AbortRequested when they
// start and return -1 when Abort() is called from another thread meanwhile.
#pragma once

#include <cstdint>
#include <span>

#include "foundations/editdata/byte_search.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/char_decoding.h"

namespace scandroft {

class TVXXMLWriter;

class TVXEditorDataBinary : public TVXEditorData {
 public:
  // The content came from a source that began with a recognised byte order
  // mark (which was skipped), or was last saved with one.
  bool HasByteOrderMark = false;

  // Drops the trailing bytes that do not make up a whole character of the
  // fixed width (called only when FixedCharWidth is above 1).
  virtual void TruncatePartialChar() = 0;
  // Compares Bytes with the stored bytes at the cursor (forward: they start
  // there; backward: they end there). On success the cursor stands at the
  // far end of the compared bytes; after a difference just past the
  // differing byte (forward) or on it (backward). A pattern longer than the
  // range (scaled by MinBytesPerChar) fails without reading.
  virtual bool MatchBytes(TByteView Bytes, TVXDataCursor& Cursor, std::int64_t Limit);
  virtual bool MatchBytesIgnoreCase(TByteView Bytes, TVXDataCursor& Cursor, std::int64_t Limit);
  // Knuth-Morris-Pratt search for one byte string; an empty one matches at
  // the cursor.
  virtual std::int64_t FindBytes(TByteView Bytes, TVXDataCursor& Cursor, std::int64_t Limit);
  virtual std::int64_t FindBytesIgnoreCase(TByteView Bytes, TVXDataCursor& Cursor,
                                           std::int64_t Limit);
  // The first of several byte strings to complete in the direction of the
  // search (the lowest index on a tie): its index, with OtherEnd at the
  // match's end away from the cursor; -1 and OtherEnd -1 when none.
  virtual std::int32_t FindAnyBytes(std::span<const TBytes> Patterns, TVXDataCursor& Cursor,
                                    std::int64_t Limit, std::int64_t& OtherEnd);
  virtual std::int32_t FindAnyBytesIgnoreCase(std::span<const TBytes> Patterns,
                                              TVXDataCursor& Cursor, std::int64_t Limit,
                                              std::int64_t& OtherEnd);
  // Writes, into an element the caller opened, the attribute "format" with
  // the format's short name and then the content as upper-case hexadecimal
  // digits, two per byte, without separators.
  virtual void WriteToXML(TVXXMLWriter& Writer);

  // Reinterprets the stored bytes in another format (no conversion): the
  // listener sees DataResetting/DataReset, and a trailing partial character
  // of a fixed width above 1 is dropped. With the current format only the
  // derived values are set up, when that has not happened yet.
  void SetDataFormat(TVXDataFormat NewFormat);
  // The byte order mark of a Unicode format (when WriteBOM is set) and the
  // content; HasByteOrderMark tells afterwards whether a mark was written.
  void SaveToStreamWithBOM(TStream& Stream, bool WriteBOM);

 protected:
  // The decoder of the current format; reading threads share it.
  const TVXCharDecoder& Decoder() const { return CharDecoderOf(Format); }

  // Advance and Retreat of the variants, over their byte fetch At: fixed
  // widths by arithmetic, variable widths character by character; never
  // beyond 0 .. Size.
  template <class At>
  void AdvanceWith(At&& at, TVXDataCursor& Cursor, std::int32_t Count) {
    const TVXCharDecoder& D = Decoder();
    if (const int W = D.FixedWidth(); W > 0) {
      // From between the halves of a UTF-32 surrogate pair, first to the
      // unit's end.
      if (Count > 0 && Cursor.Position % W != 0 && Cursor.Position < Size) {
        D.Next(at, Cursor.Position, Size);
        --Count;
      }
      const std::int64_t P = Cursor.Position + std::int64_t(Count) * W;
      Cursor.Position = P < Size ? P : Size;
      return;
    }
    for (; Count > 0 && Cursor.Position < Size; --Count) D.Next(at, Cursor.Position, Size);
  }
  template <class At>
  void RetreatWith(At&& at, TVXDataCursor& Cursor, std::int32_t Count) {
    const TVXCharDecoder& D = Decoder();
    if (const int W = D.FixedWidth(); W > 0) {
      if (Count > 0 && Cursor.Position % W != 0 && Cursor.Position > 0) {
        D.Previous(at, Cursor.Position, Size);
        --Count;
      }
      const std::int64_t P = Cursor.Position - std::int64_t(Count) * W;
      Cursor.Position = P > 0 ? P : 0;
      return;
    }
    for (; Count > 0 && Cursor.Position > 0; --Count) D.Previous(at, Cursor.Position, Size);
  }

};

// Base of the read-only variants: every editing operation changes nothing,
// raises nothing and tells the listener nothing; Extract returns null.
// Callers that must know test ReadOnly first.
class TVXEditorDataBinaryReadOnly : public TVXEditorDataBinary {
 public:
  TVXEditorDataBinaryReadOnly() { ReadOnly = true; }

  void Delete(TVXDataCursor&, std::int64_t) override {}
  std::unique_ptr<TVXEditorData> Extract(TVXDataCursor&, std::int64_t) override {
    return nullptr;
  }
  void InsertData(TVXDataCursor&, std::unique_ptr<TVXEditorData>&) override {}
  void InsertDataCopy(TVXDataCursor&, TVXEditorData&) override {}
  void InsertRange(TVXDataCursor&, TVXEditorData&, TVXDataCursor&, std::int64_t) override {}
  void InsertText(TVXDataCursor&, WideStringView) override {}
  void InsertBytes(TVXDataCursor&, const TBytes&) override {}
};

}  // namespace scandroft
