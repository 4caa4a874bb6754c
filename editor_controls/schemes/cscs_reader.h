// Reads a scheme file value by value with the line rules of its format.
//
// A line ends at LF (a CR before it is part of the break). A value ends at
// the first CR, LF or Ctrl-Z of its line; the rest of the line after a lone
// CR is skipped. Ctrl-Z or the end of the stream ends the input, after
// which strings read as empty and integers as 0. Bytes come back as they
// stand; the caller decodes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scandroft {

class TStream;

class TCSCSReader {
 public:
  // Reads the stream from its current position; the reader buffers it.
  explicit TCSCSReader(TStream& stream);

  // No input is left (end of the stream, or a Ctrl-Z was read).
  bool Eof();
  // The rest of the line; empty at the end of the input.
  std::string ReadString();
  // A decimal number, optionally signed, after blanks, tabs and line breaks;
  // the rest of its line is skipped. 0 at the end of the input. Raises
  // EConvertError for anything else, or a value beyond 32 bits.
  std::int32_t ReadInteger();
  // True when the line begins with "T". Raises EConvertError for an empty
  // line (also at the end of the input).
  bool ReadBoolean();

 private:
  // The next byte without taking it; -1 at the end of the input.
  int Peek();
  void Take() { ++FPos; }
  void SkipLine();
  bool Fill();

  TStream& FStream;
  std::vector<char> FBuffer;
  std::size_t FPos = 0;
  bool FEnded = false;
};

}  // namespace scandroft
