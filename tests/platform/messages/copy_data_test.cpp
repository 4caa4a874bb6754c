/*
 * Sends strings and streams as WM_COPYDATA messages, within this process and to a peer process,
 * and checks the bytes, results and ownership at both ends. A talk holds one payload at a time:
 * SetString or SetStream prepares it, replacing one not yet sent, and Send uses it up even when
 * the receiver is gone. One payload table drives both the preparation and the delivery test, while
 * recording windows keep what arrived. The last tests read a received block directly, as a stream
 * and as a string.
 */
#include "platform/messages/copy_data.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/platform/messages/message_test_support.h"
#include "tests/platform/messages/peer_protocol.h"
#include "tests/support/pump.h"

using namespace scandroft;
using namespace scandroft::test;

namespace {

// A memory stream that tells when it is freed, and may claim a size.
class TWatchedStream : public TMemoryStream {
 public:
  // The flag is kept by reference and written in the destructor, so it must outlive the stream. A
  // claimed size of -1 means the real size is reported; zero or more replaces it.
  explicit TWatchedStream(bool& freed, std::int64_t claimedSize = -1)
      : FFreed(freed), FClaimedSize(claimedSize) {}
  ~TWatchedStream() override { FFreed = true; }
  std::int64_t Size() override { return FClaimedSize >= 0 ? FClaimedSize : TMemoryStream::Size(); }

 private:
  bool& FFreed;
  std::int64_t FClaimedSize;
};

// The stream is not rewound after writing, yet the receiver is expected to get the whole content.
std::unique_ptr<TMemoryStream> StreamOf(const std::string& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(bytes.data(), bytes.size());
  return stream;
}

std::string RandomBytes(std::size_t size) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(17);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A string travels with its closing NUL and a stream as its bare bytes: "abc" arrives as 4 bytes,
// the empty string as 1, the empty stream as 0.
struct PayloadCase {
  const char* Name;
  std::uint32_t Code;
  bool IsString;
  std::string Payload;   // the string, or the stream's bytes
  std::string Expected;  // what the receiver gets
};

const std::vector<PayloadCase>& PayloadCases() {
  static std::vector<PayloadCase> cases = {
      {"string abc", 2, true, "abc", std::string("abc\0", 4)},
      {"empty string", 2, true, "", std::string(1, '\0')},
      {"UTF-8 file name", 5, true, "/home/ä/Grüße.mxu", std::string("/home/ä/Grüße.mxu") + '\0'},
      {"empty stream", 3, false, "", ""},
      {"stream with NUL and high bytes", 4, false, std::string("a\0b\xff", 4),
       std::string("a\0b\xff", 4)},
  };
  // The static flag makes the lambda run once. Without it, each call would append the large row
  // again and could move the rows that an earlier caller still refers to.
  static const bool withLarge = [] {
    // Larger than a socket's buffer and than one read's growth step.
    const std::string large = RandomBytes(3 << 20);
    // 3 << 20 is 3,145,728 bytes.
    cases.push_back({"3 MiB stream", 3, false, large, large});
    return true;
  }();
  (void)withLarge;
  return cases;
}

void Prepare(TCopyDataTalk& talk, const PayloadCase& c) {
  if (c.IsString)
    talk.SetString(c.Code, c.Payload);
  else
    talk.SetStream(c.Code, StreamOf(c.Payload));
}

}  // namespace

TEST(CopyDataTalk, PreparesTheCodeAndTheBytesToSend) {
  TCopyDataTalk talk(1, 2);
  EXPECT_FALSE(talk.Prepared());
  EXPECT_EQ(talk.CopyData().CbData, 0u);
  for (const PayloadCase& c : PayloadCases()) {
    SCOPED_TRACE(c.Name);
    Prepare(talk, c);
    EXPECT_TRUE(talk.Prepared());
    EXPECT_EQ(talk.CopyData().DwData, c.Code);
    // This has to stop the test on a mismatch, because the next check reads that many bytes from
    // the block and would run past a shorter one.
    ASSERT_EQ(talk.CopyData().CbData, c.Expected.size());
    EXPECT_EQ(std::string(static_cast<const char*>(talk.CopyData().LpData), c.Expected.size()),
              c.Expected);
    EXPECT_EQ(talk.Text(), c.IsString ? c.Payload : "");
    // The two forms exclude each other: a prepared string leaves no stream, and a prepared stream
    // leaves the text empty. Going through the table with one talk also checks that each payload
    // fully replaces the one before.
    EXPECT_EQ(talk.Stream() != nullptr, !c.IsString);
  }
}

// The same payloads to a window of this process (called directly) and to
// one in another process (over its socket; the peer sends each one back).
TEST(CopyDataTalk, ReceiversHereAndInAnotherProcessGetTheSameBytes) {
  TRecordingWindow here;
  here.OnMessage = [](TMessage& m) {
    // The result comes from the same function that gives the expected value for the peer, so one
    // check of Send serves both receivers.
    if (m.Msg == WM_COPYDATA) m.Result = PeerCopyDataResult(CopyDataOf(m).DwData);
  };
  TRecordingWindow sender;
  TPeer there(sender);
  for (TWindowHandle to : {here.Handle(), there.Handle()}) {
    for (const PayloadCase& c : PayloadCases()) {
      SCOPED_TRACE(std::string(c.Name) + (to == here.Handle() ? " here" : " there"));
      // The peer's copy cannot be inspected from here, so for `there` the payload is checked as it
      // comes back to the sender's window.
      TRecordingWindow& receiver = to == here.Handle() ? here : sender;
      const std::size_t before = receiver.Count(WM_COPYDATA);
      TCopyDataTalk talk(sender.Handle(), to);
      Prepare(talk, c);
      EXPECT_EQ(talk.Send(), PeerCopyDataResult(c.Code));
      EXPECT_FALSE(talk.Prepared());
      // The peer's echo is a send it makes after answering: our send has
      // returned before it is served.
      if (to == there.Handle()) {
        EXPECT_EQ(receiver.Count(WM_COPYDATA), before);
      }
      // The local receiver was called during Send, so this holds at once; the peer's echo arrives
      // only when messages are pumped.
      ASSERT_TRUE(PumpUntil([&] { return receiver.Count(WM_COPYDATA) == before + 1; }));
      const TReceived& got = receiver.Received().back();
      EXPECT_EQ(got.Code, c.Code);
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing 3 MiB of data; the size is
      // shown instead.
      EXPECT_TRUE(got.Bytes == c.Expected) << got.Bytes.size() << " bytes";
      // Here the sender is us; there the peer echoed from its window.
      EXPECT_EQ(got.WParam, to == here.Handle() ? sender.Handle() : there.Handle());
    }
  }
}

TEST(CopyDataTalk, ASecondSendSendsNothingAndReturnsZero) {
  TRecordingWindow receiver;
  receiver.OnMessage = [](TMessage& m) { m.Result = 1; };
  TRecordingWindow sender;
  TCopyDataTalk talk(sender.Handle(), receiver.Handle());
  // Zero also stands for "nothing was sent", so the handler above answers 1 to tell a delivered
  // message apart.
  EXPECT_EQ(talk.Send(), 0) << "nothing prepared";
  talk.SetString(2, "abc");
  EXPECT_EQ(talk.Send(), 1);
  EXPECT_EQ(talk.Send(), 0);
  EXPECT_EQ(receiver.Count(WM_COPYDATA), 1u);
  EXPECT_TRUE(talk.Text().empty());
  EXPECT_EQ(talk.CopyData().CbData, 0u);
}

TEST(CopyDataTalk, APayloadPreparedWhileSendingWaitsForTheNextSend) {
  TRecordingWindow receiver;
  TRecordingWindow sender;
  TCopyDataTalk talk(sender.Handle(), receiver.Handle());
  // The receiver's handler runs while the sender waits, as an answer that
  // arrives during a send does.
  receiver.OnMessage = [&](TMessage& m) {
    if (m.Msg != WM_COPYDATA) return;
    m.Result = 1;
    // This runs inside the first Send, so a Send that cleared the talk after the receiver returned
    // would lose "next". Answering just code 2 keeps the second message, code 5, from preparing a
    // third.
    if (CopyDataOf(m).DwData == 2) talk.SetString(5, "next");
  };
  talk.SetString(2, "first");
  EXPECT_EQ(talk.Send(), 1);
  ASSERT_TRUE(talk.Prepared());
  EXPECT_EQ(talk.Text(), "next");
  EXPECT_EQ(talk.Send(), 1);
  EXPECT_FALSE(talk.Prepared());
  ASSERT_EQ(receiver.Count(WM_COPYDATA), 2u);
  EXPECT_EQ(receiver.Received()[1].Code, 5u);
  EXPECT_EQ(receiver.Received()[1].Bytes, std::string("next\0", 5));
}

TEST(CopyDataTalk, SendFreesTheStreamUnlessTheCallerKeepsIt) {
  TRecordingWindow receiver;
  receiver.OnMessage = [](TMessage& m) { m.Result = 1; };
  TRecordingWindow sender;
  TCopyDataTalk talk(sender.Handle(), receiver.Handle());

  bool freed = false;
  auto stream = std::make_unique<TWatchedStream>(freed);
  stream->WriteBuffer("xyz", 3);
  talk.SetStream(4, std::move(stream));
  EXPECT_EQ(talk.Send(), 1);
  // Without an argument, Send keeps the ownership it got from SetStream and has destroyed the
  // stream by the time it returns.
  EXPECT_TRUE(freed);

  freed = false;
  stream = std::make_unique<TWatchedStream>(freed);
  stream->WriteBuffer("xyz", 3);
  // A position away from both ends shows whether Send gives the stream back where it stood.
  stream->SetPosition(1);
  // Taken before the move and used just to compare addresses: the caller must get back the same
  // object, not a copy.
  TMemoryStream* original = stream.get();
  talk.SetStream(4, std::move(stream));
  std::unique_ptr<TMemoryStream> kept;
  EXPECT_EQ(talk.Send(&kept), 1);
  EXPECT_FALSE(freed);
  ASSERT_EQ(kept.get(), original);
  EXPECT_EQ(kept->ToString(), "xyz");
  EXPECT_EQ(kept->Position(), 1);
  EXPECT_EQ(talk.Stream(), nullptr);
  EXPECT_EQ(receiver.Count(WM_COPYDATA), 2u);
}

TEST(CopyDataTalk, APayloadReplacedBeforeItWasSentIsFreed) {
  TRecordingWindow receiver;
  TRecordingWindow sender;
  TCopyDataTalk talk(sender.Handle(), receiver.Handle());
  bool freed = false;
  talk.SetStream(3, std::make_unique<TWatchedStream>(freed));
  talk.SetString(1, "error");
  // The old payload is freed by SetString itself, before any Send.
  EXPECT_TRUE(freed);
  talk.Send();
  ASSERT_EQ(receiver.Count(WM_COPYDATA), 1u);
  EXPECT_EQ(receiver.Received()[0].Code, 1u);
  EXPECT_EQ(receiver.Received()[0].Bytes, std::string("error\0", 6));
}

TEST(CopyDataTalk, AGoneReceiverOrAnOversizedStreamGivesZeroAndTheStreamBack) {
  TRecordingWindow receiver;
  receiver.OnMessage = [](TMessage& m) { m.Result = 1; };
  TRecordingWindow sender;
  auto gone = std::make_unique<TRecordingWindow>();
  // The handle is taken while the window exists and used after its destruction, so it is a once
  // valid handle that no longer has a receiver.
  const TWindowHandle goneHandle = gone->Handle();
  gone.reset();

  bool freed = false;
  TCopyDataTalk toGone(sender.Handle(), goneHandle);
  toGone.SetStream(4, StreamOf("record"));
  std::unique_ptr<TMemoryStream> kept;
  EXPECT_EQ(toGone.Send(&kept), 0);
  EXPECT_FALSE(toGone.Prepared());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->ToString(), "record");

  TCopyDataTalk talk(sender.Handle(), receiver.Handle());
  // 1 << 32 is 4,294,967,296, one more than the 32-bit CbData can hold; cut to 32 bits it would
  // become 0. Claiming the size avoids allocating 4 GiB.
  talk.SetStream(4, std::make_unique<TWatchedStream>(freed, std::int64_t{1} << 32));
  EXPECT_EQ(talk.Send(&kept), 0);
  // The refused stream now belongs to `kept`, which let go of the one from the first half when it
  // took this one.
  EXPECT_FALSE(freed);
  EXPECT_EQ(receiver.Count(WM_COPYDATA), 0u);
}

TEST(CopyDataStream, ReadsTheReceivedBlockAndWritesNothing) {
  const char bytes[] = "hello";
  // The length of 5 leaves out the array's closing NUL, so the stream ends after the "o".
  TCopyDataStruct data{3, 5, bytes};
  TCopyDataStream stream(data);
  EXPECT_EQ(stream.Size(), 5);
  EXPECT_EQ(stream.Position(), 0);
  char buffer[8] = {};
  // Asking for 8 bytes yields the 5 there are; the zeroed buffer supplies the terminator for the
  // comparison.
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "hello");
  stream.SetPosition(1);
  EXPECT_EQ(stream.Write("J", 1), 0u);
  EXPECT_EQ(stream.Position(), 1);
  EXPECT_STREQ(bytes, "hello");
  EXPECT_EQ(stream.Read(buffer, 2), 2u);
  // The refused write left the position at 1, so two bytes from there are "el".
  EXPECT_EQ(std::string(buffer, 2), "el");
}

TEST(CopyDataStream, AStringPayloadEndsAtItsFirstNul) {
  const struct {
    std::string Bytes;
    std::string Text;
  } cases[] = {
      {std::string("ab\0cd", 5), "ab"},
      {std::string("\0", 1), ""},
      {"no terminator", "no terminator"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The size is passed explicitly, so "ab\0cd" is a block of 5 bytes of which the text takes 2,
    // and a block without a NUL is taken whole.
    TCopyDataStruct data{1, static_cast<std::uint32_t>(c.Bytes.size()), c.Bytes.data()};
    EXPECT_EQ(CopyDataString(data), c.Text);
  }
  EXPECT_EQ(CopyDataString(TCopyDataStruct{}), "");
}
