// Random actions, restricted to what the "action" element stores: writing,
// reading and writing again gives the same bytes, and the action read back
// equals the one written in every stored field.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/action/action.h"
#include "model/action/action_part.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using modeltest::Written;
using modeltest::XmlInput;

// Each draw advances the one engine, so adding, dropping or moving a draw in Make or its helpers
// changes the later actions of a run.
class RandomAction {
 public:
  explicit RandomAction(unsigned seed) : FRandom(seed) {}

  TScandroftAction Make() {
    TScandroftAction a;
    // Listed by name instead of cast from a range, which keeps atUnnamed out.
    const TActionType types[] = {atSearch, atReplace, atCollect, atFind, atStats};
    a.ActionType = types[Below(5)];
    a.Concurrent = Coin();
    a.CaseSensitive = Coin();
    a.CaseAdaptive = Coin();
    a.WholeWords = Coin();
    a.DotAll = Coin();
    a.FindAll = Coin();
    a.GroupFiles = Coin();
    a.GroupMatches = Coin();
    a.CollectSort = static_cast<TResultsSortMatchesOption>(Below(5));
    // The cast comes before the subtraction, so a draw of 0 gives -1 instead of wrapping in
    // size_t. The range -1 to 2 includes 1, the default that is not written.
    a.CollectMinimum = static_cast<std::int32_t>(Below(4)) - 1;
    if (Below(8) == 0) a.CollectMinimum = 2147483647;
    a.SectionType = static_cast<TSectionType>(Below(7));
    a.InvertResults = Below(4) == 0;
    a.WholeSections = Coin();
    a.ReplaceSections = Coin();
    a.SectionFindAll = Coin();
    FillPart(ActionPart(a, apMain));
    a.ExtraEnabled = Coin();
    a.ExtraConcurrent = Coin();
    a.ExtraCaseSensitive = Coin();
    a.ExtraCaseAdaptive = Coin();
    a.ExtraWholeWords = Coin();
    a.ExtraDotAll = Coin();
    FillPart(ActionPart(a, apExtra));
    a.SectionConcurrent = Coin();
    a.SectionCaseSensitive = Coin();
    a.SectionWholeWords = Coin();
    a.SectionDotAll = Coin();
    FillPart(ActionPart(a, apSection));
    a.TargetType = static_cast<TTargetType>(Below(7));
    a.TargetDest = static_cast<TTargetDest>(Below(5));
    a.TargetLocation = Ansi();
    a.TargetLineBreakStyle = static_cast<TLineBreakStyle>(Below(4));
    a.TargetEncoding = DataFormatListOrder[Below(DataFormatListOrder.size())];
    if (Coin()) a.TargetEncoding = dfBytes;
    a.TargetDelimiter = Ansi();
    a.BackupType = static_cast<TBackupType>(Below(8));
    a.BackupDest = static_cast<TBackupDest>(Below(5));
    a.BackupLocation = Ansi();
    a.Comments = Wide();
    return a;
  }

 private:
  // Uniform over 0 to n - 1; n must be at least 1, as 0 would make the upper bound wrap to the
  // largest size_t.
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(FRandom); }
  bool Coin() { return Below(2) == 1; }

  // Text from every range the stored files meet: ASCII with markup and
  // white space, Latin, CJK, characters outside the Basic Multilingual
  // Plane (surrogate pairs).
  WideString Wide() {
    WideString s;
    // Up to 11 pieces; a piece from the last branch adds two units, so a string can reach 22.
    const std::size_t length = Below(4) == 0 ? 0 : Below(12);
    for (std::size_t i = 0; i < length; ++i) {
      switch (Below(6)) {
        case 0: s += u"<>&\"' \t\r\n]"[Below(11)]; break;
        case 1: s += static_cast<char16_t>(0x20 + Below(0x5F)); break;
        case 2: s += static_cast<char16_t>(0xA0 + Below(0x160)); break;
        case 3: s += static_cast<char16_t>(0x4E00 + Below(0x5000)); break;
        // Stops at U+FFFD, since XML allows neither U+FFFE nor U+FFFF. No single-unit range
        // touches D800 to DFFF, so surrogates come only as the pairs made below.
        case 4: s += static_cast<char16_t>(0xE000 + Below(0x1FFE)); break;
        default: {
          const char32_t c = 0x10000 + static_cast<char32_t>(Below(0xFFFF0));
          // For U+1F600 the offset is 0xF600: its upper bits 0x3D give D83D and its lower ten bits
          // 0x200 give DE00.
          s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
          s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
      }
    }
    return s;
  }
  // UTF-8, now and then with bytes that are not (file names may hold any).
  AnsiString Ansi() {
    AnsiString s = WideToUtf8(Wide());
    // After complete UTF-8 a byte from 0x80 to 0xFF is either a stray continuation or a lead byte
    // with nothing following, so the string is no longer valid.
    if (Below(5) == 0) s += static_cast<char>(0x80 + Below(0x80));
    return s;
  }
  AnsiString Bytes() {
    AnsiString s(Below(4) == 0 ? 0 : Below(20), '\0');
    for (char& c : s) c = static_cast<char>(Below(256));
    return s;
  }
  // A non-empty third delimiter: an empty one is not written and reads
  // back as "===".
  AnsiString ThirdDelimiter() {
    AnsiString s = Ansi();
    return s.empty() ? AnsiString("=") : s;
  }

  // The part is passed by value, yet its members refer to the fields of the action it was made
  // from, so the assignments and push_back calls fill that action.
  void FillPart(TActionPart p) {
    p.SearchType = static_cast<TSearchType>(Below(9));
    p.PrefixDelimiter = Ansi();
    p.SearchDelimiter = Ansi();
    p.ReplaceDelimiter = ThirdDelimiter();
    p.SearchText = Wide();
    p.Replacement = Wide();
    p.SearchBytes = Bytes();
    p.ReplacementBytes = Bytes();
    // Flags, labels, searches and replacements grow together, one entry per item; reading rejects
    // lists whose search and replacement counts differ.
    const std::size_t texts = Below(5), bytes = Below(5);
    for (std::size_t i = 0; i < texts; ++i) {
      p.TextEnabled.push_back(Coin());
      p.TextLabels.push_back(Ansi());
      p.SearchTexts.push_back(Wide());
      p.Replacements.push_back(Wide());
    }
    for (std::size_t i = 0; i < bytes; ++i) {
      p.BytesEnabled.push_back(Coin());
      p.BytesLabels.push_back(Ansi());
      p.SearchBytesList.push_back(Bytes());
      p.ReplacementBytesList.push_back(Bytes());
    }
  }

  std::mt19937 FRandom;
};

std::string ElementOf(const TScandroftAction& a) {
  return Written([&](TVXXMLWriter& w) {
    w.WriteHeader();
    w.OpenElement("action");
    a.SaveToXML(w);
    w.CloseElement("action");
  });
}

// The random action may hold values its type does not store, so it is not compared with the one
// read. Instead a stored field lost or altered in reading shows up as a difference between the two
// texts.
TEST(ActionRoundTrip, WriteReadWriteGivesTheSameBytes) {
  RandomAction random(20240611);
  for (int i = 0; i < 3000; ++i) {
    const TScandroftAction action = random.Make();
    const std::string first = ElementOf(action);
    XmlInput in(first);
    std::unique_ptr<TScandroftAction> read;
    try {
      read = TScandroftAction::CreateFromXML(in.Reader());
    } catch (const Exception& e) {
      // The seed is fixed, so the index and the printed element are enough to find the failing
      // action again.
      FAIL() << "action " << i << ": " << e.Message() << "\n" << first;
    }
    const std::string second = ElementOf(*read);
    ASSERT_EQ(second, first) << "action " << i;
    // Reading what the second write gave changes nothing more.
    XmlInput again(second);
    ASSERT_EQ(*TScandroftAction::CreateFromXML(again.Reader()), *read) << "action " << i;
  }
}

}  // namespace
}  // namespace scandroft
