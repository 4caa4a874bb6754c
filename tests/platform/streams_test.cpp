/*
 * Holds memory, file and handle streams to one contract for reading, writing, seeking and
 * resizing. ExerciseStream runs the shared checks on any empty writable stream and leaves "hello"
 * in it, which the memory and file tests then confirm from outside. The other tests cover what
 * differs by kind: open modes and errors of files, large offsets, copying between streams,
 * read-only memory and pipes. Throughout, Read and Write report how much was done, while
 * ReadBuffer and WriteBuffer raise when they cannot do it all.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;

namespace {

using test::ReadFile;
using test::WriteFile;

// Runs the same checks on every kind of writable stream.
void ExerciseStream(TStream& s) {
  // The stream must come in empty and at position 0, as the sizes and positions below are
  // absolute.
  EXPECT_EQ(s.Size(), 0);
  s.WriteBuffer("hello world", 11);
  EXPECT_EQ(s.Position(), 11);
  EXPECT_EQ(s.Size(), 11);
  // An offset from the end is added to the size: 11 - 5 = 6, the start of "world".
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::soEnd), 6);
  // Zeroed, so the five bytes read below are followed by a terminator and can be compared as a C
  // string.
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(s.Read(buf, sizeof buf), 0u);  // at the end
  // Reading exactly what is left works; one byte more raises.
  s.SetPosition(6);
  s.ReadBuffer(buf, 5);
  s.SetPosition(6);
  EXPECT_THROW(s.ReadBuffer(buf, 6), EReadError);
  // A write beyond the end fills the gap with zeros.
  s.SetPosition(13);
  s.WriteBuffer("!", 1);
  // Writing one byte at 13 makes the size 14; bytes 11 and 12 are the gap.
  EXPECT_EQ(s.Size(), 14);
  s.SetPosition(11);
  s.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), std::string("\0\0!", 3));
  s.SetSize(5);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);  // clipped to the new end
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

}  // namespace

TEST(Streams, MemoryStream) {
  TMemoryStream m;
  ExerciseStream(m);
  EXPECT_EQ(m.ToString(), "hello");
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);
}

TEST(Streams, FileStream) {
  test::TTempDir dir;
  {
    TFileStream f(dir / "a.bin", fmCreate);
    // The inner block ends the stream's life before the file is read back by name.
    ExerciseStream(f);
  }
  EXPECT_EQ(ReadFile(dir / "a.bin"), "hello");
  // fmCreate empties an existing file.
  { TFileStream f(dir / "a.bin", fmCreate); }
  EXPECT_EQ(ReadFile(dir / "a.bin"), "");
}

TEST(Streams, FileOpenModes) {
  test::TTempDir dir;
  WriteFile(dir / "r.txt", "abc");
  {
    TFileStream f(dir / "r.txt", fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(f.Size(), 3);
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);  // read-only descriptor
  }
  {
    TFileStream f(dir / "r.txt", fmOpenReadWrite | fmShareExclusive);
    f.Seek(0, TSeekOrigin::soEnd);
    f.WriteBuffer("d", 1);
  }
  EXPECT_EQ(ReadFile(dir / "r.txt"), "abcd");
  {
    TFileStream f(dir / "r.txt", fmOpenWrite);
    // fmOpenWrite starts at position 0 and keeps the content, so one byte is overwritten and
    // "abcd" becomes "Xbcd".
    f.WriteBuffer("X", 1);
    // The extra braces give the one-byte buffer a scope inside the macro; the descriptor was
    // opened for writing alone, so the read fails.
    EXPECT_THROW({ char c; f.ReadBuffer(&c, 1); }, EReadError);
  }
  EXPECT_EQ(ReadFile(dir / "r.txt"), "Xbcd");
}

TEST(Streams, FileErrorsNameTheFile) {
  test::TTempDir dir;
  try {
    TFileStream f(dir / "missing.txt", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(dir / "missing.txt"), std::string::npos) << e.Message();
  }
  try {
    TFileStream f(dir / "no/such/folder.txt", fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find("folder.txt"), std::string::npos) << e.Message();
  }
  // Folders and FIFOs are refused at once (a FIFO would block the open).
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(TFileStream(dir / "fifo", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir / "fifo", fmCreate), EFCreateError);
  // "//x" reaches the kernel as "/x".
  WriteFile(dir / "d.txt", "d");
  TFileStream f("/" + (dir / "d.txt"), fmOpenRead);
  EXPECT_EQ(f.Size(), 1);
  // The size at opening stays while Size follows the file.
  EXPECT_EQ(f.SizeAtOpen(), 1);
  {
    // A second stream on the same file makes it longer while f stays open: 1 + 2 = 3 bytes.
    TFileStream w(dir / "d.txt", fmOpenWrite);
    w.Seek(0, TSeekOrigin::soEnd);
    w.WriteBuffer("ef", 2);
  }
  EXPECT_EQ(f.SizeAtOpen(), 1);
  EXPECT_EQ(f.Size(), 3);
  char buf[3];
  f.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "def");
}

TEST(Streams, PositionsBeyondFourGigabytes) {
  test::TTempDir dir;
  // 5,368,709,127, more than 32 bits can hold, so an offset cut down anywhere would land
  // elsewhere. The skipped part is never written.
  const std::int64_t far = (std::int64_t{5} << 30) + 7;  // 5 GiB + 7, sparse
  {
    TFileStream f(dir / "big", fmCreate);
    f.SetPosition(far);
    f.WriteBuffer("tail", 4);
    EXPECT_EQ(f.Size(), far + 4);
  }
  TFileStream f(dir / "big", fmOpenRead);
  EXPECT_EQ(f.Seek(-4, TSeekOrigin::soEnd), far);
  char buf[4];
  f.ReadBuffer(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "tail");
  // The two bytes just before "tail" lie in the skipped part and must read as zeros.
  f.SetPosition(far - 2);
  f.ReadBuffer(buf, 2);
  EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST(Streams, CopyFrom) {
  TMemoryStream src, dst;
  std::string data(3'000'000, 'x');
  // Changes a byte at every 997th place, so a block that was lost, repeated or moved in the copy
  // would show in the comparison.
  for (std::size_t i = 0; i < data.size(); i += 997) data[i] = static_cast<char>(i);
  src.WriteBuffer(data.data(), data.size());
  // Count 0: the whole source from its start, wherever its position is.
  EXPECT_EQ(dst.CopyFrom(src, 0), static_cast<std::int64_t>(data.size()));
  EXPECT_EQ(dst.ToString(), data);
  // A count from the current position; more than is left raises.
  src.SetPosition(10);
  TMemoryStream part;
  // Copies bytes 10 to 14, which shows that a count other than 0 does not rewind the source.
  part.CopyFrom(src, 5);
  EXPECT_EQ(part.ToString(), data.substr(10, 5));
  // Three bytes are left and four are asked for.
  src.SetPosition(static_cast<std::int64_t>(data.size()) - 3);
  EXPECT_THROW(part.CopyFrom(src, 4), EReadError);
}

TEST(Streams, ForeignMemoryIsReadOnly) {
  const char block[] = "payload";
  // The length of 7 leaves out the terminator of the eight-byte array.
  TCustomMemoryStream s(block, 7);
  char buf[8] = {};
  s.ReadBuffer(buf, 7);
  EXPECT_STREQ(buf, "payload");
  s.SetPosition(0);
  // Write reports that nothing was taken, while WriteBuffer turns the same refusal into an
  // exception.
  EXPECT_EQ(s.Write("x", 1), 0u);
  EXPECT_THROW(s.WriteBuffer("x", 1), EWriteError);
  EXPECT_STREQ(block, "payload");
}

TEST(Streams, HandleStreamOverPipeReadsWhatIsThere) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  THandleStream in(fds[0]), out(fds[1]);
  out.WriteBuffer("abc", 3);
  char buf[10];
  EXPECT_EQ(in.Read(buf, sizeof buf), 3u);  // does not wait for 10 bytes
  // With the last write end closed, the next read returns 0 for the end of the data; while it was
  // open, an empty pipe would have made the read wait.
  close(fds[1]);
  EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
  close(fds[0]);
}

TEST(Streams, MemoryStreamFiles) {
  test::TTempDir dir;
  TMemoryStream m;
  m.WriteBuffer("\0\xFF\n", 3);
  m.SaveToFile(dir / "m.bin");
  TMemoryStream n;
  n.LoadFromFile(dir / "m.bin");
  EXPECT_EQ(n.ToString(), std::string("\0\xFF\n", 3));
  // Loading leaves the position at the start, ready for reading, unlike WriteBuffer, which leaves
  // it behind the data.
  EXPECT_EQ(n.Position(), 0);
  EXPECT_THROW(n.LoadFromFile(dir / "none"), EFOpenError);
}
