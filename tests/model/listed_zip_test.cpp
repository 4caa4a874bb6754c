// The zip layer: listing archives made by other tools, extracting, storing
// (read back by zipfile and unzip), and what libzip's late writing must not
// change.
#include "model/archive/listed_zip.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/archive/archive_list.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "platform/unnamed_temp.h"
#include "tests/model/archive_fixture.h"
#include "tests/support/file_io.h"

namespace scandroft {
namespace {

using test::Hex;
using test::ReadFile;
using test::WriteFile;

// One row of a listing, used both for what an archive should hold and for what the layer reports.
struct TListedEntry {
  std::string Name;
  std::uint64_t Size;
  TDateTime Date;
};

// Helpers shared by the tests. In the constructor calls the last flag tells whether the archive
// may be new: false needs an existing file, true also takes a path where nothing is yet.
class ListedZipTest : public test::TArchiveTest {
 protected:
  // Every entry as the layer lists it.
  std::vector<TListedEntry> List(const std::string& path) {
    TListedVCLZip zip(ArchiveList().Lock(), path, false);
    std::vector<TListedEntry> out;
    for (int i = 0; i < zip.Count(); ++i)
      out.push_back({zip.FullName(i), zip.UncompressedSize(i), zip.DateTime(i)});
    return out;
  }
  static std::string Extract(TListedVCLZip& zip, const std::string& name) {
    // UnZipToStream reports failure by returning 0 and setting LastError, not by throwing. The
    // EXPECT does not stop the test, so after a failure the caller gets whatever was written.
    TMemoryStream out;
    EXPECT_EQ(zip.UnZipToStream(out, name), 1) << zip.LastError();
    return out.ToString();
  }
  // The stream dies on return, long before the archive is written, so ZipFromStream must copy the
  // bytes during the call. It is also not rewound after the write, and still the whole content has
  // to be stored.
  static int Store(TListedVCLZip& zip, const std::string& name, const std::string& bytes) {
    TMemoryStream in;
    in.WriteBuffer(bytes.data(), bytes.size());
    return zip.ZipFromStream(in, name);
  }
};

TDateTime At(int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime(y, mo, d, h, mi, s, 0); }

TEST_F(ListedZipTest, ListsNamesSizesAndDatesOfArchivesMadeByOtherTools) {
  struct Case {
    const char* Fixture;
    std::vector<TListedEntry> Entries;
  };
  // Every time expected below has an even second, because a DOS time counts seconds in twos.
  const TDateTime pi = At(2021, 3, 14, 15, 9, 26);
  const std::vector<Case> cases = {
      {"python.zip",
       {{"docs/", 0, pi},
        {"docs/a.txt", 6, pi},
        {"docs/sub/b.txt", 600, At(2022, 12, 31, 23, 59, 58)},
        {"docs/empty/", 0, pi},
        {"na\xC3\xAFve caf\xC3\xA9.txt", 6, pi},
        {"inner.zip", 323, At(2020, 1, 2, 3, 4, 10)},
        {"report.docx", 147, pi},
        {"A.txt", 6, pi},
        {"a.txt", 6, pi}}},
      {"infozip.zip",
       {{"folder/", 0, At(2018, 7, 1, 12, 0, 0)},
        {"folder/stored.txt", 14, At(2018, 7, 1, 12, 0, 0)},
        {"folder/deflated.txt", 1024, At(2018, 7, 1, 12, 0, 2)},
        {"\xC3\xBC" "ber.txt", 11, At(2018, 7, 1, 12, 0, 4)},
        {"secret.txt", 12, At(2018, 7, 1, 12, 0, 6)}}},
      // Code page 437: 0x82 is "é".
      {"cp437.zip", {{"caf\xC3\xA9.txt", 6, pi}}},
      // Sizes beyond 32 bits come from the ZIP64 extra field.
      {"zip64.zip", {{"huge.bin", 5'000'000'000ull, pi}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fixture);
    const std::vector<TListedEntry> got = List(Fixture(c.Fixture));
    // An ASSERT, since the loop indexes both lists by the same number.
    ASSERT_EQ(got.size(), c.Entries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Name, c.Entries[i].Name);
      EXPECT_EQ(got[i].Size, c.Entries[i].Size) << got[i].Name;
      // Dates are in days, so this allows half a second, enough for the rounding of a fraction but
      // not for a wrong second.
      EXPECT_NEAR(got[i].Date, c.Entries[i].Date, 0.5 / SecsPerDay) << got[i].Name;
    }
  }
}

TEST_F(ListedZipTest, ExtractsStoredAndDeflatedMembersButNotAnEncryptedOne) {
  TListedVCLZip zip(ArchiveList().Lock(), Fixture("infozip.zip"), false);
  EXPECT_EQ(Extract(zip, "folder/stored.txt"), "stored by zip\n");
  // 64 times 16 characters make the 1024 bytes listed for this member above.
  std::string deflated;
  for (int i = 0; i < 64; ++i) deflated += "deflated by zip ";
  EXPECT_EQ(Extract(zip, "folder/deflated.txt"), deflated);
  // The literal is split because the b and e of the name are hex digits and would be taken into
  // the escape before them.
  EXPECT_EQ(Extract(zip, "\xC3\xBC" "ber.txt"), "utf-8 name\n");

  TMemoryStream out;
  // An encrypted member is listed like the others; only extracting it fails.
  EXPECT_EQ(zip.UnZipToStream(out, "secret.txt"), 0);
  EXPECT_NE(zip.LastError().find("encrypted"), std::string::npos) << zip.LastError();
  EXPECT_EQ(zip.UnZipToStream(out, "missing.txt"), 0);
  // The ZIP64 member's data is a stand-in: extraction fails, cleanly.
  TListedVCLZip huge(ArchiveList().Lock(), Fixture("zip64.zip"), false);
  EXPECT_EQ(huge.UnZipToStream(out, 0), 0);
  EXPECT_FALSE(huge.LastError().empty());
}

TEST_F(ListedZipTest, FindsMembersExactlyFirstThenIgnoringCase) {
  TListedVCLZip zip(ArchiveList().Lock(), Fixture("python.zip"), false);
  // A.txt comes before a.txt in this archive, so a search that ignored case from the start would
  // return the wrong one here.
  EXPECT_EQ(zip.FullName(zip.FindEntry("a.txt")), "a.txt");
  EXPECT_EQ(zip.FullName(zip.FindEntry("A.txt")), "A.txt");
  EXPECT_EQ(zip.FullName(zip.FindEntry("DOCS/SUB/B.TXT")), "docs/sub/b.txt");
  // Case is folded beyond ASCII too: the capital letters with accents find the small ones.
  EXPECT_EQ(zip.FullName(zip.FindEntry("NA\xC3\x8FVE CAF\xC3\x89.TXT")), "na\xC3\xAFve caf\xC3\xA9.txt");
  // The folder's entry is named "docs/"; without the slash it is a different name and gives -1.
  EXPECT_EQ(zip.FindEntry("docs"), -1);
  EXPECT_EQ(Extract(zip, "a.txt"), "lower\n");
}

TEST_F(ListedZipTest, DamagedAndForeignFilesRaiseAClearError) {
  const std::string good = ReadFile(Fixture("python.zip"));
  // Computed rather than random, so a failure repeats with the same bytes.
  std::string random;
  for (int i = 0; i < 4096; ++i) random += static_cast<char>((i * 7919 + 13) % 251);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"end cut off", good.substr(0, good.size() - 10)},
      {"central directory cut", good.substr(0, good.size() - 200)},
      {"half", good.substr(0, good.size() / 2)},
      {"random bytes", random},
      {"text", "just some text, no archive\n"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    const std::string path = FTemp.Write("bad.zip", bytes);
    try {
      // The constructor itself must raise, with the path in the message. The cut files still begin
      // like an archive, so looking at the first bytes is not enough.
      TListedVCLZip zip(ArchiveList().Lock(), path, false);
      ADD_FAILURE() << "opened";
    } catch (const EZipError& e) {
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    }
  }
  EXPECT_THROW(TListedVCLZip(ArchiveList().Lock(), FTemp / "missing.zip", false), EZipError);
  EXPECT_THROW(TListedVCLZip(ArchiveList().Lock(), FTemp.Path(), false), EZipError);
}

TEST_F(ListedZipTest, AFifoIsRefusedWithoutBlocking) {
  const std::string fifo = FTemp / "pipe.zip";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here: a plain
  // blocking open would hang the test instead of failing it.
  EXPECT_THROW(TListedVCLZip(ArchiveList().Lock(), fifo, false), EZipError);
}

TEST_F(ListedZipTest, StoredMembersReadBackByteExactWithZipfileAndUnzip) {
  std::string binary;
  // The unsigned product wraps modulo 2^32 and its top byte is kept, which gives well-mixed bytes.
  // 70000 of them go past what a 16-bit length can hold.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 2654435761u) >> 24);
  const std::vector<std::pair<std::string, std::string>> members = {
      {"empty.txt", ""},
      {"dir/sub/binary.bin", binary},
      {"\xC3\xA9t\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt", "caf\xC3\xA9\n"},
      {"report ", "a trailing blank is part of the name\n"},
  };
  const std::string path = FTemp / "new.zip";
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, true);
    for (const auto& [name, bytes] : members) EXPECT_EQ(Store(zip, name, bytes), 1) << name;
    zip.Close();
  }
  EXPECT_TRUE(UnzipTest(path));
  // ZipCheck prints "ok" and then one line per member with name, size and content in hex, in
  // archive order. Names and content are thus judged by a reader other than the layer that wrote
  // them.
  std::string expected = "ok\n";
  for (const auto& [name, bytes] : members)
    expected += name + "\t" + std::to_string(bytes.size()) + "\t" + Hex(bytes) + "\n";
  EXPECT_EQ(ZipCheck(path), expected);
}

// A member's time is kept to the microsecond for us, to the second for
// unzip; the DOS time alone would round it down to an even second.
TEST_F(ListedZipTest, StoredTimesReadBackExactlyHereAndToTheSecondInUnzip) {
  const std::string path = FTemp / "times.zip";
  // The first two have odd seconds, 31 and 59, and fractions. From a DOS time alone they would
  // come back as 30 and 58.
  const TDateTime times[] = {EncodeDateTime(2021, 5, 6, 10, 20, 31, 123) + 456e-6 / SecsPerDay,
                             EncodeDateTime(1999, 12, 31, 23, 59, 59, 999), At(2030, 1, 2, 3, 4, 6)};
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, true);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Store(zip, "f" + std::to_string(i), "x"), 1);
      // The time is set in a second step, on the entry just stored, so it has to work on a member
      // that is not on disk yet.
      ASSERT_TRUE(zip.SetDateTime(zip.FindEntry("f" + std::to_string(i)), times[i])) << zip.LastError();
    }
    zip.Close();
  }
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, false);
    // Two microseconds, not zero: around these dates a double counts days in steps of about 0.6
    // microseconds.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(zip.DateTime(i), times[i], 2e-6 / SecsPerDay) << i;
  }
  const std::string out = FTemp / "out";
  // Single quotes keep blanks in the paths from the shell; a path with a quote of its own would
  // break the command.
  ASSERT_EQ(std::system(("unzip -q -o '" + path + "' -d '" + out + "'").c_str()), 0);
  for (int i = 0; i < 3; ++i) {
    struct stat st {};
    ASSERT_EQ(stat((out + "/f" + std::to_string(i)).c_str(), &st), 0);
    long nanoseconds = 0;
    // Whole seconds are compared, so 23:59:59.999 must stay at 59 and not round up into the next
    // year.
    EXPECT_EQ(st.st_mtime, DateTimeToUnix(times[i], &nanoseconds)) << i;
  }
}

// Bytes put before an archive, as a self-extracting stub or a prefix
// added later. Unless adjust, the offsets inside still count from the
// archive's own start (Go's test-prefix.zip); adjust adds the prefix to
// them, as "zip -A" does.
std::string Prefixed(const std::string& zip, const std::string& prefix, bool adjust) {
  std::string bytes = zip;
  auto get = [&](std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  auto put = [&](std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i, v >>= 8) bytes[at + i] = static_cast<char>(v);
  };
  if (adjust) {
    // The end record is searched from the back, as its signature could also occur inside member
    // data.
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    // The end record gives the directory's offset at 16 and the entry count at 10. The prefix is
    // added to the bytes only on return, so all positions here are still the old ones.
    std::size_t at = get(end + 16, 4);
    for (std::uint64_t n = get(end + 10, 2); n > 0; --n) {
      // Offset 42 of a directory entry holds where the member's local header starts: with a
      // 43-byte prefix, 0 becomes 43.
      put(at + 42, get(at + 42, 4) + prefix.size(), 4);
      // An entry is 46 fixed bytes followed by name, extra field and comment, whose lengths stand
      // at 28, 30 and 32.
      at += 46 + get(at + 28, 2) + get(at + 30, 2) + get(at + 32, 2);
    }
    put(end + 16, get(end + 16, 4) + prefix.size(), 4);
  }
  return prefix + bytes;
}

TEST_F(ListedZipTest, ArchivesWithLeadingDataAreReadAndWrittenWithIt) {
  const std::string plain = FTemp / "plain.zip";
  {
    TListedVCLZip zip(ArchiveList().Lock(), plain, true);
    ASSERT_EQ(Store(zip, "a.txt", "alpha"), 1);
    ASSERT_EQ(Store(zip, "dir/b.txt", "beta beta beta"), 1);
    zip.Close();
  }
  const std::string prefix = "#!/bin/sh\necho self-extracting stub\nexit 0\n";
  ASSERT_EQ(prefix.size(), 43u);
  // Both ways of counting offsets occur in real archives, and the reader has to tell them apart by
  // itself.
  for (bool adjust : {false, true}) {
    SCOPED_TRACE(adjust ? "offsets counting the prefix" : "offsets after the prefix");
    const std::string path = FTemp / (adjust ? "sfx.zip" : "prefix.zip");
    WriteFile(path, Prefixed(ReadFile(plain), prefix, adjust));
    {
      TListedVCLZip zip(ArchiveList().Lock(), path, false);
      ASSERT_EQ(zip.Count(), 2);
      EXPECT_EQ(Extract(zip, "a.txt"), "alpha");
      EXPECT_EQ(Extract(zip, "dir/b.txt"), "beta beta beta");
      // Adding a member forces a rewrite, the step in which the leading bytes could get lost or
      // the offsets go wrong.
      ASSERT_EQ(Store(zip, "c.txt", "gamma"), 1);
      zip.Close();
    }
    // The stub stays in front, and other tools read what was added.
    EXPECT_EQ(ReadFile(path).substr(0, prefix.size()), prefix);
    EXPECT_EQ(ZipCheck(path), "ok\na.txt\t5\t" + Hex("alpha") + "\ndir/b.txt\t14\t" + Hex("beta beta beta") +
                                  "\nc.txt\t5\t" + Hex("gamma") + "\n");
    EXPECT_EQ(List(path).size(), 3u);
  }
}

// Little-endian fields of crafted archives.
std::uint64_t GetLE(const std::string& bytes, std::size_t at, int n) {
  std::uint64_t v = 0;
  // Starts at the last byte, the most significant one: the bytes 34 12 give 0x1234.
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void PutLE(std::string& bytes, std::size_t at, std::uint64_t v, int n) {
  // Bits above n bytes are dropped without notice, so the value must fit its field.
  for (int i = 0; i < n; ++i, v >>= 8) bytes[at + i] = static_cast<char>(v);
}

// A one-member archive whose member "a" inflates to size zero bytes.
std::string ZerosArchive(const std::string& path, std::size_t size) {
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, true);
    TMemoryStream in;
    // Equal bytes deflate extremely well, so a small file stands for a large output.
    const std::string zeros(size, '\0');
    in.WriteBuffer(zeros.data(), zeros.size());
    EXPECT_EQ(zip.ZipFromStream(in, "a"), 1);
    zip.Close();
  }
  return ReadFile(path);
}

// A header that declares 10 bytes does not bound what comes out: the
// extraction stops once the data pass what the header said.
TEST_F(ListedZipTest, AMemberWithMoreDataThanItDeclaresStopsThere) {
  const std::string path = FTemp / "liar.zip";
  std::string bytes = ZerosArchive(path, 8 << 20);
  const std::size_t central = GetLE(bytes, bytes.rfind(std::string("PK\x05\x06", 4)) + 16, 4);
  // The uncompressed size is stored twice: at 22 in the local header, which is at the start of the
  // file here, and at 24 in the directory entry. Both are changed so that they agree with each
  // other and only the data contradict them.
  PutLE(bytes, 22, 10, 4);
  PutLE(bytes, central + 24, 10, 4);
  WriteFile(path, bytes);
  TListedVCLZip zip(ArchiveList().Lock(), path, false);
  TMemoryStream out;
  EXPECT_EQ(zip.UnZipToStream(out, 0), 0);
  EXPECT_NE(zip.LastError().find("\"a\""), std::string::npos) << zip.LastError();
  EXPECT_NE(zip.LastError().find("more data than its header declares"), std::string::npos) << zip.LastError();
  // What was written before the stop stays within the declared size, although the data hold 8 MiB.
  EXPECT_LE(out.Size(), 10);
}

// Entries whose data are another entry's (a bomb's thousands of entries
// over one member) are refused; the archive's other members still read.
TEST_F(ListedZipTest, EntriesSharingOneMembersDataAreRefused) {
  const std::string path = FTemp / "shared.zip";
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, true);
    ASSERT_EQ(Store(zip, "a", "shared data"), 1);
    ASSERT_EQ(Store(zip, "z", "own data"), 1);
    zip.Close();
  }
  std::string bytes = ReadFile(path);
  const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  const std::size_t central = GetLE(bytes, end + 16, 4);
  // The length of a's whole directory entry, which is copied below with its data offset unchanged.
  const std::size_t first = 46 + GetLE(bytes, central + 28, 2) + GetLE(bytes, central + 30, 2) + GetLE(bytes, central + 32, 2);
  // A second entry "b" over a's data, put before the end record.
  std::string copy = bytes.substr(central, first);
  // The name starts at 46. It stays one byte long, so no length field has to change.
  copy[46] = 'b';
  bytes.insert(end, copy);
  // The insertion pushes the end record back by the entry's length. The directory still starts
  // where it did, so its offset at 16 stays as it is.
  const std::size_t moved = end + copy.size();
  // Entry count on this disk, entry count in total and directory size must all include the new
  // entry, or the archive would be refused as damaged before the sharing is noticed.
  PutLE(bytes, moved + 8, GetLE(bytes, moved + 8, 2) + 1, 2);
  PutLE(bytes, moved + 10, GetLE(bytes, moved + 10, 2) + 1, 2);
  PutLE(bytes, moved + 12, GetLE(bytes, moved + 12, 4) + copy.size(), 4);
  WriteFile(path, bytes);
  TListedVCLZip zip(ArchiveList().Lock(), path, false);
  ASSERT_EQ(zip.Count(), 3);
  // Both are refused, the genuine "a" as well: nothing in the directory tells which entry the data
  // belong to.
  for (const char* name : {"a", "b"}) {
    TMemoryStream out;
    EXPECT_EQ(zip.UnZipToStream(out, std::string_view(name)), 0) << name;
    EXPECT_NE(zip.LastError().find("shares its data with another member"), std::string::npos) << zip.LastError();
  }
  EXPECT_EQ(Extract(zip, "z"), "own data");
}

// A search's copy of a member is bounded in size and ratio (the limits
// made tiny here); other extractions are not.
TEST_F(ListedZipTest, BoundedExtractionsStopAtTheSizeAndRatioLimits) {
  // The limits are static and would carry over into other tests. A destructor puts them back even
  // when an ASSERT returns early.
  struct TLimitsGuard {
    ~TLimitsGuard() { TListedVCLZip::SetExtractLimits(2ull << 30, 500); }
  } restore;
  const std::string path = FTemp / "bomb.zip";
  ZerosArchive(path, 1 << 20);
  // Digits without long repeats compress only a little, so this member meets the size limit and
  // not the ratio one.
  std::string varied;
  for (int i = 0; varied.size() < 300000; ++i) varied += std::to_string(i * 7919 % 100003) + ",";
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, false);
    ASSERT_EQ(Store(zip, "varied", varied), 1);
    zip.Close();
  }
  struct TCase {
    const char* Member;
    std::uint64_t Bytes, Ratio;
    const char* Error;  // nullptr: extracted whole
  };
  // Each member is tried with one limit too low and then with both high enough. The megabyte of
  // zeros passes at 5000 because deflate cannot expand by much more than 1000 times.
  const TCase cases[] = {
      {"a", 4 << 20, 50, "expands more than 50 times"},
      {"a", 4 << 20, 5000, nullptr},
      {"varied", 100000, 500, "is larger than 100000 bytes"},
      {"varied", 1 << 20, 500, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Member) + " " + std::to_string(c.Bytes) + " " + std::to_string(c.Ratio));
    TListedVCLZip::SetExtractLimits(c.Bytes, c.Ratio, 16 << 10);
    TListedVCLZip zip(ArchiveList().Lock(), path, false);
    TMemoryStream bounded, whole;
    // The third argument asks for the limits.
    EXPECT_EQ(zip.UnZipToStream(bounded, std::string_view(c.Member), true), c.Error ? 0 : 1);
    if (c.Error) {
      EXPECT_NE(zip.LastError().find(c.Error), std::string::npos) << zip.LastError();
      EXPECT_NE(zip.LastError().find(std::string("\"") + c.Member + "\""), std::string::npos) << zip.LastError();
      EXPECT_LE(static_cast<std::uint64_t>(bounded.Size()), c.Bytes);
    }
    // The same member without that argument must come out under the same tiny limits.
    EXPECT_EQ(zip.UnZipToStream(whole, std::string_view(c.Member)), 1) << zip.LastError();
  }
}

TEST_F(ListedZipTest, UnsafeNamesAreNeverStored) {
  TListedVCLZip zip(ArchiveList().Lock(), FTemp / "new.zip", true);
  // Names that climb out of a folder, start at the root, have empty or dot parts, are empty or
  // name a folder. Each is refused with 0 and a message, not an exception.
  for (const char* name : {"../x.txt", "/etc/x", "a/../../x", "a//b", "./x", "", "folder/"}) {
    EXPECT_EQ(Store(zip, name, "x"), 0) << name;
    EXPECT_FALSE(zip.LastError().empty());
  }
  EXPECT_EQ(zip.Count(), 0);
  // With nothing stored there is nothing to write, so closing must not create the file.
  zip.Close();
  EXPECT_FALSE(test::PathExists(FTemp / "new.zip"));
}

TEST_F(ListedZipTest, ChangesReadBackBeforeTheyAreWritten) {
  const std::string path = Fixture("python.zip");
  const std::string before = ReadFile(path);
  TListedVCLZip zip(ArchiveList().Lock(), path, false);
  // The source goes away at once: the store has copied it.
  const std::string source = FTemp.Write("source.txt", "new alpha\n");
  {
    TFileStream in(source, fmOpenRead);
    // The name matches docs/a.txt when case is ignored, so this replaces that member instead of
    // adding a second one.
    EXPECT_EQ(zip.ZipFromStream(in, "DOCS/A.TXT"), 1);
  }
  DeleteFile(source);
  EXPECT_EQ(Store(zip, "added.txt", "added\n"), 1);
  // Replaces a member that is itself still pending; its size below is that of the second text, 12
  // bytes.
  EXPECT_EQ(Store(zip, "added.txt", "added twice\n"), 1);
  // Replacing keeps the stored name; nothing is on disk yet.
  EXPECT_EQ(zip.FindEntry("docs/a.txt"), 1);
  EXPECT_EQ(Extract(zip, "docs/a.txt"), "new alpha\n");
  EXPECT_EQ(Extract(zip, "added.txt"), "added twice\n");
  EXPECT_EQ(zip.UncompressedSize(zip.FindEntry("added.txt")), 12u);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_TRUE(zip.Changed());
  // Only here does the file change; until now the reads were answered from pending data.
  zip.Close();
  const std::string check = ZipCheck(path);
  EXPECT_NE(check.find("docs/a.txt\t10\t" + Hex("new alpha\n")), std::string::npos) << check;
  EXPECT_NE(check.find("added.txt\t12\t" + Hex("added twice\n")), std::string::npos) << check;
  EXPECT_EQ(check.find("DOCS/A.TXT"), std::string::npos);
}

TEST_F(ListedZipTest, PendingDataPastTheLimitIsCommittedOnItsOwn) {
  const std::uint64_t oldLimit = TListedVCLZip::PendingLimit();
  // The limit is static, so the old value is put back at the end of the test.
  TListedVCLZip::SetPendingLimit(1000);
  const std::string path = FTemp / "grow.zip";
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, true);
    // 600 bytes are below the limit, so nothing is on disk yet; the next 600 make 1200 and trigger
    // the write.
    EXPECT_EQ(Store(zip, "one.bin", std::string(600, 'a')), 1);
    EXPECT_FALSE(test::PathExists(path));
    EXPECT_EQ(Store(zip, "two.bin", std::string(600, 'b')), 1);
    // Past 1000 bytes: written, and reopened behind the same object.
    ASSERT_TRUE(test::PathExists(path));
    EXPECT_EQ(Extract(zip, "one.bin"), std::string(600, 'a'));
    EXPECT_EQ(Store(zip, "three.bin", "c"), 1);
    EXPECT_EQ(zip.Count(), 3);
    zip.Close();
  }
  TListedVCLZip::SetPendingLimit(oldLimit);
  const std::string check = ZipCheck(path);
  // 63 is the hex form of the letter c: what was stored after the write in between reached the
  // file as well.
  EXPECT_NE(check.find("three.bin\t1\t63"), std::string::npos) << check;
  EXPECT_TRUE(UnzipTest(path));
}

TEST_F(ListedZipTest, AnArchiveEmptiedByDeletesStaysAnEmptyArchive) {
  const std::string path = Fixture("infozip.zip");
  // An unusual mode, so that a rewritten file with default permissions would show.
  chmod(path.c_str(), 0640);
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, false);
    // Selecting only marks entries; the count stays at five until the delete, which removes them
    // all in one go and returns how many went.
    for (int i = 0; i < zip.Count(); ++i) zip.Select(i);
    EXPECT_EQ(zip.DeleteSelectedEntries(), 5);
    EXPECT_EQ(zip.Count(), 0);
    zip.Close();
  }
  ASSERT_TRUE(test::PathExists(path));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // An existing archive stays as a valid file with no members, while a new one that never had any
  // is not created at all.
  EXPECT_EQ(ZipCheck(path), "ok\n");
  EXPECT_EQ(List(path).size(), 0u);
}

TEST_F(ListedZipTest, CommittingKeepsModeBitsAndWritesThroughALink) {
  const std::string real = Fixture("python.zip", "real/pack.zip");
  chmod(real.c_str(), 0604);
  const std::string link = FTemp / "link.zip";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  {
    TListedVCLZip zip(ArchiveList().Lock(), link, false);
    zip.Select(zip.FindEntry("docs/a.txt"));
    EXPECT_EQ(zip.DeleteSelectedEntries(), 1);
    // Looked up again after the delete, since the entries behind a removed one may have moved up.
    EXPECT_TRUE(zip.SetDateTime(zip.FindEntry("a.txt"), At(2001, 2, 3, 4, 5, 6)));
    zip.Close();
  }
  struct stat st;
  // lstat looks at the link itself. Moving the new file onto the link's name would have replaced
  // the link and left the real archive unchanged.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  TListedVCLZip zip(ArchiveList().Lock(), real, false);
  EXPECT_EQ(zip.FindEntry("docs/a.txt"), -1);
  EXPECT_NEAR(zip.DateTime(zip.FindEntry("a.txt")), At(2001, 2, 3, 4, 5, 6), 0.5 / SecsPerDay);
  // Nine entries less the deleted one; changing a time adds none.
  EXPECT_EQ(zip.Count(), 8);
}

// Opened in a folder held open, an archive is changed in that folder with
// its mode, whatever the folder's path names by then; a link put at its
// name meanwhile is refused, the file it names untouched.
TEST_F(ListedZipTest, AnArchiveOpenedInAHeldFolderIsWrittenThereAndNeverThroughALink) {
  for (const bool linkAtName : {false, true}) {
    SCOPED_TRACE(linkAtName ? "a link at its name" : "its folder swapped");
    const std::string folder = FTemp / (linkAtName ? "b" : "a");
    const std::string path = Fixture("python.zip", std::string(linkAtName ? "b" : "a") + "/pack.zip");
    const std::string outside = Fixture("python.zip", std::string(linkAtName ? "ob" : "oa") + "/pack.zip");
    const std::string outsideBytes = test::ReadFile(outside);
    chmod(path.c_str(), 0604);
    // The descriptor belongs to the test, which closes it only after the archive object is gone,
    // since the write on closing still needs the folder.
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    {
      TListedVCLZip zip(ArchiveList().Lock(), path, false, held);
      // In the first way of swapping, the archive gets another name in its folder and a link to
      // the outside one takes its place.
      if (linkAtName) {
        ASSERT_EQ(rename(path.c_str(), (folder + "/kept.zip").c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
      } else {
        // In the second, the whole folder moves away and its old path becomes a link to the
        // outside folder. Writing by path would then change the wrong archive.
        ASSERT_EQ(rename(folder.c_str(), (FTemp / "moved").c_str()), 0);
        ASSERT_EQ(symlink(ExtractFilePath(outside).c_str(), folder.c_str()), 0);
      }
      zip.Select(zip.FindEntry("docs/a.txt"));
      EXPECT_EQ(zip.DeleteSelectedEntries(), 1);
      if (linkAtName)
        EXPECT_THROW(zip.Close(), Exception);
      else
        zip.Close();
    }
    close(held);
    // Holds in both cases: whether the write succeeded or was refused, the outside archive keeps
    // its bytes.
    EXPECT_EQ(test::ReadFile(outside), outsideBytes);
    if (linkAtName) continue;
    const std::string moved = FTemp / "moved/pack.zip";
    struct stat st;
    ASSERT_EQ(stat(moved.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    TListedVCLZip zip(ArchiveList().Lock(), moved, false);
    EXPECT_EQ(zip.FindEntry("docs/a.txt"), -1);
    EXPECT_EQ(zip.Count(), 8);
  }
}

// The archive is written beside itself under no name (or a hidden one that
// names its maker); what a killed writer left there goes with the next
// write into that folder.
TEST_F(ListedZipTest, WritingLeavesNoTemporaryFileAndSweepsADeadWritersOne) {
  // A child that has ended and been waited for supplies a process number that no longer belongs to
  // a running writer. It leaves by _exit so that it does not run the test program's own exit
  // handlers.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "hidden");
    const std::string folder = FTemp / (unnamed ? "u" : "h");
    std::filesystem::create_directories(folder);
    // The number in the name is what marks the file as left by a dead process. The second file has
    // a similar name without that pattern and must survive.
    const std::string dead = ".out.zip.Scandroft~Temp~" + std::to_string(child) + "~abcdefgh";
    WriteFile(folder + "/" + dead, "left by a killed run");
    WriteFile(folder + "/out.zip.a1B2c3", "not ours: kept");
    UseUnnamedTemps(unnamed);
    {
      TListedVCLZip zip(ArchiveList().Lock(), folder + "/out.zip", true);
      EXPECT_EQ(Store(zip, "a.txt", "a"), 1);
      // Two writes in one session, one here and one on closing, and neither may leave a temporary
      // file behind.
      zip.Commit();
      EXPECT_EQ(Store(zip, "b.txt", "b"), 1);
      zip.Close();
    }
    UseUnnamedTemps(true);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    // The exact set is compared, so any extra file in the folder fails the test, hidden ones
    // included.
    EXPECT_EQ(names, (std::set<std::string>{"out.zip", "out.zip.a1B2c3"}));
    EXPECT_EQ(List(folder + "/out.zip").size(), 2u);
  }
}

TEST_F(ListedZipTest, ANewArchiveWithoutEntriesIsNeverWritten) {
  const std::string path = FTemp / "never.zip";
  {
    TListedVCLZip zip(ArchiveList().Lock(), path, true);
    // Stored and then deleted while still pending, so the archive is back to no entries when it
    // closes.
    EXPECT_EQ(Store(zip, "x.txt", "x"), 1);
    zip.Select(0);
    zip.DeleteSelectedEntries();
    zip.Close();
  }
  EXPECT_FALSE(test::PathExists(path));
}

// A write that fails at its last step (a folder took the archive's name,
// the archive itself gone) keeps every change, and once the obstacle is
// gone the next write puts the archive there whole, its old members read
// from the file as it was opened.
TEST_F(ListedZipTest, AnArchiveWhoseWriteFailedAtItsNameIsWrittenWholeLater) {
  struct Case {
    const char* Name;
    const char* Fixture;  // none: a new archive
    bool Create;
  };
  // The first case opens an existing archive with the create flag. Its old members are expected
  // afterwards too, so that flag must not empty a file that is already there.
  for (const Case& c : {Case{"target", "python.zip", true}, Case{"in place", "python.zip", false},
                        Case{"new", nullptr, true}}) {
    SCOPED_TRACE(c.Name);
    const std::string path = FTemp / (std::string(c.Name) + ".zip");
    std::set<std::string> expected = {"added.txt", "kept.txt"};
    if (c.Fixture) {
      Fixture(c.Fixture, ExtractFileName(path));
      for (const TListedEntry& entry : List(path)) expected.insert(entry.Name);
    }
    const std::string kept = FTemp / (std::string(c.Name) + "-source.txt");
    WriteFile(kept, "moved here");
    {
      TListedVCLZip zip(ArchiveList().Lock(), path, c.Create);
      EXPECT_EQ(Store(zip, "added.txt", "added"), 1);
      EXPECT_EQ(zip.ZipFromKeptFile(kept, "kept.txt"), 1) << zip.LastError();
      // The file cannot be moved onto a folder, so the write fails only at the final step, when
      // the new archive is already complete. In the third case there is nothing to remove yet.
      std::filesystem::remove(path);
      std::filesystem::create_directory(path);
      try {
        zip.Commit();
        ADD_FAILURE() << "written over a folder";
      } catch (const EZipError& error) {
        EXPECT_NE(error.Message().find("\"" + path + "\""), std::string::npos) << error.Message();
      }
      // A failed write must neither use up the source file nor lose the pending member, or the
      // second attempt would have nothing to write.
      EXPECT_EQ(ReadFile(kept), "moved here");
      EXPECT_EQ(Extract(zip, "added.txt"), "added");
      std::filesystem::remove(path);
      try {
        // The retry happens on closing. An error is caught and recorded, so the remaining cases
        // still run.
        zip.Close();
      } catch (const EZipError& error) {
        ADD_FAILURE() << error.Message();
      }
    }
    EXPECT_EQ(ReadFile(kept), "moved here");
    std::set<std::string> names;
    for (const TListedEntry& entry : List(path)) names.insert(entry.Name);
    // The old members must be there as well, although the file they came from was removed before
    // either write.
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(UnzipTest(path));
  }
}

}  // namespace
}  // namespace scandroft
