// Over-long UTF-8 forms and lone encoded surrogates are invalid bytes in the
// editor: painted, stepped over and saved exactly as any other invalid byte
// (so as the same bytes read one by one), never as the character they would
// spell.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TTextRig;

struct TShown {
  std::string Paint;
  std::string Stops;  // caret offsets CaretRight reaches from the start
};

TShown Show(const std::string& bytes, TVXDataFormat format) {
  TTextRig rig;
  rig.LoadBytes(bytes, format);
  TShown shown{rig.TakePaint(), ""};
  for (std::int64_t last = -1;;) {
    rig.Run("CaretRight");
    const std::int64_t at = rig.Model->Caret().Offset;
    if (at == last) break;
    shown.Stops += std::to_string(at) + " ";
    last = at;
  }
  return shown;
}

// Each fixture showed the character it spells ("/", "A", U+D800) and took one
// caret step over its bytes.
TEST(InvalidBytesView, ShownAsTheirBytesOneByOne) {
  for (const std::string& bytes :
       {std::string("x\xC0\xAFy"), std::string("x\xF0\x81\x81\x81y"), std::string("x\xE0\x80\xAFy"),
        std::string("x\xED\xA0\x80y"), std::string("x\xED\xB0\x80y")}) {
    SCOPED_TRACE(bytes);
    const TShown utf8 = Show(bytes, dfUTF8);
    const TShown latin1 = Show(bytes, dfISO8859_1);
    EXPECT_EQ(utf8.Paint, latin1.Paint);
    EXPECT_EQ(utf8.Stops, latin1.Stops);
    EXPECT_EQ(utf8.Paint.find("\"x/y\""), std::string::npos);
    EXPECT_EQ(utf8.Paint.find("\"xAy\""), std::string::npos);
  }
}

// Typing beside them saves them back byte for byte; an encoded surrogate
// pair still reads as one character.
TEST(InvalidBytesView, SavedBackUnchanged) {
  const std::string bytes = "x\xC0\xAF\xF0\x81\x81\x81\xED\xA0\x80y\xED\xA0\xBD\xED\xB8\x80";
  TTextRig rig;
  rig.LoadBytes(bytes, dfUTF8);
  rig.Run("InsertString S=a");
  rig.Run("CaretEnd");
  rig.Run("InsertString S=b");
  AnsiString saved;
  rig.Data->GetAllBytes(dfUTF8, saved);
  EXPECT_EQ(std::string(saved), "a" + bytes + "b");
  TTextRig pair;
  pair.LoadBytes("\xED\xA0\xBD\xED\xB8\x80", dfUTF8);
  pair.Run("CaretRight");
  EXPECT_EQ(pair.Model->Caret().Offset, 6);
}

}  // namespace
}  // namespace scandroft
