// The modeltool program: output form and exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scandroft::test::TRun;
using scandroft::test::TTempDir;

// Standard error joins the output.
TRun RunModelTool(const std::string& Args) {
  return scandroft::test::RunProgram(std::string(MODELTOOL_PATH) + ' ' + Args + " 2>&1");
}

TEST(ModelTool, PrintsTheDescriptionAndWritesTheActionBack) {
  TTempDir dir;
  const std::string file = dir.Write("a.xml",
                                     "<?xml version='1.0' encoding='UTF-8'?>\n"
                                     "<!-- kept by hand -->\n"
                                     "<action searchtype='literal' actiontype='replace'>"
                                     "<searchtext>a</searchtext><replacetext>b</replacetext>"
                                     "<comments>\xC3\xA9</comments></action>\n");
  const TRun r = RunModelTool("action " + file);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out,
            "     Action type: Search and replace\n"
            "     Search type: Literal text\n"
            "          Search: a\n"
            "         Replace: b\n"
            " File sectioning: do not section; count line numbers\n"
            "          Target: do not save results to file\n"
            "\n"
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<action actiontype=\"replace\" searchtype=\"literal\" concurrent=\"1\">\n"
            "\t<searchtext>a</searchtext>\n"
            "\t<replacetext>b</replacetext>\n"
            "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
            "\t<comments>\xC3\xA9</comments>\n"
            "</action>\n");
}

TEST(ModelTool, BadInputAndArguments) {
  TTempDir dir;
  const struct {
    std::string Args;
    std::string Out;
  } cases[] = {
      {"action " + dir.Write("root.xml", "<actions/>"),
       "modeltool: The root element of \"" + dir.Write("root.xml", "<actions/>") +
           "\" is \"actions\", not \"action\"\n"},
      {"action " + dir.Write("bad.xml", "<action actiontype='Search'/>"),
       "modeltool: \"Search\" is not a valid value for type \"ActionType\"\n"},
      {"action " + dir.Write("end.xml", "<action></actionx>"),
       "modeltool: Opening tag \"action\" does not correspond with closing tag \"actionx\"\n"},
      {"action " + dir.Write("min.xml", "<action collectminimum='x'/>"),
       "modeltool: 'x' is not a valid integer value\n"},
      {"action /nonexistent/a.xml", ""},
      {"", "usage: modeltool action FILE\n"},
      {"library a.xml", "usage: modeltool action FILE\n"},
  };
  for (const auto& c : cases) {
    const TRun r = RunModelTool(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args;
    if (!c.Out.empty()) {
      EXPECT_EQ(r.Out, c.Out) << c.Args;
    }
    EXPECT_EQ(r.Out.rfind("modeltool: ", 0) == 0 || r.Out.rfind("usage: ", 0) == 0, true) << r.Out;
  }
}

}  // namespace
