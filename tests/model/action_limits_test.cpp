// An action file's texts and paths are refused once they pass their limit,
// before the rest of an over-long one is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "model/action/action.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {
namespace {

// A document of head, then count copies of fill, then tail, made up as it
// is read; Furthest tells how far anyone read.
class TMadeUpStream : public TStream {
 public:
  // The filler is kept as one character and a count, so a document of 64 MiB takes almost no
  // memory.
  TMadeUpStream(std::string head, char fill, std::int64_t count, std::string tail)
      : FHead(std::move(head)), FTail(std::move(tail)), FFill(fill), FCount(count) {}
  // With a head of 3 bytes and a count of 5, positions 0 to 2 come from the head, 3 to 7 are
  // filler and the tail starts at 8. At the end fewer bytes are returned than asked for, then 0.
  std::size_t Read(void* buffer, std::size_t count) override {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    const std::int64_t size = Size();
    while (done < count && FPos < size) {
      const std::int64_t tailAt = static_cast<std::int64_t>(FHead.size()) + FCount;
      if (FPos < static_cast<std::int64_t>(FHead.size())) out[done] = FHead[FPos];
      else if (FPos < tailAt) out[done] = FFill;
      else out[done] = FTail[FPos - tailAt];
      ++done;
      ++FPos;
    }
    // A maximum, so seeking back does not lower it. It counts what the reader fetched ahead as
    // well as what it parsed.
    Furthest = std::max(Furthest, FPos);
    return done;
  }
  std::size_t Write(const void*, std::size_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    // From the end, the offset is added to Size, so a negative one counts back.
    FPos = origin == TSeekOrigin::soBeginning ? offset : origin == TSeekOrigin::soCurrent ? FPos + offset : Size() + offset;
    return FPos;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(FHead.size() + FTail.size()) + FCount; }
  void SetSize(std::int64_t) override {}
  std::int64_t Furthest = 0;

 private:
  std::string FHead, FTail;
  char FFill;
  std::int64_t FCount, FPos = 0;
};

// Returns the message of the reader's exception, or a text that matches no expected message. Other
// exception types are not caught and fail the test.
std::string ReadError(TMadeUpStream& stream) {
  TVXXMLReader reader(stream);
  // The documents here start with the element itself, so the declaration has to be optional.
  reader.TryReadHeader();
  reader.NextElement();
  try {
    TScandroftAction::CreateFromXML(reader);
  } catch (const EVXXMLReader& e) {
    return e.Message();
  }
  return "(no error)";
}

constexpr std::int64_t kLimit = 16777216;
// Four times kLimit, so that even the hex case, allowed about twice kLimit, ends far before the
// tail.
constexpr std::int64_t kHuge = 64 << 20;

TEST(ActionLimits, AnOverLongTextOrPathStopsTheReadingAtItsLimit) {
  const struct {
    const char* Name;
    const char* Head;
    char Fill;
    const char* Tail;
    const char* Message;  // its start
    // The limit plus 1 MiB of slack for markup and read-ahead. Hex needs two digits for each byte,
    // hence the doubled limit; for paths the slack alone is ample.
    std::int64_t ReadUpTo;
  } cases[] = {
      {"search text", "<action><searchtext>", 'a', "</searchtext></action>", "Search text too long", kLimit + (1 << 20)},
      {"search text in CDATA", "<action><searchtext><![CDATA[", 'a', "]]></searchtext></action>",
       "Search text too long", kLimit + (1 << 20)},
      {"hex search", "<action searchtype='hex'><searchbytes>", 'A', "</searchbytes></action>", "Search text too long",
       2 * kLimit + (1 << 20)},
      {"list item", "<action searchtype='regex list'><searchtext>", 'a', "</searchtext></action>",
       "Search text too long", kLimit + (1 << 20)},
      {"replacement", "<action><replacetext>", 'a', "</replacetext></action>", "A text of the action is too long",
       kLimit + (1 << 20)},
      {"target location", "<action targetlocation='", 'a', "'/>",
       "The attribute \"targetlocation\" of the action is too long", 1 << 20},
      {"backup location", "<action backuplocation='", 'a', "'/>",
       "The attribute \"backuplocation\" of the action is too long", 1 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMadeUpStream stream(c.Head, c.Fill, kHuge, c.Tail);
    const std::string message = ReadError(stream);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
    EXPECT_LT(stream.Furthest, c.ReadUpTo);
  }
}

TEST(ActionLimits, TextsAndPathsUpToTheLimitAreRead) {
  // Exactly kLimit characters still pass: the limit is inclusive.
  TMadeUpStream text("<action><searchtext>", 'a', kLimit, "</searchtext></action>");
  EXPECT_EQ(ReadError(text), "(no error)");
  TMadeUpStream path("<action targetlocation='", 'a', 4096, "'/>");
  EXPECT_EQ(ReadError(path), "(no error)");
  // The limits are the action's: the reader keeps none after it.
  TMadeUpStream after("<action targetlocation='/a'/><x y='", 'a', 8192, "'/>");
  TVXXMLReader reader(after);
  reader.NextElement();
  // Leaves the reader behind the action, so the next NextElement finds x.
  TScandroftAction::CreateFromXML(reader);
  EXPECT_TRUE(reader.NextElement());
  EXPECT_TRUE(reader.NextAttribute());
  // Twice the length of the path read above, in an element that is not part of the action.
  EXPECT_EQ(reader.Value.size(), 8192u);
}

}  // namespace
}  // namespace scandroft
