// The rxfind tool: output form and exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scandroft::test::TRun;
using scandroft::test::TTempDir;

TRun RunRxFind(const std::string& Args) {
  return scandroft::test::RunProgram(std::string(RXFIND_PATH) + ' ' + Args + " 2>/dev/null");
}

TEST(RxFind, MatchesGroupsAndExitStatus) {
  TTempDir dir;
  const std::string File = dir.Write("rxfind.txt", "h\xC3\xA9llo world\nfoo bar foo\n");
  TRun R = RunRxFind("'f(o)(x)?o' " + File);
  EXPECT_EQ(R.Status, 0);
  EXPECT_EQ(R.Out, "13 16 14 15 -1 -1\n21 24 22 23 -1 -1\n");
  R = RunRxFind("-i --literal 'O B' " + File);
  EXPECT_EQ(R.Out, "15 18\n");
  EXPECT_EQ(RunRxFind("zzz " + File).Status, 1);
  EXPECT_EQ(RunRxFind("'a(' " + File).Status, 2);
  R = RunRxFind("--replace '[$1]' '(o+)' " + File);
  EXPECT_EQ(R.Out, "h\xC3\xA9ll[o] w[o]rld\nf[oo] bar f[oo]\n");
}

TEST(RxFind, ListsAndFormats) {
  TTempDir dir;
  const std::string File = dir.Write("rxfind2.txt", "hello world\nfoo bar foo\n");
  const std::string List = dir.Write("rxfind2.list", "w(o)\nb(a)r\n");
  EXPECT_EQ(RunRxFind("--list --replace '<$1>' " + List + ' ' + File).Out, "hello <o>rld\nfoo <a> foo\n");
  EXPECT_EQ(RunRxFind("--list " + List + ' ' + File).Out, "6 8 7 8 -1 -1\n16 19 -1 -1 17 18\n");
  const std::string Wide = dir.Write("rxfind.u16", std::string("\xFF\xFEh\0i\0", 6));
  EXPECT_EQ(RunRxFind("i " + Wide).Out, "2 4\n");
}

// --window reads through the stream reader's 262,144-byte window: the same
// matches as the whole file, also those across window edges and after a mark.
TEST(RxFind, WindowReadsLikeTheWholeFile) {
  TTempDir dir;
  std::string Text = "\xEF\xBB\xBF";
  for (int Line = 0; Text.size() < 700000; ++Line)
    Text += "line " + std::to_string(Line) + (Line % 97 == 0 ? " Needle h\xC3\xA9 cat 555-1234" : " plain") + '\n';
  for (std::size_t Edge : {262144u, 524288u}) Text.replace(Edge - 3, 6, "needle");
  const std::string File = dir.Write("rxfind-window.txt", Text);
  for (const char* Args : {"needle", "-i needle", "'cat|dog|needle'", "'\\d{3}-\\d{4}'", "'h\xC3\xA9'",
                           "--replace '<$0>' 'e+'"}) {
    const TRun Whole = RunRxFind(std::string(Args) + ' ' + File);
    const TRun Window = RunRxFind(std::string("--window ") + Args + ' ' + File);
    EXPECT_EQ(Whole.Status, 0) << Args;
    EXPECT_EQ(Window.Status, Whole.Status) << Args;
    EXPECT_TRUE(Window.Out == Whole.Out) << Args;
  }
}

}  // namespace
