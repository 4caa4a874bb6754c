// Names and messages as listings write them: control characters never
// reach a listing raw.
#include <gtest/gtest.h>

#include <string>

#include "app/batch/batch_output.h"

namespace scandroft {
namespace {

TEST(ListingName, ControlCharactersTurnTheNameIntoShellQuoting) {
  struct Case {
    std::string Name, Shown;
  } cases[] = {
      {"/t/plain.txt", "/t/plain.txt"},
      // Quotes, backslashes, blanks and other scripts need nothing alone.
      {"/t/it's a \\ caf\xC3\xA9 \xE2\x80\xA8.txt", "/t/it's a \\ caf\xC3\xA9 \xE2\x80\xA8.txt"},
      {"/t/\xFF\xFE.txt", "/t/\xFF\xFE.txt"},
      {"/t/nl\nFAKE.txt:1:injected line", "$'/t/nl\\nFAKE.txt:1:injected line'"},
      {"/t/\x1B[31mred\a\b\t\v\f\r", "$'/t/\\033[31mred\\a\\b\\t\\v\\f\\r'"},
      {std::string("/t/nul\0x", 8), "$'/t/nul\\000x'"},
      {"/t/\x1F\x7F", "$'/t/\\037\\177'"},
      // C1 characters in UTF-8; U+00A0 after them is printable.
      {"/t/\xC2\x80\xC2\x9B\xC2\xA0", "$'/t/\\302\\200\\302\\233\xC2\xA0'"},
      // Once quoted, quote and backslash are escaped and stray bytes are octal.
      {"/t/it's\\\n\xFF\xC3\xA9", "$'/t/it\\'s\\\\\\n\\377\xC3\xA9'"},
      {"/t/a.zip::m\x1B.txt", "$'/t/a.zip::m\\033.txt'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListingName(c.Name), c.Shown) << c.Name;
}

TEST(ListingName, MessagesKeepTheirTextOnOneLine) {
  EXPECT_EQ(ListingMessage("Cannot open \"a\nb\x1B\""), "Cannot open \"a\\nb\\033\"");
  EXPECT_EQ(ListingMessage("it's \\ fine"), "it's \\ fine");
}

}  // namespace
}  // namespace scandroft
