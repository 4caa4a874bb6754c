/*
 * Tests a library of saved actions: reading it from XML, the errors for malformed input, the
 * ownership and Modified rules of its list, and the date each entry carries. LibraryFrom runs a
 * string through the reader, directly for good files and inside XmlError for bad ones. The local
 * time offset and the clock are overridden globally, so the tests that fix them also put them
 * back.
 */
#include <gtest/gtest.h>

#include "model/library/library.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using modeltest::XmlError;
using modeltest::XmlInput;

// A fixed clock for the dates that Assign and Clone stamp.
class FixedClock {
 public:
  // The hook is one global slot: two of these must not be nested, since the inner destructor
  // clears the outer clock too.
  explicit FixedClock(TDateTime now) { SetClockHook([now] { return now; }); }
  ~FixedClock() { SetClockHook(nullptr); }
};

std::unique_ptr<TScandroftLibrary> LibraryFrom(const std::string& xml) {
  XmlInput in(xml);
  std::unique_ptr<TScandroftLibrary> library = TScandroftLibrary::CreateFromXML(in.Reader());
  // The reader must end on the root element, whether that was an empty element or a pair of tags.
  EXPECT_EQ(in.Reader().Name, "libraryfile");
  return library;
}

TEST(Library, ReadsItemsWithTheirDates) {
  // With an offset of 0 the +00:00 stamps read as the same clock time; otherwise the expected
  // dates would depend on the machine's time zone.
  TVXXMLReader::SetLocalOffsetForTesting(0);
  std::unique_ptr<TScandroftLibrary> library = LibraryFrom(
      "<libraryfile>\n"
      "\t<item added=\"2017-03-15T14:35:00+00:00\">\n"
      "\t\t<action actiontype=\"replace\" searchtype=\"literal\" concurrent=\"1\">\n"
      "\t\t\t<searchtext>a</searchtext>\n"
      "\t\t\t<replacetext>b</replacetext>\n"
      "\t\t\t<comments>swap</comments>\n"
      "\t\t</action>\n"
      "\t</item>\n"
      "\t<item added=\"2020-01-01T00:00:00+00:00\"><action/></item>\n"
      "</libraryfile>");
  // Dropped before the first ASSERT, which on failure returns from the test and would leave the
  // override in force for the next one.
  TVXXMLReader::SetLocalOffsetForTesting(std::nullopt);
  ASSERT_EQ(library->Count(), 2);
  // Loading must not mark the library as changed, though Add does.
  EXPECT_FALSE(library->Modified);
  EXPECT_EQ(library->Items(0).ActionType, atReplace);
  EXPECT_EQ(library->Items(0).Comments, u"swap");
  EXPECT_DOUBLE_EQ(library->Items(0).DateAdded, EncodeDateTime(2017, 3, 15, 14, 35, 0, 0));
  // Compared as the base type, which leaves the date out.
  EXPECT_EQ(static_cast<const TScandroftAction&>(library->Items(1)), TScandroftAction());
  EXPECT_DOUBLE_EQ(library->Items(1).DateAdded, EncodeDate(2020, 1, 1));
  EXPECT_EQ(LibraryFrom("<libraryfile/>")->Count(), 0);
  EXPECT_EQ(LibraryFrom("<libraryfile></libraryfile>")->Count(), 0);
}

TEST(Library, ReaderErrors) {
  const std::string action = "<action actiontype=\"search\"><searchtext>x</searchtext></action>";
  // There is no zone offset here, yet the rows using this fail for other reasons, so such a date
  // is accepted.
  const std::string added = "added=\"2017-03-15T14:35:00\"";
  // Messages are compared whole. A second action is reported like an unknown child, a lone blank
  // in the root tag already counts as an attribute, and closing tags are checked on all three
  // levels.
  const struct {
    std::string Xml;
    const char* Message;
  } cases[] = {
      {"<libraryfile version=\"1\"/>", "Elements of type \"libraryfile\" must not have any attributes"},
      {"<libraryfile ></libraryfile>", "Elements of type \"libraryfile\" must not have any attributes"},
      {"<libraryfile><entry " + added + ">" + action + "</entry></libraryfile>",
       "\"entry\" is not a child element for an element of type \"libraryfile\""},
      {"<libraryfile><item>" + action + "</item></libraryfile>",
       "Missing required attribute added for an element of type \"libraryfile/item\""},
      {"<libraryfile><item date=\"2017-03-15\">" + action + "</item></libraryfile>",
       "\"date\" is not a valid attribute for an element of type \"libraryfile/item\""},
      {"<libraryfile><item " + added + " by=\"me\">" + action + "</item></libraryfile>",
       "\"by\" is not a valid attribute for an element of type \"libraryfile/item\""},
      {"<libraryfile><item added=\"yesterday\">" + action + "</item></libraryfile>",
       "\"yesterday\" is not a valid value for type \"xsd:dateTime\""},
      {"<libraryfile><item " + added + "/></libraryfile>",
       "Missing required child element \"action\" for an element of type \"libraryfile/item\""},
      {"<libraryfile><item " + added + "></item></libraryfile>",
       "Missing required child element \"action\" for an element of type \"libraryfile/item\""},
      {"<libraryfile><item " + added + "><fileselection/></item></libraryfile>",
       "\"fileselection\" is not a child element for an element of type \"libraryfile/item\""},
      {"<libraryfile><item " + added + ">" + action + action + "</item></libraryfile>",
       "\"action\" is not a child element for an element of type \"libraryfile/item\""},
      {"<libraryfile><item " + added + "><action></actions></item></libraryfile>",
       "Opening tag \"action\" does not correspond with closing tag \"actions\""},
      {"<libraryfile><item " + added + ">" + action + "</items></libraryfile>",
       "Opening tag \"item\" does not correspond with closing tag \"items\""},
      {"<libraryfile><item " + added + ">" + action + "</item></library>",
       "Opening tag \"libraryfile\" does not correspond with closing tag \"library\""},
      {"<libraryfile><item " + added + "><action bad=\"1\"/></item></libraryfile>",
       "\"bad\" is not a valid attribute for an element of type \"Action\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XmlError([&] { LibraryFrom(c.Xml); }), c.Message) << c.Xml;
}

TEST(Library, AddDeleteAndClear) {
  TScandroftLibrary library;
  EXPECT_FALSE(library.Modified);
  auto first = std::make_unique<TScandroftLibraryAction>();
  const TScandroftLibraryAction* kept = first.get();
  EXPECT_EQ(library.Add(std::move(first)), 0);
  EXPECT_TRUE(library.Modified);
  EXPECT_EQ(library.Add(std::make_unique<TScandroftLibraryAction>()), 1);
  library.Modified = false;
  // Found by address, not by content, as both items are default ones. The library owned the item,
  // so kept must not be dereferenced from here on; below, only its address is compared.
  library.Delete(kept);
  EXPECT_TRUE(library.Modified);
  ASSERT_EQ(library.Count(), 1);
  EXPECT_NE(&library.Items(0), kept);
  TScandroftLibraryAction stranger;
  // An item that was never added raises instead of being ignored.
  EXPECT_THROW(library.Delete(&stranger), EListError);
  EXPECT_THROW(library.Items(1), EListError);
  library.Modified = false;
  // Unlike Add and Delete, Clear leaves Modified as it was; a caller for whom clearing is a change
  // must set the flag.
  library.Clear();
  EXPECT_EQ(library.Count(), 0);
  EXPECT_FALSE(library.Modified);
}

TEST(LibraryAction, AssignAndCloneAreDatedNow) {
  const TDateTime now = EncodeDateTime(2021, 6, 1, 9, 30, 0, 0);
  FixedClock clock(now);
  TScandroftAction action;
  action.ActionType = atCollect;
  action.SearchTexts = {u"x"};
  std::unique_ptr<TScandroftLibraryAction> copy = TScandroftLibraryAction::Clone(action);
  EXPECT_EQ(static_cast<const TScandroftAction&>(*copy), action);
  EXPECT_DOUBLE_EQ(copy->DateAdded, now);

  TScandroftLibraryAction other;
  // A date other than now, so that a missing stamp would show.
  other.DateAdded = 1.0;
  // The call must dispatch to the library action's own Assign; the base version alone would leave
  // the date at 1.0.
  TScandroftAction& asAction = other;
  asAction.Assign(*copy);  // through the base: still stamps the date
  EXPECT_DOUBLE_EQ(other.DateAdded, now);
  EXPECT_EQ(other.ActionType, atCollect);
  // Clearing keeps the date: only the action's fields are reset.
  other.DateAdded = 2.0;
  other.Clear();
  EXPECT_DOUBLE_EQ(other.DateAdded, 2.0);
  EXPECT_EQ(other.ActionType, atSearch);
}

}  // namespace
}  // namespace scandroft
