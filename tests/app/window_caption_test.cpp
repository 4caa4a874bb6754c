/*
 * Checks the text MakeWindowCaption builds from the names of the open files, one table row per
 * combination. The caption lists the base name of each open file in brackets in a fixed order,
 * while the taskbar title puts a single file first.
 */
#include "app/panes/window_caption.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

TEST(WindowCaption, NamesEachOpenFileInPaneOrderAndTheTaskbarTheMostTelling) {
  struct Case {
    TOpenFileNames Files;
    const char* Caption;
    const char* Taskbar;
  };
  // Read together, the rows rank the taskbar's pick as results, action, file selection, editor,
  // library: with only lib.mxl and e.txt open it names e.txt. Captions with files end in a space.
  const Case cases[] = {
      {{}, "Scandroft", "Scandroft"},
      {{.Editor = "/home/u/notes.txt"}, "Scandroft - [notes.txt] ", "[notes.txt] - Scandroft"},
      {{.FileSelection = "/d/sel.mxf", .Action = "/d/act.mxa", .Library = "/d/lib.mxl",
        .Results = "/d/res.mxr", .Editor = "/d/e.txt"},
       "Scandroft - [sel.mxf] [act.mxa] [lib.mxl] [res.mxr] [e.txt] ", "[res.mxr] - Scandroft"},
      {{.FileSelection = "/d/sel.mxf", .Action = "/d/act.mxa"},
       "Scandroft - [sel.mxf] [act.mxa] ", "[act.mxa] - Scandroft"},
      {{.FileSelection = "/d/sel.mxf", .Library = "/d/lib.mxl", .Editor = "/d/e.txt"},
       "Scandroft - [sel.mxf] [lib.mxl] [e.txt] ", "[sel.mxf] - Scandroft"},
      {{.Library = "/d/lib.mxl", .Editor = "/d/e.txt"}, "Scandroft - [lib.mxl] [e.txt] ",
       "[e.txt] - Scandroft"},
      {{.Library = "lib.mxl"}, "Scandroft - [lib.mxl] ", "[lib.mxl] - Scandroft"},
      {{.Editor = "/d/odd [name] ü.txt"}, "Scandroft - [odd [name] ü.txt] ",
       "[odd [name] ü.txt] - Scandroft"},
  };
  for (const Case& c : cases) {
    const TWindowCaption caption = MakeWindowCaption(c.Files);
    EXPECT_EQ(caption.Caption, c.Caption);
    EXPECT_EQ(caption.TaskbarTitle, c.Taskbar);
  }
}

}  // namespace
}  // namespace scandroft
