// WM_COPYDATA between two windows: TCopyDataTalk holds one message (a code
// and a string or a memory stream) and sends it; TCopyDataStream reads a
// received block as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/messages/message_window.h"
#include "platform/streams.h"

namespace scandroft {

// One direction between two fixed windows; used on the thread that owns
// FromWnd.
class TCopyDataTalk {
 public:
  TCopyDataTalk(TWindowHandle fromWnd, TWindowHandle toWnd) : FFromWnd(fromWnd), FToWnd(toWnd) {}
  TCopyDataTalk(const TCopyDataTalk&) = delete;
  TCopyDataTalk& operator=(const TCopyDataTalk&) = delete;

  // Prepares a string payload: its bytes and a NUL (CbData = length + 1).
  // A payload prepared before and not sent is dropped.
  void SetString(std::uint32_t code, const std::string& s);
  // Prepares the whole stream, start to size, as payload; the talk owns it
  // from now on.
  void SetStream(std::uint32_t code, std::unique_ptr<TMemoryStream> stream);
  // Sends what is prepared and returns the receiver's result: 0 when
  // nothing was prepared (nothing is sent), when the receiver does not
  // exist or does not answer in time, or when the payload is 4 GiB or more.
  // The payload sent is released: its stream is freed, unless keepStream
  // is given: then it goes back to the caller there, unchanged. Afterwards
  // nothing is prepared but what a handler that ran during the send (an
  // incoming send served meanwhile) prepared.
  std::int32_t Send(std::unique_ptr<TMemoryStream>* keepStream = nullptr);

  TWindowHandle FromWnd() const { return FFromWnd; }
  TWindowHandle ToWnd() const { return FToWnd; }
  bool Prepared() const { return FPrepared; }
  const TCopyDataStruct& CopyData() const { return FCopyData; }
  const std::string& Text() const { return FText; }
  const TMemoryStream* Stream() const { return FStream.get(); }

 private:
  TWindowHandle FFromWnd;
  TWindowHandle FToWnd;
  TCopyDataStruct FCopyData;
  std::uint64_t FSize = 0;  // the payload's real size (CbData holds 32 bits)
  std::string FText;
  std::unique_ptr<TMemoryStream> FStream;
  bool FPrepared = false;
};

// A received block read as a stream; valid while the WM_COPYDATA that
// carried it is being handled. Write stores nothing and returns 0.
class TCopyDataStream : public TCustomMemoryStream {
 public:
  explicit TCopyDataStream(const TCopyDataStruct& copyData)
      : TCustomMemoryStream(copyData.LpData, copyData.CbData) {}
};

// A string payload as received: the bytes up to the first NUL.
std::string CopyDataString(const TCopyDataStruct& copyData);

}  // namespace scandroft
