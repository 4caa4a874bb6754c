/*
 * Checks that results options survive the trip through an ini section, that an error element
 * yields its kind and text, and that an overall exception keeps its kind. The option tests fill or
 * save an ini held in memory and compare whole records, so a change to the wrong field fails as
 * well. The error element tests run tables of literal XML through a reader and compare either both
 * outputs or the exact text of the error raised.
 */
#include <gtest/gtest.h>

#include "model/types/error_element.h"
#include "model/types/exceptions.h"
#include "model/types/results_options.h"
#include "platform/settings.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using modeltest::XmlError;
using modeltest::XmlInput;

TEST(ResultsOptions, EmptySectionLeavesTheRecordAsItWas) {
  TMemIniFile ini("");
  // The key exists but its value is empty, which must keep rgoFileMatch rather than raise an error
  // for a bad value.
  ini.WriteString("ResultsOptions", "Group", "");
  TResultsOptions options{rdoMatchContext, rgoFileMatch, rtoAfterGroup,
                          rsfOldNew,       rsmTotalDec,  rroSeparate};
  const TResultsOptions before = options;
  LoadResultsOptions(ini, "ResultsOptions", options);
  EXPECT_EQ(options, before);
}

TEST(ResultsOptions, SavedKeysReadBackInOrder) {
  TMemIniFile ini("");
  const TResultsOptions saved{rdoMatchContextNumber, rgoFileMatchVoid, rtoBeforeGroup,
                              rsfNewOld,             rsmAlphaDec,      rroInline};
  SaveResultsOptions(ini, "ResultsOptions", saved);
  // Comparing the text pins key order and spelling; a name changed in both save and load would
  // still pass the round trip below.
  EXPECT_EQ(ini.ToText(),
            "[ResultsOptions]\nDisplay=match context number\nGroup=file match void\n"
            "Totals=before group\nSortFiles=new old\nSortMatches=alpha dec\nReplace=inline\n");
  TResultsOptions loaded;
  LoadResultsOptions(ini, "ResultsOptions", loaded);
  EXPECT_EQ(loaded, saved);
}

TEST(ResultsOptions, OneKeyChangesOnlyItsField) {
  TMemIniFile ini("");
  ini.WriteString("R", "Totals", "after");
  TResultsOptions options;
  LoadResultsOptions(ini, "R", options);
  TResultsOptions expected;
  expected.Totals = rtoAfter;
  EXPECT_EQ(options, expected);
}

TEST(ResultsOptions, BadSettingsValueIsAnXmlReaderError) {
  TMemIniFile ini("");
  ini.WriteString("R", "SortMatches", "Alpha inc");
  TResultsOptions options;
  // The message names the value and its type, but neither the section nor the key.
  EXPECT_EQ(XmlError([&] { LoadResultsOptions(ini, "R", options); }),
            "\"Alpha inc\" is not a valid value for type \"ResultsSortMatchesOption\"");
}

TEST(ErrorElement, ReadsKindAndMessage) {
  struct {
    const char* Xml;
    TErrorType Kind;
    const char* Message;
  } cases[] = {
      {"<error type=\"fileopen\">Cannot open &quot;a&quot;\r\nnow</error>", etFileOpen,
       "Cannot open \"a\"\r\nnow"},
      {"<error type=\"zip\"/>", etZip, ""},
      {"<error type=\"\"></error>", etNone, ""},
      {"<error type=\"convertpassword\">\xF0\x9F\x98\x80</error>", etConvertPassword,
       "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    XmlInput in(c.Xml);
    // No row expects etException or "old", so an output left untouched fails; the zip row thus
    // proves that an empty element clears the message.
    TErrorType kind = etException;
    AnsiString message = "old";
    ReadErrorElement(in.Reader(), kind, message);
    EXPECT_EQ(kind, c.Kind) << c.Xml;
    EXPECT_EQ(message, c.Message) << c.Xml;
  }
}

TEST(ErrorElement, RejectsEveryOtherShape) {
  // A misnamed attribute is reported as the missing type, not as an unknown attribute; "extra" is
  // named only because type is present. Kinds are case sensitive: "Zip" fails where "zip" is read.
  struct {
    const char* Xml;
    const char* Message;
  } cases[] = {
      {"<error>x</error>", "Missing required attribute type for an element of type \"Error\""},
      {"<error kind=\"zip\">x</error>",
       "Missing required attribute type for an element of type \"Error\""},
      {"<error type=\"zip\" extra=\"1\">x</error>",
       "\"extra\" is not a valid attribute for an element of type \"Error\""},
      {"<error type=\"Zip\">x</error>", "\"Zip\" is not a valid value for type \"ErrorType\""},
      {"<error type=\"zip\">x<b/></error>",
       "Elements of type \"Error\" must not contain any child elements"},
      {"<error type=\"zip\">x</errors>",
       "Opening tag \"error\" does not correspond with closing tag \"errors\""},
  };
  for (const auto& c : cases) {
    XmlInput in(c.Xml);
    TErrorType kind;
    AnsiString message;
    EXPECT_EQ(XmlError([&] { ReadErrorElement(in.Reader(), kind, message); }), c.Message) << c.Xml;
  }
}

TEST(OverallException, CarriesItsKind) {
  try {
    throw EScandroftOverallException("Disk full", etTargetFail);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Disk full");
    // Checked by pointer first, because the reference cast below would throw std::bad_cast on a
    // mismatch.
    ASSERT_NE(dynamic_cast<const EScandroftOverallException*>(&e), nullptr);
    EXPECT_EQ(dynamic_cast<const EScandroftOverallException&>(e).ErrorType, etTargetFail);
  }
}

}  // namespace
}  // namespace scandroft
