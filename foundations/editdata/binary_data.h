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
  virtual bool MatchBytes(TByteView bytes, TVXDataCursor& cursor, std::int64_t limit);
  virtual bool MatchBytesIgnoreCase(TByteView bytes, TVXDataCursor& cursor, std::int64_t limit);
  // Knuth-Morris-Pratt search for one byte string; an empty one matches at
  // the cursor.
  virtual std::int64_t FindBytes(TByteView bytes, TVXDataCursor& cursor, std::int64_t limit);
  virtual std::int64_t FindBytesIgnoreCase(TByteView bytes, TVXDataCursor& cursor,
                                           std::int64_t limit);
  // The first of several byte strings to complete in the direction of the
  // search (the lowest index on a tie): its index, with OtherEnd at the
  // match's end away from the cursor; -1 and OtherEnd -1 when none.
  virtual std::int32_t FindAnyBytes(std::span<const TBytes> patterns, TVXDataCursor& cursor,
                                    std::int64_t limit, std::int64_t& otherEnd);
  virtual std::int32_t FindAnyBytesIgnoreCase(std::span<const TBytes> patterns,
                                              TVXDataCursor& cursor, std::int64_t limit,
                                              std::int64_t& otherEnd);
  // Writes, into an element the caller opened, the attribute "format" with
  // the format's short name and then the content as upper-case hexadecimal
  // digits, two per byte, without separators.
  virtual void WriteToXML(TVXXMLWriter& writer);

  // Reinterprets the stored bytes in another format (no conversion): the
  // listener sees DataResetting/DataReset, and a trailing partial character
  // of a fixed width above 1 is dropped. With the current format only the
  // derived values are set up, when that has not happened yet.
  void SetDataFormat(TVXDataFormat newFormat);
  // The byte order mark of a Unicode format (when WriteBOM is set) and the
  // content; HasByteOrderMark tells afterwards whether a mark was written.
  void SaveToStreamWithBOM(TStream& stream, bool writeBom);

 protected:
  // The decoder of the current format; reading threads share it.
  const TVXCharDecoder& Decoder() const { return CharDecoderOf(Format); }

  // Advance and Retreat of the variants, over their byte fetch At: fixed
  // widths by arithmetic, variable widths character by character; never
  // beyond 0 .. Size.
  template <class At>
  void AdvanceWith(At&& at, TVXDataCursor& cursor, std::int32_t count) {
    const TVXCharDecoder& d = Decoder();
    if (const int w = d.FixedWidth(); w > 0) {
      // From between the halves of a UTF-32 surrogate pair, first to the
      // unit's end.
      if (count > 0 && cursor.Position % w != 0 && cursor.Position < Size) {
        d.Next(at, cursor.Position, Size);
        --count;
      }
      const std::int64_t p = cursor.Position + std::int64_t(count) * w;
      cursor.Position = p < Size ? p : Size;
      return;
    }
    for (; count > 0 && cursor.Position < Size; --count) d.Next(at, cursor.Position, Size);
  }
  template <class At>
  void RetreatWith(At&& at, TVXDataCursor& cursor, std::int32_t count) {
    const TVXCharDecoder& d = Decoder();
    if (const int w = d.FixedWidth(); w > 0) {
      if (count > 0 && cursor.Position % w != 0 && cursor.Position > 0) {
        d.Previous(at, cursor.Position, Size);
        --count;
      }
      const std::int64_t p = cursor.Position - std::int64_t(count) * w;
      cursor.Position = p > 0 ? p : 0;
      return;
    }
    for (; count > 0 && cursor.Position > 0; --count) d.Previous(at, cursor.Position, Size);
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
