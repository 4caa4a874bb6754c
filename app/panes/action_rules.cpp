/*
 * Translates between what an action stores and what its pane's boxes show. Each delimiter pair
 * maps stored control characters to named choices and back, with SameWord matching the names. The
 * format functions share one table, whose order is the box order. The location functions reduce an
 * action's type and destination to the kind number that TLocationMemory switches on. No state is
 * kept here, so calls may come in any order.
 */
#include "app/panes/action_rules.h"

#include "engine/placeholders/placeholders.h"
#include "foundations/unicode/unicode_tables.h"
#include "model/action/action.h"
#include "pattern/engine/placeholder.h"
#include "pattern/syntax/path_extracter.h"

namespace scandroft {

namespace {

constexpr const char* kNone = "None";
constexpr const char* kLineBreak = "Line break";
constexpr const char* kTab = "Tab";
constexpr const char* kCRLF = "\r\n";
constexpr const char* kTabChar = "\t";

// The named choices are ASCII words; any case of them is the choice.
bool SameWord(const std::string& text, const char* word) {
  // Only ASCII letters are folded, so the match does not depend on the locale. The last test
  // rejects longer text: "TAB" matches "Tab", but "Tabs" does not.
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char a = text[i], b = word[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return i == text.size();
}

// A format's box index is its position here plus one: dfUTF8 is 1 and dfEBCDIC1026 is 56.
// Reordering entries changes what an index means, and a list that is too short would still
// compile, with its tail zero-filled.
constexpr TVXDataFormat kTargetFormats[kTargetFormatCount] = {
    dfUTF8,        dfUTF32LE,     dfUTF32BE,     dfUTF16LE,     dfUTF16BE,     dfWin1250,
    dfWin1251,     dfWin1252,     dfWin1253,     dfWin1254,     dfWin1255,     dfWin1256,
    dfWin1257,     dfWin1258,     dfWin874,      dfWin949,      dfWin932,      dfWin936,
    dfWin950,      dfISO8859_1,   dfISO8859_2,   dfISO8859_3,   dfISO8859_4,   dfISO8859_5,
    dfISO8859_6,   dfISO8859_7,   dfISO8859_8,   dfISO8859_9,   dfISO8859_10,  dfISO8859_11,
    dfISO8859_13,  dfISO8859_14,  dfISO8859_15,  dfISO8859_16,  dfDOS437,      dfDOS737,
    dfDOS775,      dfDOS850,      dfDOS852,      dfDOS855,      dfDOS857,      dfDOS860,
    dfDOS861,      dfDOS862,      dfDOS863,      dfDOS864,      dfDOS865,      dfDOS866,
    dfDOS869,      dfKOI8R,       dfKOI8U,       dfEBCDIC037,   dfEBCDIC424,   dfEBCDIC500,
    dfEBCDIC875,   dfEBCDIC1026,
};

}  // namespace

std::string DelimiterToCombo(const std::string& value) {
  if (value.empty()) return kNone;
  if (value == kCRLF) return kLineBreak;
  if (value == kTabChar) return kTab;
  return value;
}

std::string DelimiterFromCombo(const std::string& text) {
  if (SameWord(text, kLineBreak)) return kCRLF;
  if (SameWord(text, kTab)) return kTabChar;
  if (SameWord(text, kNone)) return {};
  return text;
}

std::string SearchDelimiterToCombo(const std::string& value) {
  // Empty already means one item per line here, so this pair has no "None" choice; typing that
  // word gives it back as literal text.
  if (value.empty()) return kLineBreak;
  if (value == kTabChar) return kTab;
  return value;
}

std::string SearchDelimiterFromCombo(const std::string& text) {
  if (SameWord(text, kLineBreak)) return {};
  if (SameWord(text, kTab)) return kTabChar;
  return text;
}

std::string TargetDelimiterToCombo(const std::string& value) {
  // An empty delimiter has no name in this pair and passes through unchanged both ways.
  if (value == kCRLF) return kLineBreak;
  if (value == kTabChar) return kTab;
  return value;
}

std::string TargetDelimiterFromCombo(const std::string& text) {
  if (SameWord(text, kLineBreak)) return kCRLF;
  if (SameWord(text, kTab)) return kTabChar;
  return text;
}

TSearchType ConvertSearchKind(TSearchType changed, TSearchType other) {
  // Equal kinds return first, which keeps a text type that is not a regex as it is. Otherwise
  // changed gives the kind and other the shape: stHex with stRegexList gives stHexList.
  if (IsHexSearchType(changed) == IsHexSearchType(other)) return other;
  const bool toHex = IsHexSearchType(changed);
  if (IsDelimitedSearchType(other)) return toHex ? stHexDelimited : stRegexDelimited;
  if (IsListSearchType(other)) return toHex ? stHexList : stRegexList;
  return toHex ? stHex : stRegex;
}

std::span<const TVXDataFormat> TargetFormats() { return kTargetFormats; }

int TargetFormatToIndex(TVXDataFormat format) {
  // The loop counts box indexes, hence the i - 1 for the table. dfBytes is not in the table, so it
  // gives 0, and IndexToTargetFormat turns 0 back into dfBytes.
  for (int i = kTargetFormatCount; i >= 1; --i)
    if (kTargetFormats[i - 1] == format) return i;
  return 0;
}

TVXDataFormat IndexToTargetFormat(int index) {
  if (index < 1 || index > kTargetFormatCount) return dfBytes;
  return kTargetFormats[index - 1];
}

bool TargetDestApplies(const TScandroftAction& action) {
  return action.TargetType == ttCopyModified || action.TargetType == ttCopyAll ||
         action.TargetType == ttMove;
}

int TargetLocationKind(const TScandroftAction& action) {
  // TargetDest counts only for the target types that use a destination; for the others a leftover
  // value must not pick a kind.
  if (TargetDestApplies(action)) {
    switch (action.TargetDest) {
      case tdSingleFolder:
      case tdFolderTree: return 1;
      case tdArchive:
      case tdNumberedArchive: return 2;
      case tdPlaceholders: return 3;
    }
    return 0;
  }
  return action.TargetType == ttSingle ? 4 : 0;
}

bool BackupDestApplies(const TScandroftAction& action) {
  return action.BackupType != btNone && action.BackupType != btHistory &&
         action.BackupType != btPlaceholders;
}

int BackupLocationKind(const TScandroftAction& action) {
  if (action.BackupType == btNone || action.BackupType == btHistory) return 0;
  // Tested before BackupDest, which does not apply to this backup type and could hold any earlier
  // choice.
  if (action.BackupType == btPlaceholders) return 3;
  switch (action.BackupDest) {
    case bdSameFolder: return 0;
    case bdSingleFolder:
    case bdFolderTree: return 1;
    case bdArchive:
    case bdNumberedArchive: return 2;
  }
  return 0;
}

bool IsBoxPlaceholder(const WideString& text, bool expandPlaceholders,
                      const TPathExtracter& pathExtracter) {
  if (!expandPlaceholders) return false;
  TPlaceholderOptions options;
  WideString name;
  // On success name still carries its percent signs: the built-in check below gets it stripped and
  // upper-cased, the path check gets it whole.
  if (text.size() < 2 || !TPlaceholderOptions::ParsePlaceholder(options, text, name)) return false;
  // On a shorter name, size() - 2 would wrap around to a huge length.
  if (name.size() < 2) return false;
  if (IsPlaceholderName(WideUpperCase(WideStringView(name).substr(1, name.size() - 2)))) return true;
  return pathExtracter.IsPathPlaceholder(WideToUtf8(name));
}

}  // namespace scandroft
