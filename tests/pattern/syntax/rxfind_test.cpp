// The rxfind tool: output form and exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scandroft::test::TRun;
using scandroft::test::TTempDir;

TRun RunRxFind(const std::string& args) {
  return scandroft::test::RunProgram(std::string(RXFIND_PATH) + ' ' + args + " 2>/dev/null");
}

TEST(RxFind, MatchesGroupsAndExitStatus) {
  TTempDir dir;
  const std::string file = dir.Write("rxfind.txt", "h\xC3\xA9llo world\nfoo bar foo\n");
  TRun r = RunRxFind("'f(o)(x)?o' " + file);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "13 16 14 15 -1 -1\n21 24 22 23 -1 -1\n");
  r = RunRxFind("-i --literal 'O B' " + file);
  EXPECT_EQ(r.Out, "15 18\n");
  EXPECT_EQ(RunRxFind("zzz " + file).Status, 1);
  EXPECT_EQ(RunRxFind("'a(' " + file).Status, 2);
  r = RunRxFind("--replace '[$1]' '(o+)' " + file);
  EXPECT_EQ(r.Out, "h\xC3\xA9ll[o] w[o]rld\nf[oo] bar f[oo]\n");
}

TEST(RxFind, ListsAndFormats) {
  TTempDir dir;
  const std::string file = dir.Write("rxfind2.txt", "hello world\nfoo bar foo\n");
  const std::string list = dir.Write("rxfind2.list", "w(o)\nb(a)r\n");
  EXPECT_EQ(RunRxFind("--list --replace '<$1>' " + list + ' ' + file).Out, "hello <o>rld\nfoo <a> foo\n");
  EXPECT_EQ(RunRxFind("--list " + list + ' ' + file).Out, "6 8 7 8 -1 -1\n16 19 -1 -1 17 18\n");
  // -f: one regex from a file; its line break is not part of it.
  const std::string one = dir.Write("rxfind2.rx", "o|b(a)\r\n");
  EXPECT_EQ(RunRxFind("-f " + one + ' ' + file).Out, "4 5 -1 -1\n7 8 -1 -1\n13 14 -1 -1\n14 15 -1 -1\n16 18 17 18\n21 22 -1 -1\n22 23 -1 -1\n");
  EXPECT_EQ(RunRxFind("-f /nonexistent/rx " + file).Status, 2);
  const std::string wide = dir.Write("rxfind.u16", std::string("\xFF\xFEh\0i\0", 6));
  EXPECT_EQ(RunRxFind("i " + wide).Out, "2 4\n");
}

// --window reads through the stream reader's 262,144-byte window: the same
// matches as the whole file, also those across window edges and after a mark.
TEST(RxFind, WindowReadsLikeTheWholeFile) {
  TTempDir dir;
  std::string text = "\xEF\xBB\xBF";
  for (int line = 0; text.size() < 700000; ++line)
    text += "line " + std::to_string(line) + (line % 97 == 0 ? " Needle h\xC3\xA9 cat 555-1234" : " plain") + '\n';
  for (std::size_t edge : {262144u, 524288u}) text.replace(edge - 3, 6, "needle");
  const std::string file = dir.Write("rxfind-window.txt", text);
  for (const char* args : {"needle", "-i needle", "'cat|dog|needle'", "'\\d{3}-\\d{4}'", "'h\xC3\xA9'",
                           "--replace '<$0>' 'e+'"}) {
    const TRun whole = RunRxFind(std::string(args) + ' ' + file);
    const TRun window = RunRxFind(std::string("--window ") + args + ' ' + file);
    EXPECT_EQ(whole.Status, 0) << args;
    EXPECT_EQ(window.Status, whole.Status) << args;
    EXPECT_TRUE(window.Out == whole.Out) << args;
  }
}

// A search cut short is an error, not "no match"; a file whose size reads
// as 0 (/proc) is read to its end.
TEST(RxFind, TooComplexAndFilesOfUnknownSize) {
  TTempDir dir;
  // The run ends in a character the DFA cannot judge (after a plain 'z' it
  // would rule the run out at once) and that the walk back from "y" passes
  // over (a space would end it there), so the attempts run and give up.
  const std::string file = dir.Write("rxfind-complex.txt", std::string(60, 'x') + "\xC3\xA9y");
  EXPECT_EQ(RunRxFind("'(x+x+)+y' " + file).Status, 2);
  EXPECT_EQ(RunRxFind("'y$' " + file).Status, 0);
  for (const char* args : {"", "--window "}) {
    const TRun r = RunRxFind(std::string(args) + "'^Name:' /proc/self/status");
    EXPECT_EQ(r.Status, 0) << args;
    EXPECT_EQ(r.Out, "0 5\n") << args;
  }
}

// A character above U+FFFF is replaced whole (never as two halves of
// invalid UTF-8), and a double-byte pair that is no character is never
// taken for its trail byte.
TEST(RxFind, WholeCharactersInReplacementsAndDoubleBytePairs) {
  TTempDir dir;
  const std::string emoji = dir.Write("rxfind-pairs.txt", "a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(RunRxFind("--replace '[$0]' . " + emoji).Out, "[a][\xF0\x9F\x98\x80][b]");
  EXPECT_EQ(RunRxFind(". " + emoji).Out, "0 1\n1 5\n5 6\n");
  const std::string big5 = dir.Write("rxfind-950.txt", "x\xC7\x40y@");
  for (const char* args : {"", "--no-byte-scan "}) {
    EXPECT_EQ(RunRxFind(std::string(args) + "--format win950 @ " + big5).Out, "4 5\n") << args;
    EXPECT_EQ(RunRxFind(std::string(args) + "--format win950 'x.y' " + big5).Out, "0 4\n") << args;
  }
}

}  // namespace
