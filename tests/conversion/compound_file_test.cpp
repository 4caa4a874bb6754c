// The compound-file reader against files built sector by sector: both
// versions, the mini stream, a long allocation table, and damaged files.
#include "conversion/cfb/compound_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// The standard fixes the mt19937 sequence, so a seed gives the same bytes on every run and a
// failure can be repeated.
std::string Pattern(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// Streams on both sides of the mini-stream cutoff and of sector ends.
std::vector<std::pair<WideString, std::string>> MixedStreams() {
  std::vector<std::pair<WideString, std::string>> streams;
  // 64 bytes is one mini sector and 4096 the cutoff: a stream of 4095 bytes lies in the mini
  // stream, one of 4096 in ordinary sectors.
  const std::size_t sizes[] = {0, 1, 63, 64, 65, 4095, 4096, 4097, 5000, 70000};
  unsigned seed = 1;
  // A new seed for each stream keeps the contents different, so data returned from the wrong
  // stream shows up as a mismatch.
  for (std::size_t size : sizes)
    streams.push_back({u"s" + Utf8ToWide(std::to_string(size)), Pattern(size, seed++)});
  return streams;
}

TEST(CompoundFile, ReadsEveryStreamOfBothVersions) {
  const auto streams = MixedStreams();
  // Version 3 uses 512-byte sectors and version 4 uses 4096-byte ones, so the same streams are cut
  // at different places.
  for (int version : {3, 4}) {
    TCompoundFile file(BuildCompoundFile(streams, version).Image);
    EXPECT_EQ(file.MajorVersion(), version);
    ASSERT_EQ(file.Entries().size(), streams.size());
    // Entries are compared by index, so they must come back in the order the streams were given to
    // the builder.
    for (std::size_t i = 0; i < streams.size(); ++i) {
      EXPECT_EQ(file.Entries()[i].Name, streams[i].first);
      EXPECT_TRUE(file.Entries()[i].IsStream);
      EXPECT_EQ(file.Entries()[i].Size, streams[i].second.size());
      auto stream = file.OpenStream(streams[i].first);
      ASSERT_TRUE(stream);
      EXPECT_EQ(stream->ReadAll(), streams[i].second) << version << " " << i;
    }
  }
}

TEST(CompoundFile, RandomAccessAcrossSectorEnds) {
  const auto streams = MixedStreams();
  TCompoundFile file(BuildCompoundFile(streams).Image);
  std::mt19937 random(7);
  for (const auto& [name, data] : streams) {
    auto stream = file.OpenStream(name);
    for (int i = 0; i < 50; ++i) {
      // Offsets run up to 9 past the end. For the 63-byte stream they are 0 to 72, and a read from
      // 63 on must return nothing.
      const std::size_t at = data.empty() ? 0 : random() % (data.size() + 10);
      const std::size_t count = random() % 1500;
      std::string got(count, '?');
      // Cutting the buffer to the returned count makes the comparison check the length as well as
      // the bytes; substr shortens the expected text at the end of the data in the same way.
      got.resize(stream->ReadAt(at, got.data(), count));
      EXPECT_EQ(got, at < data.size() ? data.substr(at, count) : std::string());
    }
  }
}

TEST(CompoundFile, StreamsByNameExactThenIgnoringCase) {
  TCompoundFile file(
      BuildCompoundFile({{u"WordDocument", "main"}, {u"1Table", "one"}, {u"1TABLE", "ONE"}}).Image);
  // The two names differ only in case and 1Table was given first, so a lookup that merely ignored
  // case could return "one" here. Case is ignored only when no exact name matches, as for
  // worddocument below.
  EXPECT_EQ(file.OpenStream(u"1TABLE")->ReadAll(), "ONE");
  EXPECT_EQ(file.OpenStream(u"1Table")->ReadAll(), "one");
  EXPECT_EQ(file.OpenStream(u"worddocument")->ReadAll(), "main");
  EXPECT_FALSE(file.OpenStream(u"0Table"));
  // The beginning of a name is not a match, although WordDocument exists.
  EXPECT_FALSE(file.HasStream(u"Word"));
}

// More than 109 allocation-table sectors need the extension chain.
// Streams inside storages open by their path; the root lists the storage
// alone, and a name is a stream or a storage, never both.
TEST(CompoundFile, StreamsInsideStorages) {
  // 5000 bytes is above the cutoff, so this nested stream is read from ordinary sectors while its
  // one-byte neighbours come from the mini stream.
  const std::string big = Pattern(5000, 7);
  TCompoundFile file(BuildCompoundFile({{u"Top", "t"},
                                        {u"Macros/VBA/dir", "d"},
                                        {u"Macros/VBA/Module1", big},
                                        {u"Macros/PROJECT", "p"}})
                         .Image);
  // Four streams were given, but the root holds just Top and Macros; what lies deeper is reached
  // by path.
  ASSERT_EQ(file.Entries().size(), 2u);
  for (const TCompoundEntry& entry : file.Entries())
    EXPECT_EQ(entry.IsStream, entry.Name == u"Top") << WideToUtf8(entry.Name);
  EXPECT_EQ(file.OpenStream(u"Macros/VBA/dir")->ReadAll(), "d");
  EXPECT_EQ(file.OpenStream(u"macros/vba/MODULE1")->ReadAll(), big);
  EXPECT_EQ(file.OpenStream(u"Macros/PROJECT")->ReadAll(), "p");
  // These cover a storage asked for as a stream, a path going on through a stream, a level left
  // out and an empty path part. Each gives null, not an exception.
  for (const char16_t* missing : {u"Macros", u"Macros/VBA", u"Top/x", u"Macros/dir", u"VBA/dir",
                                  u"Macros/VBA/dir/x", u"Macros//VBA/dir"})
    EXPECT_EQ(file.OpenStream(missing), nullptr) << WideToUtf8(missing);
}

TEST(CompoundFile, AllocationTableBeyondTheHeader) {
  // With 512-byte sectors this takes 14649 sectors. One table sector maps 128 of them, so about
  // 115 table sectors are needed, more than the 109 the header can list.
  const std::string big = Pattern(7500000, 3);
  const TBuiltCompound built = BuildCompoundFile({{u"big", big}, {u"small", "tiny"}});
  // Both checks guard the fixture: if the builder's layout changed and the table fitted in the
  // header, the reads below would pass without testing the chain.
  ASSERT_GT(built.FatSectors, 109u);
  ASSERT_GT(built.DifatSectors, 0u);
  TCompoundFile file(built.Image);
  EXPECT_EQ(file.OpenStream(u"big")->ReadAll(), big);
  EXPECT_EQ(file.OpenStream(u"small")->ReadAll(), "tiny");
}

TEST(CompoundFile, FromAFileAndTheSignatureTest) {
  TTempDir dir;
  const std::string path = dir.Write("a.doc", BuildCompoundFile({{u"x", "data"}}).Image);
  EXPECT_TRUE(TCompoundFile::IsStorageFile(path));
  EXPECT_EQ(TCompoundFile::Open(path)->OpenStream(u"x")->ReadAll(), "data");
  // Half of the eight-byte signature is not enough, and so short a file must give false without an
  // error.
  EXPECT_FALSE(TCompoundFile::IsStorageFile(dir.Write("b.doc", "\xD0\xCF\x11\xE0")));
  EXPECT_FALSE(TCompoundFile::IsStorageFile(dir / "missing.doc"));
  // The signature test answers false for a missing file, but opening one throws.
  EXPECT_THROW(TCompoundFile::Open(dir / "missing.doc"), EStreamError);
}

// Each damage gives a clear error, never a read outside the image or a hang.
TEST(CompoundFile, DamagedFilesSayWhat) {
  const std::string big = Pattern(9000, 5);
  // At 9000 bytes "big" fills 18 sectors of 512 bytes, which leaves enough links in its chain to
  // break at the second, third and fourth.
  const TBuiltCompound built = BuildCompoundFile({{u"big", big}, {u"small", Pattern(300, 6)}});
  const std::uint32_t bigStart = built.Start.at(u"big");
  // Directory entries are 128 bytes and the root is entry 0, so this is the entry of "big". The
  // cases below change its sibling link to point at itself, and its size.
  const std::size_t dirEntry1 = built.SectorOffset(built.DirSector) + 128;
  // The chain cases rely on "big" lying in consecutive sectors from bigStart. Ending the chain at
  // bigStart + 3 leaves 4 sectors, 2048 bytes, for a stream that claims 9000.
  const struct {
    const char* Name;
    std::function<void(std::string&)> Damage;
    const char* Open;    // expected error when the file is opened, or null
    const char* Stream;  // expected error when "big" is opened, or null
  } cases[] = {
      {"signature", [](std::string& f) { f[0] = 'X'; }, "not a compound file", nullptr},
      {"cut header", [](std::string& f) { f.resize(300); }, "header is cut short", nullptr},
      {"version", [](std::string& f) { SetU16(f, 26, 5); }, "version 5", nullptr},
      {"sector size", [](std::string& f) { SetU16(f, 30, 12); }, "version 3", nullptr},
      {"table sectors", [](std::string& f) { SetU32(f, 44, 0); }, "allocation table size", nullptr},
      {"table sector out of range", [](std::string& f) { SetU32(f, 76, 99999); }, "beyond the end",
       nullptr},
      {"directory out of range", [](std::string& f) { SetU32(f, 48, 99999); }, "out of range",
       nullptr},
      {"directory loops", [&](std::string& f) { SetU32(f, dirEntry1 + 72, 1); }, "tree loops",
       nullptr},
      {"chain loops",
       [&](std::string& f) { SetU32(f, built.FatEntryOffset(bigStart + 2), bigStart); }, nullptr,
       "loops"},
      {"chain out of range",
       [&](std::string& f) { SetU32(f, built.FatEntryOffset(bigStart + 1), 0x00FFFFFF); }, nullptr,
       "out of range"},
      {"chain ends early",
       [&](std::string& f) { SetU32(f, built.FatEntryOffset(bigStart + 3), 0xFFFFFFFE); }, nullptr,
       "longer than its sector chain"},
      {"size beyond the file", [&](std::string& f) { SetU32(f, dirEntry1 + 120, 50000000); },
       nullptr, "longer than the file"},
  };
  for (const auto& c : cases) {
    // Every case damages its own copy, so an error can come from that one change alone.
    std::string image = built.Image;
    c.Damage(image);
    bool opened = false;
    const std::string error = ConversionError([&] {
      TCompoundFile file(image);
      // Reached only if the constructor did not throw. It separates damage found on opening the
      // file from damage in a stream's chain or size, which must leave the file itself able to
      // open.
      opened = true;
      file.OpenStream(u"big");
    });
    EXPECT_EQ(opened, c.Open == nullptr) << c.Name;
    // Each case sets exactly one of the two texts; with both null the search below would be given
    // a null pointer.
    const char* expected = c.Open ? c.Open : c.Stream;
    EXPECT_NE(error.find(expected), std::string::npos) << c.Name << ": " << error;
  }
}

}  // namespace
}  // namespace scandroft::test
