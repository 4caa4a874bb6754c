/*
 * Checks how a path is split into folders, file name and extensions, and how placeholders in a
 * text are replaced by these parts. SetPath comes first and gives the extracter its path;
 * ExpandPlaceholders and the accessors then answer from it. The table rows run through one shared
 * test body, grouped by the rule they show. Brackets around a placeholder make an empty result
 * visible.
 */
#include <gtest/gtest.h>

#include "pattern/syntax/path_extracter.h"

using namespace scandroft;

namespace {

struct ExpandCase {
  const char* Path;
  const char* Text;
  const char* Expected;
};

// Names the failing row by its path and text; without it GoogleTest would fall back on a raw dump
// of the struct.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.Path << " | " << c.Text; }

class ExpandTest : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, Expands) {
  const ExpandCase& c = GetParam();
  TPathExtracter x;
  x.SetPath(c.Path);
  EXPECT_EQ(x.ExpandPlaceholders(c.Text), c.Expected) << c.Path << " with " << c.Text;
}

constexpr const char* kFile = "/one/two/three/file.name.txt";

// The two dots in the name tell the forms apart: FILENAMENOEXT and FILEEXT split at the last dot,
// FILENAMENODOT and FILELONGEXT at the first. PATH keeps the leading slash and FOLDER drops it.
// Lower case names work too.
INSTANTIATE_TEST_SUITE_P(Names, ExpandTest, testing::Values(
    ExpandCase{kFile, "%FILE%", "/one/two/three/file.name.txt"},
    ExpandCase{kFile, "%PATH%", "/one/two/three"},
    ExpandCase{kFile, "%FOLDER%", "one/two/three"},
    ExpandCase{kFile, "[%DRIVE%]", "[]"},
    ExpandCase{kFile, "%FILENAME%", "file.name.txt"},
    ExpandCase{kFile, "%filenamenoext%", "file.name"},
    ExpandCase{kFile, "%FILENAMENODOT%", "file"},
    ExpandCase{kFile, "%FILEEXT%", "txt"},
    ExpandCase{kFile, "%FILELONGEXT%", "name.txt"}));

// FOLDER with a number picks one folder and PATH a run of them; "<" counts from the right. A
// negative number drops folders instead: PATH-1 leaves "two/three" and PATH<-1 leaves "one/two".
// PATH5 is cut to the three folders present, while PATH0 and PATH-3 leave nothing. A number too
// large to read makes the text no placeholder, so it stays as written.
INSTANTIATE_TEST_SUITE_P(NumberedForms, ExpandTest, testing::Values(
    ExpandCase{kFile, "%FOLDER1%", "one"},
    ExpandCase{kFile, "%FOLDER3%", "three"},
    ExpandCase{kFile, "[%FOLDER4%]", "[]"},
    ExpandCase{kFile, "%FOLDER<1%", "three"},
    ExpandCase{kFile, "%FOLDER<3%", "one"},
    ExpandCase{kFile, "%PATH2%", "one/two"},
    ExpandCase{kFile, "%PATH5%", "one/two/three"},
    ExpandCase{kFile, "%PATH-1%", "two/three"},
    ExpandCase{kFile, "%PATH<2%", "two/three"},
    ExpandCase{kFile, "%PATH<-1%", "one/two"},
    ExpandCase{kFile, "[%PATH0%]", "[]"},
    ExpandCase{kFile, "[%PATH-3%]", "[]"},
    ExpandCase{kFile, "%FOLDER+2%", "two"},
    ExpandCase{kFile, "%FOLDER99999999999%", "%FOLDER99999999999%"}));

// A separator is written only where it has something to join, so an empty FOLDER9 between two
// parts leaves one slash, not two. The separator used in the body also replaces those inside PATH,
// as the backslash row shows. The percent sign that ends a failed candidate may open the next one:
// in "%XYZW%FILEEXT%" the second sign starts FILEEXT.
INSTANTIATE_TEST_SUITE_P(Bodies, ExpandTest, testing::Values(
    ExpandCase{kFile, "%FOLDER1\\FOLDER2%", "one\\two"},
    ExpandCase{kFile, "%FOLDER1/FOLDER2%", "one/two"},
    ExpandCase{kFile, "%PATH\\FILENAME%", "\\one\\two\\three\\file.name.txt"},
    ExpandCase{kFile, "%FOLDER1/FOLDER9/FILENAME%", "one/file.name.txt"},
    ExpandCase{kFile, "%FOLDER9/FILENAME%", "file.name.txt"},
    ExpandCase{kFile, "%FOLDER1/FOLDER9%", "one"},
    ExpandCase{kFile, "%/FOLDER1%", "/one"},
    ExpandCase{kFile, "[%/FOLDER9%]", "[]"},
    ExpandCase{kFile, "%FOLDER1/%", "one/"},
    ExpandCase{kFile, "[%FOLDER9/%]", "[]"},
    ExpandCase{kFile, "/backup/%FOLDER<1%/%FILENAMENOEXT%.%FILEEXT%", "/backup/three/file.name.txt"},
    ExpandCase{kFile, "%PATH%/%FILENAMENODOT%.bak", "/one/two/three/file.bak"},
    // Too short or not a name: left as written, and the search goes on.
    ExpandCase{kFile, "%ABC%", "%ABC%"},
    ExpandCase{kFile, "%XYZW%", "%XYZW%"},
    ExpandCase{kFile, "a%XYZW%FILEEXT%", "a%XYZWtxt"},
    ExpandCase{kFile, "%XYZW/FILEEXT%", "%XYZW/txt%"},
    ExpandCase{kFile, "100% %FILEEXT%", "100% txt"},
    ExpandCase{kFile, "no placeholder", "no placeholder"}));

// Repeated slashes count as one, and a trailing slash means that the file name is empty. The dot
// at the start of a name begins no extension, so ".config.json" splits into ".config" and "json".
INSTANTIATE_TEST_SUITE_P(LinuxPaths, ExpandTest, testing::Values(
    // A file in the root: PATH and FOLDER are empty, so "%PATH%/x" stays in the root.
    ExpandCase{"/file.txt", "%PATH%/x", "/x"},
    ExpandCase{"file.txt", "[%PATH%|%FOLDER%|%DRIVE%|%FILENAME%]", "[|||file.txt]"},
    ExpandCase{"rel/dir/f", "%PATH%|%FOLDER%", "rel/dir|rel/dir"},
    // Names without a dot, and dot-files, have no extension.
    ExpandCase{"/a/Makefile", "%FILENAMENOEXT%|%FILENAMENODOT%|[%FILEEXT%%FILELONGEXT%]", "Makefile|Makefile|[]"},
    ExpandCase{"/a/.bashrc", "%FILENAMENOEXT%|%FILENAMENODOT%|[%FILEEXT%%FILELONGEXT%]", ".bashrc|.bashrc|[]"},
    ExpandCase{"/a/.config.json", "%FILENAMENOEXT%|%FILEEXT%", ".config|json"},
    ExpandCase{"/a//b///c.txt", "%PATH%|%FOLDER2%", "/a/b|b"},
    ExpandCase{"/a/dir/", "%PATH%|[%FILENAME%]", "/a/dir|[]"}));

// An archive counts as a folder, so FOLDER2 of the first row is "a.zip", while PATH keeps the "::"
// behind it. Parts named ".." are dropped: "../../etc/passwd" leaves "etc" as the last folder and
// "a.zip" before it. As a file name, ".." becomes empty.
INSTANTIATE_TEST_SUITE_P(Archives, ExpandTest, testing::Values(
    ExpandCase{"/x/a.zip::dir/f.txt", "%PATH%|%FOLDER<1%|%FOLDER2%|%FILENAME%", "/x/a.zip::dir|dir|a.zip|f.txt"},
    ExpandCase{"/x/a.zip::b.zip::c.txt", "%FOLDER<1%|%FILENAME%", "b.zip|c.txt"},
    // Member names come from the archive: they cannot climb out of a folder.
    ExpandCase{"/x/a.zip::../../etc/passwd", "/t/%FOLDER<2%/%FOLDER<1%/%FILENAME%", "/t/a.zip/etc/passwd"},
    ExpandCase{"/x/a.zip::/abs/f", "%PATH%|%FOLDER<1%", "/x/a.zip::abs|abs"},
    ExpandCase{"/x/a.zip::d/..", "%PATH%|[%FILENAME%]", "/x/a.zip::d|[]"}));

TEST(PathExtracter, ManyLevelsLeaveTheRestAsFileName) {
  std::string path;
  // With 101 levels the last would be the file name and 100 would be folders. The extracter holds
  // 99, so "d100" joins the file name, slash included.
  for (int i = 1; i <= 101; ++i) path += "/d" + std::to_string(i);
  TPathExtracter x;
  x.SetPath(path);
  EXPECT_EQ(x.FolderCount(), 99);
  EXPECT_EQ(x.Folders(99), "d99");
  EXPECT_EQ(x.FileName(), "d100/d101");
}

TEST(PathExtracter, SetPathReparsesOnlyOnChange) {
  TPathExtracter x;
  x.SetPath("/a/b.txt");
  EXPECT_EQ(x.FileName(), "b.txt");
  // Parts taken from the first path must not linger once another path is set.
  x.SetPath("/a/c.md");
  EXPECT_EQ(x.FileName(), "c.md");
  EXPECT_EQ(x.FileExt(), "md");
}

TEST(PathExtracter, IsPathPlaceholder) {
  // No path is set, so the answer can depend on the text alone.
  const TPathExtracter x;
  // The last text is accepted although plain text stands between its two placeholders.
  for (const char* yes : {"%FILE%", "%PATH2%", "%path<-3%", "%FOLDER1/FILENAME%", "%/FOLDER%", "%FILE%x%FILEEXT%"})
    EXPECT_TRUE(x.IsPathPlaceholder(yes)) << yes;
  // Being close is not enough: an empty part between two slashes, an unknown ending after PATH, or
  // an unknown name before a good one makes the answer false.
  for (const char* no : {"%PATHX%", "%FOLDERX%", "%ab%", "%FILE", "FILE%", "%FOLD%", "%FILE//PATH%", "%XYZW%%FILE%", "%%%%%%"})
    EXPECT_FALSE(x.IsPathPlaceholder(no)) << no;
}

}  // namespace
