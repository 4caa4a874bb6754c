#include "engine/run/data_format_cache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/prefs.h"

namespace scandroft {
namespace {

bool SameChoice(const TDataFormatChoice& a, const TDataFormatChoice& b) {
  return a.DataFormat == b.DataFormat && a.DetectXML == b.DetectXML && a.DetectBinary == b.DetectBinary &&
         a.DetectUnicode == b.DetectUnicode;
}

void AddDefinition(TScandroftPrefs& prefs, const std::string& mask, TVXDataFormat format) {
  auto definition = std::make_unique<TScandroftDataFormatPrefs>();
  definition->FileMask = mask;
  definition->DataFormat = format;
  definition->DetectXML = format == dfUTF8;
  prefs.DataFormats.push_back(std::move(definition));
}

// Names that share an extension but not a choice under wider masks, case
// variants, names without a dot or with several, and member-like names.
const std::vector<std::string> kNames = {
    "a.txt",  "b.TXT",   "c.TxT",     "txt",       ".txt",      "a.txt.bak", "a.xml",  "README",
    "x.htm",  "x.html",  "x.tar.gz",  "x.gz",      "a.",        "a..c",      "x.c",    "x.C",
    "b.png",  "image.PNG", "a.b:c.d", "a.zip::b.xml", "notes.txt::x", "\xC3\xA9t\xC3\xA9.txt",
    "\xC3\xA9.T\xC3\x89", "\xC3\xA9.t\xC3\xA9", "a.[x]",   "\xFF\xFE.txt", "a.t\xFFxt"};

TEST(DataFormatCacheTest, GivesWhatTheDefinitionsGiveForEveryName) {
  struct TCase {
    std::string Label;
    std::vector<std::string> ExtraMasks;  // each a definition of its own
    bool ByExtension;
  };
  const std::vector<TCase> cases = {
      {"built-in definitions", {}, true},
      {"extension masks with blanks and empty items", {" *.gz ; ;*.tE\xC3\x89:\n*.bak"}, true},
      {"a blank mask", {"   "}, true},
      {"a wildcard inside the extension", {"*.t?t"}, false},
      {"a mask on the whole name", {"README"}, false},
      {"a mask with two dots", {"*.tar.gz"}, false},
      {"a path mask", {"docs/*.txt"}, false},
      {"a quoted mask", {"\"*.a;b\""}, false},
      {"a set", {"*.[ch]"}, false},
      {"every file", {"*"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TScandroftPrefs prefs;
    // Put in front, so they decide before the built-in ones.
    for (const std::string& mask : c.ExtraMasks) {
      AddDefinition(prefs, mask, dfUTF8);
      std::rotate(prefs.DataFormats.begin(), prefs.DataFormats.end() - 1, prefs.DataFormats.end());
    }
    TDataFormatCache cache(prefs);
    EXPECT_EQ(cache.ByExtension(), c.ByExtension);
    // Twice: the second round answers from the cache.
    for (int round = 0; round < 2; ++round)
      for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SameChoice(cache.Get(name), prefs.GetDataFormat(name)));
      }
  }
}

TEST(DataFormatCacheTest, ExtensionsDifferingInCaseFollowTheDefinitions) {
  TScandroftPrefs prefs;
  TDataFormatCache cache(prefs);
  ASSERT_TRUE(cache.ByExtension());
  // The built-in "Binary files" definition reads .png as bytes, whatever
  // the case; a file without a definition gets the defaults.
  EXPECT_EQ(cache.Get("a.png").DataFormat, dfBytes);
  EXPECT_EQ(cache.Get("B.PNG").DataFormat, dfBytes);
  EXPECT_EQ(cache.Get("c.go").DataFormat, prefs.GetDefaultDataFormat());
  EXPECT_EQ(cache.Get("x.XML").DataFormat, dfUTF8);
}

}  // namespace
}  // namespace scandroft
