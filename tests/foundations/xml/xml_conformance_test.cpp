// The W3C XML conformance suite run through the reader. The suite is
// fetched at test time (fetch_conformance_suite.sh, run by scandroft.sh);
// without it every test here is skipped, never passed, and under CI
// (SCANDROFT_CI set, as .ci/run does) each one fails.
//
// The reader reads a deliberately small dialect (the one the program
// writes, plus comments, processing instructions, CDATA and a skipped
// document type declaration), so only part of the suite applies:
//  - every file: the reader ends with its own error or succeeds; no crash,
//    hang or other exception (also run under AddressSanitizer);
//  - the well-formed tests inside the dialect must parse;
//  - the not-well-formed tests inside the dialect must raise, except the
//    ones listed below that the dialect accepts on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundations/xml_reader/xml_reader.h"
#include "platform/streams.h"
#include "tests/foundations/xml/xml_test_util.h"
#include "tests/support/file_io.h"

namespace scandroft {
namespace {

struct SuiteTest {
  std::string Id, Type, Entities, Version, Recommendation, Namespace, Edition;
  std::string Path;  // relative to the suite's xmlconf folder
};

std::string SuiteDir() {
  if (const char* dir = std::getenv("SCANDROFT_XML_SUITE")) return dir;
  return SCANDROFT_XML_SUITE_DIR;
}

bool UnderCI() {
  const char* ci = std::getenv("SCANDROFT_CI");
  return ci && *ci && std::string(ci) != "0";
}

// The flattened catalogue, read with the reader itself.
std::vector<SuiteTest> LoadCatalogue(const std::string& dir) {
  std::vector<SuiteTest> tests;
  xmltest::BytesStream stream(test::ReadFile(dir + "/cleaned/xmlconf-flattened.xml"));
  TVXXMLReader r(stream);
  r.ReadHeader();
  std::vector<std::string> bases;
  while (true) {
    if (!r.NextElement()) {
      if (r.Name == "TESTSUITE") break;
      if (r.Name == "TESTCASES") bases.pop_back();
      continue;
    }
    std::map<std::string, std::string> attrs;
    const std::string element = r.Name;
    while (r.NextAttribute()) attrs[(r.Prefix.empty() ? "" : r.Prefix + ":") + r.Name] = r.ValueAsAnsi();
    if (element == "TESTCASES") {
      std::string base = (bases.empty() ? "" : bases.back()) + attrs["xml:base"];
      if (r.HasContent) bases.push_back(base);
    } else if (element == "TEST") {
      SuiteTest t{attrs["ID"], attrs["TYPE"], attrs["ENTITIES"], attrs["VERSION"],
                  attrs["RECOMMENDATION"], attrs["NAMESPACE"], attrs["EDITION"],
                  (bases.empty() ? "" : bases.back()) + attrs["URI"]};
      tests.push_back(t);
      if (r.HasContent) r.SkipElement();
    } else if (element != "TESTSUITE" && r.HasContent) {
      r.SkipElement();
    }
  }
  return tests;
}

// The lists below name suite tests by ID.

// Well-formed documents outside the dialect, which the reader rejects.
// White space before or after "=" (in attributes and in the XML declaration).
const char* const kBlankAroundEquals[] = {
    "ibm-invalid-P56-ibm56i01.xml", "ibm-invalid-P56-ibm56i02.xml",
    "ibm-invalid-P56-ibm56i05.xml", "ibm-invalid-P56-ibm56i06.xml",
    "ibm-invalid-P56-ibm56i07.xml", "ibm-invalid-P56-ibm56i08.xml",
    "ibm-invalid-P56-ibm56i09.xml", "ibm-invalid-P56-ibm56i10.xml",
    "ibm-invalid-P56-ibm56i11.xml", "ibm-invalid-P56-ibm56i12.xml",
    "ibm-invalid-P56-ibm56i13.xml", "ibm-invalid-P56-ibm56i14.xml",
    "ibm-invalid-P56-ibm56i15.xml", "ibm-invalid-P56-ibm56i16.xml",
    "ibm-invalid-P56-ibm56i17.xml", "ibm-invalid-P56-ibm56i18.xml",
    "ibm-invalid-P58-ibm58i01.xml", "ibm-invalid-P58-ibm58i02.xml",
    "ibm-invalid-P59-ibm59i01.xml", "ibm-valid-P25-ibm25v02.xml", "ibm-valid-P25-ibm25v03.xml",
    "ibm-valid-P25-ibm25v04.xml", "ibm-valid-P40-ibm40v01.xml", "ibm-valid-P52-ibm52v01.xml",
    "ibm-valid-P54-ibm54v01.xml", "ibm-valid-P54-ibm54v02.xml", "ibm-valid-P54-ibm54v03.xml",
    "ibm-valid-P56-ibm56v02.xml", "ibm-valid-P56-ibm56v03.xml", "ibm-valid-P56-ibm56v04.xml",
    "ibm-valid-P56-ibm56v05.xml", "ibm-valid-P56-ibm56v06.xml", "ibm-valid-P56-ibm56v07.xml",
    "ibm-valid-P56-ibm56v08.xml", "ibm-valid-P56-ibm56v09.xml", "ibm-valid-P56-ibm56v10.xml",
    "ibm-valid-P59-ibm59v02.xml", "o-p24pass3", "o-p24pass4", "o-p25pass2", "o-p41pass2",
    "valid-sa-005", "valid-sa-030",
};

// References to entities declared in the document type declaration, which is skipped.
const char* const kDeclaredEntities[] = {
    "empty", "ibm-valid-P09-ibm09v01.xml", "ibm-valid-P09-ibm09v02.xml",
    "ibm-valid-P09-ibm09v04.xml", "ibm-valid-P10-ibm10v01.xml", "ibm-valid-P10-ibm10v02.xml",
    "ibm-valid-P10-ibm10v03.xml", "ibm-valid-P10-ibm10v04.xml", "ibm-valid-P10-ibm10v05.xml",
    "ibm-valid-P10-ibm10v06.xml", "ibm-valid-P10-ibm10v07.xml", "ibm-valid-P10-ibm10v08.xml",
    "ibm-valid-P29-ibm29v01.xml", "ibm-valid-P67-ibm67v01.xml", "invalid-sa-140",
    "invalid-sa-141", "o-p43pass1", "o-p68pass1", "rmt-e2e-15a", "rmt-e2e-15e", "rmt-e2e-15f",
    "rmt-e2e-15h", "rmt-e3e-13", "sa02", "v-pe03", "valid-sa-023", "valid-sa-024", "valid-sa-053",
    "valid-sa-066", "valid-sa-068", "valid-sa-085", "valid-sa-086", "valid-sa-087",
    "valid-sa-088", "valid-sa-089", "valid-sa-108", "valid-sa-110", "valid-sa-114",
    "valid-sa-115", "valid-sa-117", "valid-sa-118",
};

// Names of other characters than ASCII letters, digits, "_", "-", "." and one inner ":".
const char* const kNamesBeyondAscii[] = {
    "ibm-invalid-P89-ibm89n06.xml", "ibm-invalid-P89-ibm89n07.xml",
    "ibm-invalid-P89-ibm89n08.xml", "ibm-invalid-P89-ibm89n09.xml",
    "ibm-invalid-P89-ibm89n10.xml", "ibm-invalid-P89-ibm89n11.xml",
    "ibm-invalid-P89-ibm89n12.xml", "ibm-valid-P42-ibm42v01.xml", "o-p04pass1", "o-p05pass1",
    "valid-sa-012", "valid-sa-051", "valid-sa-063", "x-ibm-1-0.5-valid-P04-ibm04av01.xml",
    "x-ibm-1-0.5-valid-P04-ibm04v01.xml", "x-ibm-1-0.5-valid-P05-ibm05v01.xml",
    "x-ibm-1-0.5-valid-P05-ibm05v03.xml", "x-rmt5-014", "x-rmt5-016", "x-rmt5-019",
};

// Text beside child elements, or text after a CDATA section: an element holds text or
// children, and a CDATA section ends the text.
const char* const kMixedContent[] = {
    "element", "ibm-invalid-P39-ibm39i01.xml", "ibm-invalid-P39-ibm39i02.xml",
    "ibm-invalid-P39-ibm39i03.xml", "ibm-invalid-P39-ibm39i04.xml",
    "ibm-invalid-P45-ibm45i01.xml", "ibm-invalid-P60-ibm60i01.xml",
    "ibm-invalid-P60-ibm60i02.xml", "ibm-valid-P39-ibm39v01.xml", "ibm-valid-P43-ibm43v01.xml",
    "ibm-valid-P44-ibm44v01.xml", "ibm-valid-P45-ibm45v01.xml", "ibm-valid-P47-ibm47v01.xml",
    "ibm-valid-P55-ibm55v01.xml", "ibm-valid-P58-ibm58v02.xml", "ibm-valid-P60-ibm60v01.xml",
    "ibm-valid-P60-ibm60v02.xml", "ibm-valid-P60-ibm60v03.xml", "o-p18pass1", "rmt-e2e-15g",
    "rmt-e3e-05a", "rmt-e3e-05b",
};

// Not-well-formed documents the dialect accepts on purpose. Characters are
// not checked for being allowed in XML, and character references keep 16
// bits whatever they name.
const char* const kIllegalCharacters[] = {
    "not-wf-sa-030", "not-wf-sa-031", "not-wf-sa-032", "not-wf-sa-033", "not-wf-sa-166",
    "not-wf-sa-167", "not-wf-sa-168", "not-wf-sa-169", "not-wf-sa-170", "not-wf-sa-171",
    "not-wf-sa-172", "not-wf-sa-173", "not-wf-sa-174", "o-p02fail1",    "o-p02fail2",
    "o-p02fail3",    "o-p02fail4",    "o-p02fail5",    "o-p02fail6",    "o-p02fail7",
    "o-p02fail8",    "o-p02fail9",    "o-p02fail10",   "o-p02fail11",   "o-p02fail12",
    "o-p02fail13",   "o-p02fail14",   "o-p02fail15",   "o-p02fail16",   "o-p02fail17",
    "o-p02fail18",   "o-p02fail19",   "o-p02fail20",   "o-p02fail21",   "o-p02fail22",
    "o-p02fail23",   "o-p02fail24",   "o-p02fail25",   "o-p02fail26",   "o-p02fail27",
    "o-p02fail28",   "o-p02fail29",   "o-p02fail30",   "o-p02fail31",   "o-p66fail5",
    "o-p66fail6",
};

// A comment ends at the first "-->"; "--" inside it is not looked for.
const char* const kCommentDashes[] = {
    "not-wf-sa-006", "not-wf-sa-070", "o-p15fail1", "o-p15fail2", "o-p15fail3",
};

// Processing instructions are skipped whole, whatever their target; the
// XML declaration is only looked for at byte 0 (elsewhere it is a
// processing instruction).
const char* const kProcessingInstructions[] = {
    "not-wf-sa-003", "not-wf-sa-147", "not-wf-sa-148", "not-wf-sa-150", "not-wf-sa-151",
    "not-wf-sa-154", "not-wf-sa-155", "not-wf-sa-156", "not-wf-sa-157", "o-p01fail2",
    "o-p16fail1",    "o-p16fail2",    "o-p16fail3",    "o-p22fail1",    "o-p23fail1",
    "rmt-ns10-042",
};

// The pseudo-attributes of the XML declaration are neither ordered nor
// checked, and an encoding named after a byte order mark wins (or, for the
// Unicode names, leaves the format the bytes showed).
const char* const kDeclarationDetails[] = {
    "not-wf-sa-095", "not-wf-sa-096", "not-wf-sa-098", "not-wf-sa-099", "not-wf-sa-100",
    "not-wf-sa-102", "not-wf-sa-152", "o-p23fail2",    "o-p23fail3",    "o-p23fail4",
    "o-p26fail1",    "o-p26fail2",    "o-p32fail3",    "o-p32fail5",    "rmt-e2e-61",
    "hst-lhs-007",   "hst-lhs-008",
};

// "<" in attribute values and "]]>" in text are taken as they are.
const char* const kLiteralMarkup[] = {
    "not-wf-sa-014", "o-p10fail1", "not-wf-sa-025", "not-wf-sa-026", "not-wf-sa-029", "o-p14fail3",
};

// Structure is the caller's: what follows the root element, and duplicate
// or unseparated attributes.
const char* const kCallersStructure[] = {
    "not-wf-sa-036", "not-wf-sa-037", "not-wf-sa-040", "not-wf-sa-041", "not-wf-sa-042",
    "not-wf-sa-043", "not-wf-sa-044", "not-wf-sa-048", "o-p01fail1",    "o-p01fail3",
    "not-wf-sa-038", "o-p40fail1",    "o-p44fail4",    "o-p44fail5",    "rmt-ns10-035",
    "rmt-ns10-036",
};

// Namespace prefixes are split off, never bound or checked.
const char* const kNamespaces[] = {
    "rmt-ns10-023", "rmt-ns10-025", "rmt-ns10-026", "rmt-ns10-029",
    "rmt-ns10-030", "rmt-ns10-031", "rmt-ns10-032", "rmt-ns10-033",
};

template <std::size_t N>
void AddAll(std::set<std::string>& to, const char* const (&ids)[N]) {
  for (const char* id : ids) to.insert(id);
}

enum class Outcome { Parsed, ReaderError, OtherError };

Outcome ReadSuiteFile(const std::string& bytes, std::string& message) {
  try {
    xmltest::BytesStream stream(bytes);
    TVXXMLReader r(stream);
    if (bytes.size() >= 5 && bytes.compare(0, 5, "<?xml") == 0)
      r.ReadHeader();
    else
      r.TryReadHeader();
    xmltest::WalkDocument(r);
    return Outcome::Parsed;
  } catch (const EVXXMLReader& e) {
    message = e.what();
    return Outcome::ReaderError;
  } catch (const std::exception& e) {
    message = e.what();
    return Outcome::OtherError;
  }
}

class XmlConformance : public testing::Test {
 protected:
  void SetUp() override {
    FDir = SuiteDir();
    if (!std::ifstream(FDir + "/cleaned/xmlconf-flattened.xml")) {
      const std::string missing = "the XML conformance suite is not fetched (" + FDir +
                                  "); run tests/foundations/xml/fetch_conformance_suite.sh";
      if (UnderCI()) FAIL() << missing;
      GTEST_SKIP() << missing;
    }
    FTests = LoadCatalogue(FDir);
  }
  std::string Bytes(const SuiteTest& t) { return test::ReadFile(FDir + "/xmlconf/" + t.Path); }

  // XML 1.0 tests whose entities are none (no DTD-declared entity is
  // needed to read them).
  static bool InScope(const SuiteTest& t) {
    return (t.Entities.empty() || t.Entities == "none") && t.Version != "1.1" &&
           t.Recommendation != "XML1.1" && t.Recommendation != "NS1.1";
  }

  std::string FDir;
  std::vector<SuiteTest> FTests;
};

TEST_F(XmlConformance, CatalogueIsComplete) {
  // 2,586 TEST elements, one of them inside a comment.
  EXPECT_EQ(FTests.size(), 2585u);
  for (const SuiteTest& t : FTests) ASSERT_TRUE(std::ifstream(FDir + "/xmlconf/" + t.Path)) << t.Path;
}

// Every file of the suite: the reader's own error or success, nothing else.
TEST_F(XmlConformance, EveryFileEndsCleanly) {
  for (const SuiteTest& t : FTests) {
    std::string message;
    EXPECT_NE(ReadSuiteFile(Bytes(t), message), Outcome::OtherError) << t.Id << ": " << message;
  }
}

// The well-formed documents of the dialect parse; those outside it fail as
// listed, and each listed one does fail (so the lists stay true).
TEST_F(XmlConformance, WellFormedDocumentsOfTheDialectParse) {
  std::set<std::string> outside;
  AddAll(outside, kBlankAroundEquals);
  AddAll(outside, kDeclaredEntities);
  AddAll(outside, kNamesBeyondAscii);
  AddAll(outside, kMixedContent);
  int parsed = 0;
  for (const SuiteTest& t : FTests) {
    if (!InScope(t) || (t.Type != "valid" && t.Type != "invalid")) continue;
    std::string message;
    Outcome o = ReadSuiteFile(Bytes(t), message);
    if (outside.count(t.Id)) {
      EXPECT_EQ(o, Outcome::ReaderError) << t.Id << " is listed as outside the dialect";
    } else {
      EXPECT_EQ(o, Outcome::Parsed) << t.Id << " (" << t.Path << "): " << message;
      ++parsed;
    }
  }
  EXPECT_GT(parsed, 0);
}

// The not-well-formed documents without a document type declaration (whose
// own errors the dialect skips) raise, except those it accepts on purpose.
TEST_F(XmlConformance, NotWellFormedDocumentsRaise) {
  std::set<std::string> accepted;
  AddAll(accepted, kIllegalCharacters);
  AddAll(accepted, kCommentDashes);
  AddAll(accepted, kProcessingInstructions);
  AddAll(accepted, kDeclarationDetails);
  AddAll(accepted, kLiteralMarkup);
  AddAll(accepted, kCallersStructure);
  AddAll(accepted, kNamespaces);
  int rejected = 0;
  for (const SuiteTest& t : FTests) {
    if (!InScope(t) || t.Type != "not-wf") continue;
    const std::string bytes = Bytes(t);
    if (bytes.find("<!DOCTYPE") != std::string::npos ||
        bytes.find(std::string("<\0!\0D\0O\0C", 9)) != std::string::npos)
      continue;
    std::string message;
    Outcome o = ReadSuiteFile(bytes, message);
    if (accepted.count(t.Id)) {
      EXPECT_EQ(o, Outcome::Parsed) << t.Id << " is listed as accepted";
    } else {
      EXPECT_EQ(o, Outcome::ReaderError) << t.Id << " (" << t.Path << ")";
      ++rejected;
    }
  }
  EXPECT_GT(rejected, 0);
}

}  // namespace
}  // namespace scandroft
