/*
 * Holds one prepared WM_COPYDATA payload, text or stream, and hands it to SendCopyData, which
 * waits for the receiver's result. Preparing one kind drops the other, and sending empties the
 * holder first.
 */
#include "platform/messages/copy_data.h"

#include <cstring>

namespace scandroft {

void TCopyDataTalk::SetString(std::uint32_t code, const std::string& s) {
  FStream.reset();
  FText = s;
  // The NUL counts: "abc" makes a block of 4 bytes.
  FSize = FText.size() + 1;
  FCopyData.DwData = code;
  // CbData keeps the low 32 bits only; FSize holds the full size, by which the hub refuses a
  // payload too large.
  FCopyData.CbData = static_cast<std::uint32_t>(FSize);
  FCopyData.LpData = FText.c_str();
  FPrepared = true;
}

void TCopyDataTalk::SetStream(std::uint32_t code, std::unique_ptr<TMemoryStream> stream) {
  FText.clear();
  FStream = std::move(stream);
  FSize = FStream ? static_cast<std::uint64_t>(FStream->Size()) : 0;
  FCopyData.DwData = code;
  FCopyData.CbData = static_cast<std::uint32_t>(FSize);
  FCopyData.LpData = FStream ? FStream->Memory() : nullptr;
  FPrepared = true;
}

std::int32_t TCopyDataTalk::Send(std::unique_ptr<TMemoryStream>* keepStream) {
  // The payload leaves the talk before the send: a handler that runs while
  // we wait may prepare the next one, which must survive this send.
  const bool prepared = FPrepared;
  const std::uint32_t code = FCopyData.DwData;
  const std::uint64_t size = FSize;
  const std::string text = std::move(FText);
  std::unique_ptr<TMemoryStream> stream = std::move(FStream);
  FText.clear();
  FCopyData = TCopyDataStruct{};
  FSize = 0;
  FPrepared = false;
  std::int32_t result = 0;
  if (prepared) {
    // The pointer is taken anew: a short string's characters can change address when moved.
    const void* data = stream ? static_cast<const void*>(stream->Memory()) : text.c_str();
    result = static_cast<std::int32_t>(SendCopyData(FFromWnd, FToWnd, code, data, size));
  }
  // Null is handed back when the payload was text or nothing was prepared.
  if (keepStream) *keepStream = std::move(stream);
  return result;
}

std::string CopyDataString(const TCopyDataStruct& copyData) {
  const char* text = static_cast<const char*>(copyData.LpData);
  if (!text) return {};
  // The search stops at CbData, so a block without a NUL is taken whole.
  const void* nul = std::memchr(text, 0, copyData.CbData);
  return std::string(text, nul ? static_cast<const char*>(nul) - text : copyData.CbData);
}

}  // namespace scandroft
