// The panes' words for a stored file that does not load.
#include "app/panes/load_errors.h"

#include <gtest/gtest.h>

#include "foundations/xml_reader/xml_reader.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"

namespace scandroft {
namespace {

TEST(LoadErrors, TheExplanationFollowsTheErrorsClassAndNamesTheFileLiterally) {
  // The folder part must not show up in the explanations, and the characters &, < and > in the
  // name must arrive escaped, or the pane would read them as markup.
  const std::string file = "/home/u/<a&b>.mxa";
  const std::string xml =
      "An error occurred while reading the XML structure of the file &lt;a&amp;b&gt;.mxa.  If "
      "this file was saved by Scandroft, it may have been truncated or damaged.  If you created "
      "this file outside of Scandroft, make sure to validate it against Scandroft's XML schema, "
      "as explained in the <A HREF=\"Help.xml\">help file</A>.";
  const std::string disk = "Unable to read the file &lt;a&amp;b&gt;.mxa from disk.";
  const std::string other = "An unexpected error occured while reading &lt;a&amp;b&gt;.mxa.";
  struct Case {
    // Holds an exception of any class without losing its type, so one table can cover them all.
    std::exception_ptr Error;
    std::string Explanation;  // empty: the message alone
  };
  const Case cases[] = {
      {std::make_exception_ptr(EScandroftFileException("x <y> is not a Scandroft file")), ""},
      {std::make_exception_ptr(EVXXMLReader("x <y> is bad")), xml},
      {std::make_exception_ptr(EFOpenError("x <y> cannot be opened")), disk},
      {std::make_exception_ptr(EReadError("x <y> short read")), disk},
      {std::make_exception_ptr(EConvertError("x <y> odd")), other},
  };
  for (const Case& c : cases) {
    try {
      // Thrown again and caught by reference to the base class, the error keeps its real class,
      // which StoredFileLoadError needs to choose the explanation.
      std::rethrow_exception(c.Error);
    } catch (const std::exception& e) {
      std::string message = e.what();
      // The errors carry "<y>" raw, and the result must show it escaped. Each message in the table
      // must contain "<y>", since replace throws when find returns npos.
      message.replace(message.find("<y>"), 3, "&lt;y&gt;");
      SCOPED_TRACE(message);
      if (c.Explanation.empty()) {
        // With no explanation the order makes no difference, and no line breaks are added around
        // the message.
        EXPECT_EQ(StoredFileLoadError(e, file, leMessageFirst), message);
        EXPECT_EQ(StoredFileLoadError(e, file, leExplanationFirst), message);
      } else {
        EXPECT_EQ(StoredFileLoadError(e, file, leMessageFirst),
                  message + "<BR><BR>" + c.Explanation);
        EXPECT_EQ(StoredFileLoadError(e, file, leExplanationFirst),
                  c.Explanation + "<BR><BR>" + message);
      }
    }
  }
}

}  // namespace
}  // namespace scandroft
