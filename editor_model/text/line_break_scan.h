// Finding the hard line breaks of editor data, the one rule every table of
// the text model is built with: LF, FF, CR, U+0085, U+2028 and U+2029 end a
// line, CR followed by LF is one break, VT is none. The scanner reports the
// offset behind each break with its kind and counts CR LF, lone LF and lone
// CR breaks for the dominant-kind rule.
//
// Where the data can be read in place, the stored bytes are decoded right
// there with the format's own decoder (single bytes through a table, ASCII
// in UTF-8 passed over as itself); elsewhere the data object reads each
// character. Both ways give the same records, malformed bytes included.
#pragma once

#include <cstdint>

#include "editor_model/text/line_table.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

struct TVXCharDecoder;

struct TVXBreakCounts {
  std::int64_t CrLf = 0;
  std::int64_t Lf = 0;
  std::int64_t Cr = 0;
};

// The dominant kind of breaks counted over a whole text: ties go to CR LF,
// then to LF. False (nothing changed) when no CR or LF break was counted.
bool DominantLineBreak(const TVXBreakCounts& counts, TVXLineBreakKind& kind, bool& uniform);

class TVXLineBreakScanner {
 public:
  // Scans from `from`, a character start, up to `to`. A CR just before
  // `to` still looks at the character behind it (when the data has one), so
  // a CR LF pair is never cut in two.
  TVXLineBreakScanner(TVXEditorData& data, std::int64_t from, std::int64_t to);
  TVXLineBreakScanner(const TVXLineBreakScanner&) = delete;
  TVXLineBreakScanner& operator=(const TVXLineBreakScanner&) = delete;

  // The next break: rec.Start is the offset behind it. False when no break
  // is left before `to`.
  bool Next(TVXLineRec& rec);
  // Where scanning goes on.
  std::int64_t Position() const { return FPos; }
  const TVXBreakCounts& Counts() const { return FCounts; }
  // Every character is decoded (the byte search off), for comparing the two.
  void ForceDecoding() { FMode = TMode::Decode; }

 private:
  enum class TMode { Decode, SingleByte, Utf8, Utf16LE, Utf16BE, InPlace };

  enum class TSeek {
    Found,    // rec holds the next break
    Skipped,  // no break in the bytes read; FPos stands behind them
    Unsure,   // the character at FPos must be decoded to tell
  };

  // Decodes the character at FPos; when it is a break, rec gets it.
  bool DecodeOne(TVXLineRec& rec);
  // Searches the stored bytes from FPos.
  TSeek SeekBreak(TVXLineRec& rec);
  void Count(TVXLineBreakKind kind);

  TVXEditorData& FData;
  std::int64_t FPos;
  std::int64_t FTo;
  TVXDataCursor FCursor;
  TVXByteSpan FSpan;  // the bytes the data lent last
  TMode FMode = TMode::Decode;
  const std::uint8_t* FByteBreaks = nullptr;  // single-byte formats: each byte's break kind
  const TVXCharDecoder* FDecoder = nullptr;
  bool FAsciiSkip = false;  // ASCII without breaks can be passed over eight bytes at a time
  TVXBreakCounts FCounts;
};

}  // namespace scandroft
