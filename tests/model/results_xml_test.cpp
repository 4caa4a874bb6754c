// The "results" element: exact form, write-read-write identity, what the
// reader links and refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/wide_string_data.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "platform/exceptions.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using modeltest::Written;
using modeltest::XmlError;
using modeltest::XmlInput;

// Called without options it writes the default ones, which is the form ExactForm spells out.
std::string ElementOf(TScandroftResults& results, const TResultsOptions& options = {}) {
  return Written([&](TVXXMLWriter& w) { results.SaveToXML(w, options); });
}

// The set that comes back points at nodes of the selection, so callers declare the selection first
// and it is destroyed last. Options found in the XML go to the caller's object, or to a scratch
// one when the caller has no use for them.
std::unique_ptr<TScandroftResults> Read(const std::string& xml, TScandroftFileSelection& selection,
                                        TResultsOptions* options = nullptr) {
  TResultsOptions scratch;
  XmlInput in(xml);
  return TScandroftResults::CreateFromXML(in.Reader(), options ? *options : scratch, selection);
}

std::unique_ptr<TVXEditorData> Utf8(const std::string& s) {
  return TVXEditorDataBigBuffer::CreateFromString(s, dfUTF8);
}

// The cast gives null when the path leads to a node that is not a file.
TFSFile* FileAt(TScandroftFileSelection& selection, const std::string& path) {
  return dynamic_cast<TFSFile*>(selection.Root()->FindOrCreateChild(path, false, true, false));
}

// A set with every kind of element: steps from 0, section data in two
// formats, match steps with and without data, replacements, empty matches,
// errors, unique texts in files and over all files, target and backup.
std::unique_ptr<TScandroftResults> FullSet(TScandroftFileSelection& selection) {
  auto results = std::make_unique<TScandroftResults>();
  TScandroftAction action;
  action.ActionType = atCollect;
  action.GroupMatches = true;
  results->SetAction(action);
  results->SetMode(emExecute);
  TResultsFile* a = results->AddFile(FileAt(selection, "w/a.txt"));
  // The text is 24 bytes of ASCII with its line end, which is why the section runs from 0 to 24.
  // It holds angle brackets, an ampersand, quotes and a line break, and the label holds a tab, so
  // the writer has to carry each of them through.
  TResultsSection* s0 = a->AddSection(Utf8("alpha <beta> & \"gamma\"\r\n"), 1, 0, 24, 0, u"first\titem");
  s0->AddMatch(-1, u"", 0, 5, 0, 5)->SetTarget(0, u"ALPHA", 0, 5);
  // Bytes 6 to 12 are the word beta with its angle brackets; the test below reads this text back
  // from the section data.
  s0->AddMatch(-1, u"", 6, 12, 6, 12);
  s0->AddMatch(-1, u"", 13, 13, 13, 13);
  TResultsSection* s1 = a->AddSection(nullptr, 2, 30, 40, 1, u"second");
  // The emoji lies above U+FFFF and takes two UTF-16 units, so the text has 5 + 2 + 5 = 12 units,
  // or 24 bytes.
  s1->AddStep(std::make_unique<TVXEditorDataWideString>(u"wide \U0001F600 text"), 0, u"w");
  // A step without data beside one that has it; the second match below belongs to this step.
  s1->AddStep(nullptr, 1, u"");
  s1->AddMatch(0, u"w", 30, 34, 0, 8)->SetSourceReplaced(true);
  s1->AddMatch(1, u"", 35, 36, 0, 0);
  a->SetTargetFile(FileAt(selection, "out/a.txt"));
  a->SetBackupFile(FileAt(selection, "bak/a.txt"));
  results->CountFile(a);
  TResultsFile* b = results->AddFile(FileAt(selection, "w/b.txt"));
  // This file has an error and no matches, and it is not passed to CountFile. The angle brackets
  // in the message have to survive writing and reading.
  b->SetError(etFileRead, "could not read <b>");
  b->SetSkippedBinary(true);
  TResultsFile* c = results->AddFile(FileAt(selection, "w/c.bin"));
  c->SetBinary(true);
  // The same text twice and an empty text once make three matches for this file, though it has no
  // sections.
  c->AddUniqueMatch(u"quick", true);
  c->AddUniqueMatch(u"quick", true);
  c->AddUniqueMatch(u"", true);
  results->CountFile(c);
  // Grouping over all files comes after the files have been filled and counted, since it gathers
  // from what they hold.
  results->GroupUniqueMatches(true, false);
  results->SetTargetFile(FileAt(selection, "out/all.txt"));
  results->SetError(etWarnNoResults, "");
  return results;
}

TEST(ResultsXml, WrittenReadAndWrittenAgainGivesTheSameBytes) {
  TScandroftFileSelection selection;
  auto results = FullSet(selection);
  TResultsOptions options;
  // Two options are moved off their defaults, so the comparison after reading can't succeed with
  // an untouched options object.
  options.Display = rdoMatchContext;
  options.SortMatches = rsmTotalDec;
  const std::string first = ElementOf(*results, options);

  // A second selection without the first one's file nodes, so the links checked below must have
  // been made by the reader.
  TScandroftFileSelection other;
  TResultsOptions readOptions;
  auto again = Read(first, other, &readOptions);
  EXPECT_EQ(readOptions, options);
  // Saved again before any grouping: counts as stored, step 0 included.
  EXPECT_EQ(ElementOf(*again, readOptions), first);
  // Grouping recomputes the same counts from the matches.
  again->GroupUniqueMatches(true, false);
  EXPECT_EQ(ElementOf(*again, readOptions), first);

  TResultsFile* a = again->Files(0);
  // The two sections were added with steps 0 and 1, so the file has a step for each, and step 0
  // must not be mistaken for no step, which is -1.
  ASSERT_EQ(a->SectionStepCount(), 2);
  EXPECT_EQ(a->SectionSteps(0)->SectionCount(), 1) << "step 0 keeps its section";
  EXPECT_EQ(a->Sections(1)->Steps(0)->MatchCount(), 1) << "match step 0 keeps its match";
  EXPECT_EQ(a->Sections(1)->Steps(0)->Data()->Size, 24) << "12 UTF-16 code units";
  EXPECT_EQ(a->Sections(0)->Matches(1)->Text(), u"<beta>");
  EXPECT_EQ(a->SourceFile(), other.Root()->FindOrCreateChild("w/a.txt", true, false, false));
  // The link runs both ways: the set's file knows its node, and the node knows the file.
  EXPECT_EQ(a->SourceFile()->ResultsFile(), a);
  EXPECT_TRUE(a->SourceFile()->HasResults());
  EXPECT_EQ(a->TargetNode()->ResultsRole(), frTarget);
  EXPECT_EQ(again->Files(1)->ErrorMessage(), "could not read <b>");
  EXPECT_EQ(again->TargetFile(), other.Root()->FindOrCreateChild("out/all.txt", true, false, false));
  // The 8 are the five section matches of a.txt and the three unique ones of c.bin; b.txt adds
  // none.
  EXPECT_EQ(other.Root()->ResultMatches(), 8) << "counted into the selection";
}

TEST(ResultsXml, ExactForm) {
  TScandroftFileSelection selection;
  TScandroftResults results;
  TResultsFile* f = results.AddFile(FileAt(selection, "d/x.txt"));
  TResultsSection* s = f->AddSection(Utf8("ab"), 1, 10, 12, -1, u"");
  s->AddMatch(-1, u"", 10, 12, 0, 2);
  // Counting and grouping come before the write because the expected text holds their results: the
  // count attributes, and the match elements directly under the file and under the root.
  results.CountFile(f);
  results.GroupUniqueMatches(true, false);
  // The section data is written as hex bytes, 6162 for "ab". The match has file offsets 10 to 12
  // but section offsets 0 to 2, and its target offsets stay 0 because nothing sets them. A step of
  // -1 is written out and not dropped.
  EXPECT_EQ(ElementOf(results),
            "<results mode=\"preview\" matchedfilecount=\"1\" matchcount=\"1\" "
            "deletedmatchcount=\"0\" deleteduniquematchcount=\"0\">\n"
            "\t<options display=\"none\" group=\"none\" totals=\"none\" sortfiles=\"alpha inc\" "
            "sortmatches=\"none\" replace=\"match\"/>\n"
            "\t<file filefindermatch=\"1\" matchcount=\"1\">\n"
            "\t\t<filename>/d/x.txt</filename>\n"
            "\t\t<section filestart=\"10\" filestop=\"12\" targetstart=\"0\" targetstop=\"0\" "
            "number=\"1\" step=\"-1\">\n"
            "\t\t\t<data format=\"utf8\">6162</data>\n"
            "\t\t\t<match filestart=\"10\" filestop=\"12\" sectionstart=\"0\" sectionstop=\"2\" "
            "targetstart=\"0\" targetstop=\"0\" step=\"-1\">\n"
            "\t\t\t\t<text>ab</text>\n"
            "\t\t\t</match>\n"
            "\t\t</section>\n"
            "\t\t<match matchcount=\"1\" collectstart=\"0\" collectstop=\"0\">ab</match>\n"
            "\t</file>\n"
            "\t<match matchcount=\"1\" filecount=\"1\" collectstart=\"0\" collectstop=\"0\">ab</match>\n"
            "</results>\n");
}

TEST(ResultsXml, AKeptLineIsWrittenAsItsDataWouldBe) {
  // The first pass gives the section its data as an object, the second hands over the line itself;
  // the rest of the two passes is the same, so a difference in the output can come only from that.
  std::string written[2];
  for (int kept = 0; kept < 2; ++kept) {
    TScandroftFileSelection selection;
    TScandroftResults results;
    TResultsFile* f = results.AddFile(FileAt(selection, "d/x.txt"));
    // The accented letter takes two bytes, so the line is 10 bytes long and the bracketed word
    // lies at bytes 6 to 10, which is 16 to 20 in the file, as the section starts at 10.
    const std::string line = "caf\xC3\xA9 <ab>";
    TResultsSection* s = kept ? f->AddLineSection(line, dfUTF8, 1, 10, 21)
                              : f->AddSection(Utf8(line), 1, 10, 21, -1, u"");
    s->AddMatch(-1, u"", 16, 20, 6, 10);
    results.CountFile(f);
    results.GroupUniqueMatches(true, false);
    written[kept] = ElementOf(results);
    // The comparison waits for the second pass, when both texts exist.
    if (kept) {
      EXPECT_EQ(written[0], written[1]);
    }
  }
  EXPECT_NE(written[1].find("<data format=\"utf8\">636166C3A9203C61623E</data>"), std::string::npos) << written[1];
  // After reading, the offsets must still count bytes: taken as characters, 6 to 10 would miss the
  // opening bracket, since the accented letter is one character but two bytes.
  TScandroftFileSelection other;
  auto again = Read(written[1], other);
  EXPECT_EQ(again->Files(0)->Sections(0)->Matches(0)->Text(), u"<ab>");
}

TEST(ResultsXml, AStepBeyondTheStepsAndAPathWithoutNodeAreKeptUnlinked) {
  TScandroftFileSelection selection;
  // Three steps have the indexes 0 to 2. The first section names step 5, which does not exist, and
  // the second names step 2, the last one.
  auto results = Read(
      "<results mode=\"execute\"><file matchcount=\"0\"><filename>relative/x</filename>"
      "<step steplabel=\"a\"/><step steplabel=\"b\" sectioncount=\"9\"></step><step/>"
      "<section filestart=\"0\" filestop=\"1\" step=\"5\"/>"
      "<section filestart=\"2\" filestop=\"3\" step=\"2\"/></file></results>",
      selection);
  TResultsFile* f = results->Files(0);
  EXPECT_EQ(f->FileName(), "relative/x");
  // The path has no leading slash and gets no node, yet its name is kept.
  EXPECT_EQ(f->SourceFile(), nullptr);
  ASSERT_EQ(f->SectionStepCount(), 3);
  EXPECT_EQ(f->SectionSteps(1)->Label(), u"b");
  // The 9 stored in step b is not taken over; the count comes from the sections linked to the
  // step, and neither of the first two has one.
  EXPECT_EQ(f->SectionSteps(0)->SectionCount() + f->SectionSteps(1)->SectionCount(), 0);
  // The section with step 5 is linked nowhere and does not slip into the last step.
  EXPECT_EQ(f->SectionSteps(2)->SectionCount(), 1);
  EXPECT_EQ(results->Mode(), emExecute);
}

TEST(ResultsXml, EmptyElementFormsRead) {
  TScandroftFileSelection selection;
  // The self-closing file and match elements leave the reader no end tag to wait for. A match
  // without content reads as empty text and still keeps its counts.
  auto results = Read("<results><file/><match matchcount=\"2\" filecount=\"1\"/></results>", selection);
  EXPECT_EQ(results->FileCount(), 1);
  ASSERT_EQ(results->UniqueMatchCount(), 1);
  EXPECT_EQ(results->UniqueMatches(0)->Text(), u"");
  EXPECT_EQ(results->UniqueMatches(0)->Count(), 2);
  EXPECT_EQ(Read("<results/>", selection)->FileCount(), 0);
}

TEST(ResultsXml, ReaderErrorsNameTheElementType) {
  // A document and the exact message reading it must give. Messages name the element's type and
  // not its tag, because one tag can stand for several types: match is ResultsMatch in a section,
  // ResultsUniqueFileMatch in a file and ResultsUniqueGlobalMatch under the root. That is why
  // filecount is refused on a match inside a file but read on one directly under the root.
  struct TCase {
    const char* Xml;
    const char* Message;
  } cases[] = {
      {"<results bogus=\"1\"/>",
       "\"bogus\" is not a valid attribute for an element of type \"Results\""},
      {"<results><what/></results>",
       "\"what\" is not a child element for an element of type \"Results\""},
      {"<results mode=\"later\"/>", "\"later\" is not a valid value for type \"ExecutionMode\""},
      {"<results><options display=\"none\"><x/></options></results>",
       "Elements of type \"ResultsOptions\" must be empty"},
      {"<results><options colour=\"red\"/></results>",
       "\"colour\" is not a valid attribute for an element of type \"ResultsOptions\""},
      {"<results><file size=\"1\"/></results>",
       "\"size\" is not a valid attribute for an element of type \"ResultsFile\""},
      {"<results><file><data/></file></results>",
       "\"data\" is not a child element for an element of type \"ResultsFile\""},
      {"<results><file><step>text</step></file></results>",
       "Elements of type \"ResultsSectionStep\" must be empty"},
      {"<results><file><step><x/></step></file></results>",
       "Elements of type \"ResultsSectionStep\" must be empty"},
      {"<results><file><section><step><sectiondata format=\"utf8\"/><sectiondata "
       "format=\"utf8\"/></step></section></file></results>",
       "\"sectiondata\" is not a child element for an element of type \"ResultsMatchStep\""},
      {"<results><file><section><step><data format=\"utf8\"/></step></section></file></results>",
       "\"data\" is not a child element for an element of type \"ResultsMatchStep\""},
      {"<results><file><section bogus=\"\"/></file></results>",
       "\"bogus\" is not a valid attribute for an element of type \"ResultsSection\""},
      {"<results><file><section><match><len/></match></section></file></results>",
       "\"len\" is not a child element for an element of type \"ResultsMatch\""},
      {"<results><file><section><match bogus=\"\"/></section></file></results>",
       "\"bogus\" is not a valid attribute for an element of type \"ResultsMatch\""},
      {"<results><file><match>a<b/></match></file></results>",
       "Elements of type \"ResultsUniqueFileMatch\" must not contain any child elements"},
      {"<results><match>a<b/></match></results>",
       "Elements of type \"ResultsUniqueGlobalMatch\" must not contain any child elements"},
      {"<results><file><match filecount=\"1\"/></file></results>",
       "\"filecount\" is not a valid attribute for an element of type \"ResultsUniqueFileMatch\""},
      {"<results><file></files></results>",
       "Opening tag \"file\" does not correspond with closing tag \"files\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    // A new selection for each case, so nodes made before a read failed can't affect the next one.
    TScandroftFileSelection selection;
    EXPECT_EQ(XmlError([&] { Read(c.Xml, selection); }), c.Message);
  }
}

TEST(ResultsXml, NumbersMustBeDecimal) {
  // The first value has a letter after its digits and the second a hex prefix. The third is plain
  // decimal but too large for a 32-bit count, and must fail instead of wrapping round.
  for (const char* xml : {"<results matchcount=\"12x\"/>",
                          "<results><file><section filestart=\"0x10\"/></file></results>",
                          "<results matchcount=\"99999999999\"/>"}) {
    SCOPED_TRACE(xml);
    TScandroftFileSelection selection;
    EXPECT_THROW(Read(xml, selection), EConvertError);
  }
  TScandroftFileSelection selection;
  // Offsets are wider than counts: 5000000000 is above 4294967295, the largest value 32 bits can
  // hold, and must arrive whole.
  auto big = Read("<results><file><section filestart=\"5000000000\"/></file></results>", selection);
  EXPECT_EQ(big->Files(0)->Sections(0)->FileStart(), 5000000000);
}

}  // namespace
}  // namespace scandroft
