/*
 * Turns a byte stream into values that stand one to a line: strings, integers and Booleans. All
 * reading goes through Peek, which refills the buffer when it is used up and gives -1 at the end
 * or at a Ctrl-Z. Each value read also uses up the rest of its line, so callers must ask for
 * values in file order.
 */
#include "editor_controls/schemes/cscs_reader.h"

#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr char kCtrlZ = 26;
constexpr std::size_t kChunk = 65536;
constexpr std::size_t kMaxNumberLength = 32;

}  // namespace

TCSCSReader::TCSCSReader(TStream& stream) : FStream(stream) {}

bool TCSCSReader::Fill() {
  if (FEnded) return false;
  FBuffer.resize(kChunk);
  const std::size_t n = FStream.Read(FBuffer.data(), kChunk);
  FBuffer.resize(n);
  FPos = 0;
  // A short read is no end, only an empty one is, and the flag makes it final.
  if (n == 0) FEnded = true;
  return n > 0;
}

int TCSCSReader::Peek() {
  if (FPos >= FBuffer.size() && !Fill()) return -1;
  const char c = FBuffer[FPos];
  if (c == kCtrlZ) {
    // Nothing after it is input.
    FEnded = true;
    FBuffer.clear();
    FPos = 0;
    return -1;
  }
  // Without the cast, bytes from 128 up could turn negative and pass for the end.
  return static_cast<unsigned char>(c);
}

bool TCSCSReader::Eof() { return Peek() < 0; }

void TCSCSReader::SkipLine() {
  for (int c = Peek(); c >= 0; c = Peek()) {
    Take();
    if (c == '\n') return;
  }
}

std::string TCSCSReader::ReadString() {
  std::string value;
  for (int c = Peek(); c >= 0 && c != '\r' && c != '\n'; c = Peek()) {
    value += static_cast<char>(c);
    Take();
  }
  // Only LF ends a line, so "a", CR, "b", LF yields "a" and the rest is dropped.
  SkipLine();
  return value;
}

std::int32_t TCSCSReader::ReadInteger() {
  int c = Peek();
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    Take();
    c = Peek();
  }
  if (c < 0) return 0;
  std::string token;
  while (c > ' ') {
    token += static_cast<char>(c);
    Take();
    c = Peek();
  }
  SkipLine();
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (token.size() > kMaxNumberLength || i == token.size())
    throw EConvertError("'%s' is not a valid integer value", {token});
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    // Testing the size before multiplying keeps 32 digits from overflowing the 64-bit value.
    if (token[i] < '0' || token[i] > '9' || value > (std::int64_t(1) << 32))
      throw EConvertError("'%s' is not a valid integer value", {token});
    value = value * 10 + (token[i] - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX)
    throw EConvertError("'%s' is not a valid integer value", {token});
  return static_cast<std::int32_t>(value);
}

bool TCSCSReader::ReadBoolean() {
  const std::string line = ReadString();
  if (line.empty()) throw EConvertError("Empty Boolean line");
  // Only a capital T counts: "True" is true, "true" is false.
  return line[0] == 'T';
}

}  // namespace scandroft
