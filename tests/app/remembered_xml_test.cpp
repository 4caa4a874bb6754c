// The action and the file selection a pane keeps in the settings: what is
// written reads back, and a value of another element, of a later version,
// without a version or not of ours reads as nothing.
#include "app/panes/remembered_xml.h"

#include <gtest/gtest.h>

#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"

namespace scandroft {
namespace {

TEST(RememberedXml, WhatIsWrittenReadsBackOnItsElement) {
  const std::string xml = RememberedXml("action", [](TVXXMLWriter& writer) {
    writer.WriteAttribute("comments", u"Readers \u00fc & <scanners>");
  });
  WideString comments;
  EXPECT_TRUE(ReadRememberedXml(xml, "action", [&](TVXXMLReader& reader) {
    EXPECT_EQ(reader.Name, "action");
    ASSERT_TRUE(reader.NextAttribute());
    comments = reader.Value;
  }));
  EXPECT_EQ(comments, u"Readers \u00fc & <scanners>");
}

TEST(RememberedXml, OtherValuesReadAsNothing) {
  const struct {
    const char* Why;
    std::string Xml;
  } cases[] = {
      {"empty", ""},
      {"another element", RememberedXml("fileselection", [](TVXXMLWriter&) {})},
      {"a later version", "<scandroft version=\"3.4\"><action/></scandroft>"},
      {"no version", "<scandroft><action/></scandroft>"},
      {"not ours", "<other version=\"3.3\"><action/></other>"},
      {"no element", "<scandroft version=\"3.3\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    bool called = false;
    EXPECT_FALSE(ReadRememberedXml(c.Xml, "action", [&](TVXXMLReader&) { called = true; }));
    EXPECT_FALSE(called);
  }
  // The versions this program wrote before read as before.
  for (const char* version : {"3.0", "3.1", "3.3"}) {
    SCOPED_TRACE(version);
    const std::string xml = std::string("<scandroft version=\"") + version + "\"><action/></scandroft>";
    EXPECT_TRUE(ReadRememberedXml(xml, "action", [](TVXXMLReader&) {}));
  }
}

}  // namespace
}  // namespace scandroft
