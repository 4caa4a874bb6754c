/*
 * Builds the wording shown for an action: a multi-line description, and a one-line label that is
 * computed separately. For the description, a local accumulator collects the lines while one
 * function per section of the action appends to it in display order, and each section is skipped
 * when its own condition fails. Enum values become words through constant tables, and search items
 * go through one shared routine whether they belong to the main, extra or sectioning part. Binary
 * items are rendered as a hex dump that must know the label column's width, so the dump and the
 * line builder depend on the same width function.
 */
#include "model/action/description.h"

#include <algorithm>
#include <array>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/data_format.h"
#include "model/action/action.h"
#include "model/action/action_part.h"
#include "platform/format.h"

namespace scandroft {

namespace {

using W = WideStringView;

// DescriptionLabelWidth repeats this list by hand, so a label added here must be added there too.
// A label longer than the computed width would get no padding and push its value out of the
// column.
constexpr W kActionTypeLabel = u"Action type", kSearchTypeLabel = u"Search type",
            kOptionsLabel = u"Options", kSortLabel = u"Sort", kSearchLabel = u"Search",
            kReplaceLabel = u"Replace", kCollectLabel = u"Collect",
            kExtraLabel = u"Extra processing", kSectioningLabel = u"File sectioning",
            kTargetLabel = u"Target", kBackupLabel = u"Backup";

// The tables from here on are indexed by the enumerators' numeric values, so their order must
// follow the enums. An empty entry leaves only the label and ": " on its line.
constexpr std::array<W, 7> kActionTypeTexts = {
    u"", u"Display search matches", u"Search and replace", u"Collect data", u"", u"Find files",
    u""};
constexpr std::array<W, 9> kSearchTypeTexts = {
    u"Literal text", u"List of literal text", u"Delimited literal text",
    u"Regular expression", u"List of regular expressions", u"Delimited regular expressions",
    u"Binary data", u"List of binary data", u"Delimited binary data"};
constexpr std::array<W, 5> kCollectSortTexts = {
    u"", u"alphabetically, A..Z", u"alphabetically, Z..A", u"by increasing totals",
    u"by decreasing totals"};
constexpr std::array<W, 7> kSectionTypeTexts = {
    u"do not section files", u"do not section; count line numbers", u"line by line",
    u"line by line, including line breaks", u"split along delimiters",
    u"search for sections", u"search and collect sections"};
// These texts are fragments: for copying and moving, DescribeTargetAndBackup appends a
// destination, giving for example "copy only modified files into folder tree".
constexpr std::array<W, 7> kTargetTypeTexts = {
    u"modify original files", u"copy only modified files", u"copy all searched files",
    u"do not save results to file", u"save results into a single file", u"move matching files",
    u"delete matching files"};
constexpr std::array<W, 5> kTargetDestTexts = {
    u"into single folder", u"into folder tree", u"into .zip archive",
    u"into numbered .zip archive", u"using path placeholders"};
constexpr std::array<W, 8> kBackupTypeTexts = {
    u"no backups", u"with .bak extension", u"with .~* extension",
    u"with numbered .bakN extension", u"with numbered name \"Backup N of ...\"",
    u"same file name as original", u"using path placeholders", u"into hidden history folder"};
constexpr std::array<W, 5> kBackupDestTexts = {
    u"into the same folder as original", u"into single folder", u"into folder tree",
    u"into .zip archive", u"into numbered .zip archive"};
constexpr std::array<W, 4> kLineBreakStyleTexts = {
    u"original line break style", u"Windows (CR LF)", u"UNIX (LF)", u"Macintosh (CR)"};

// A value's text, empty for a value outside the table.
template <std::size_t N>
W TextOf(const std::array<W, N>& texts, int value) {
  // The sign is tested before the cast, because a negative value converted to size_t would become
  // a huge index.
  return value >= 0 && static_cast<std::size_t>(value) < N ? texts[static_cast<std::size_t>(value)]
                                                           : W();
}

// Clamping at zero matters because callers subtract lengths; a negative count cast to size_t would
// ask for an enormous string.
WideString Blanks(int count) { return WideString(static_cast<std::size_t>(std::max(count, 0)), u' '); }

// The blanks that line a continuation line up with the values.
WideString ContinuationIndent() { return Blanks(DescriptionLabelWidth() + 2); }

class Description {
 public:
  void Line(W label, W value) {
    // The break goes in front of a line instead of behind it, so the text never ends in one. An
    // empty Text marks the first line, which works because every line adds at least ": ".
    if (!Text.empty()) Text += u"\r\n";
    Text += Blanks(DescriptionLabelWidth() - static_cast<int>(label.size()));
    Text += label;
    Text += u": ";
    Text += value;
  }
  void Continuation(W value) {
    Text += u"\r\n";
    Text += ContinuationIndent();
    Text += value;
  }
  // "Options" with the options joined by "; ", when there are any.
  void Options(const std::vector<W>& options) {
    WideString value;
    for (W option : options) {
      if (!value.empty()) value += u"; ";
      value += option;
    }
    if (!value.empty()) Line(kOptionsLabel, value);
  }

  WideString Text;
};

// The items of a part: a step per enabled list item, else "Search"; each
// followed by ReplaceLabel's line unless that is empty.
void DescribeItems(Description& d, const TConstActionPart& p, W replaceLabel) {
  const TSearchType type = p.SearchType;
  // Both kinds of item share this: the search line and, if the caller gave a replace label, the
  // line below it. The parameters are const references, so the temporary strings from HexDump live
  // until the call returns.
  auto item = [&](W label, const WideString& search, const WideString& replace) {
    d.Line(label, search);
    if (!replaceLabel.empty()) d.Line(replaceLabel, replace);
  };
  if (IsListSearchType(type)) {
    const bool hex = type == stHexList;
    const std::size_t count = hex ? p.SearchBytesList.size() : p.SearchTexts.size();
    // Counts the enabled items only, separately from the index i. With the second of three items
    // disabled, the output is "Step 1" and "Step 2", while the texts still come from indexes 0 and
    // 2.
    int step = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!(hex ? p.BytesItemEnabled(i) : p.TextItemEnabled(i))) continue;
      const WideString label = u"Step " + Utf8ToWide(std::to_string(++step));
      // The loop bound comes from the search list alone, so the replacement is fetched through At
      // instead of by direct indexing.
      if (hex)
        item(label, HexDump(p.SearchBytesList[i]), HexDump(p.At(p.ReplacementBytesList, i)));
      else
        item(label, p.SearchTexts[i], p.At(p.Replacements, i));
    }
  } else if (IsHexSearchType(type)) {
    // Delimited types that are not lists also end up in these two branches and are shown as one
    // "Search" value.
    item(kSearchLabel, HexDump(p.SearchBytes), HexDump(p.ReplacementBytes));
  } else {
    item(kSearchLabel, p.SearchText, p.Replacement);
  }
}

// "dot matches newlines" for regular expressions, "whole words" otherwise.
void AddWordOption(std::vector<W>& options, TSearchType type, bool dotAll, bool wholeWords) {
  if (IsRegexSearchType(type)) {
    if (dotAll) options.push_back(u"dot matches newlines");
  } else if (wholeWords) {
    options.push_back(u"whole words");
  }
}

void DescribeMainPart(Description& d, const TScandroftAction& a) {
  // Adapting case is mentioned only for action types that produce replacement or collected text,
  // and grouping only for those that report results. A flag left set on another action type
  // therefore does not show up.
  const bool replacing = a.ActionType == atReplace || a.ActionType == atCollect ||
                         a.ActionType == atStats;
  const bool grouping = a.ActionType == atSearch || a.ActionType == atCollect ||
                        a.ActionType == atStats;
  d.Line(kSearchTypeLabel, TextOf(kSearchTypeTexts, a.SearchType));
  std::vector<W> options;
  if (IsMultiItemSearchType(a.SearchType) && a.Concurrent) options.push_back(u"non-overlapping");
  if (a.CaseSensitive) options.push_back(u"case sensitive");
  if (a.CaseAdaptive && replacing) options.push_back(u"adapt case");
  AddWordOption(options, a.SearchType, a.DotAll, a.WholeWords);
  if (grouping && a.GroupFiles) options.push_back(u"group results for all files");
  if (grouping && a.GroupMatches) options.push_back(u"group identical matches");
  if (a.UsesFindAll()) options.push_back(u"list only files matching all items");
  d.Options(options);
  // The sort order is shown only when identical matches are grouped. A minimum of 3 with sort
  // value 1 gives "alphabetically, A..Z; 3 or more matches"; a minimum of 1 or less adds nothing.
  if (a.ActionType == atCollect && a.GroupMatches) {
    WideString sort(TextOf(kCollectSortTexts, a.CollectSort));
    if (a.CollectMinimum > 1)
      sort += u"; " + Utf8ToWide(Format("%d or more matches", a.CollectMinimum));
    d.Line(kSortLabel, sort);
  }
  // For other action types the empty label makes DescribeItems leave out the second line of each
  // item.
  W replaceLabel = a.ActionType == atReplace ? kReplaceLabel
                   : a.ActionType == atCollect || a.ActionType == atStats ? kCollectLabel
                                                                          : W();
  DescribeItems(d, ActionPart(a, apMain), replaceLabel);
}

void DescribeExtraPart(Description& d, const TScandroftAction& a) {
  // A heading with no value: the lines below reuse the main part's labels, and only this line
  // tells the two groups apart.
  d.Line(kExtraLabel, u"");
  d.Line(kSearchTypeLabel, TextOf(kSearchTypeTexts, a.ExtraSearchType));
  std::vector<W> options;
  if (IsDelimitedSearchType(a.ExtraSearchType) && a.ExtraConcurrent)
    options.push_back(u"non-overlapping");
  if (a.ExtraCaseSensitive) options.push_back(u"case sensitive");
  if (a.ExtraCaseAdaptive) options.push_back(u"adapt case");
  AddWordOption(options, a.ExtraSearchType, a.ExtraDotAll, a.ExtraWholeWords);
  d.Options(options);
  DescribeItems(d, ActionPart(a, apExtra), kReplaceLabel);
}

void DescribeSectioning(Description& d, const TScandroftAction& a) {
  d.Line(kSectioningLabel, TextOf(kSectionTypeTexts, a.SectionType));
  // This range test relies on the order of the enumerators: a section type inserted between the
  // two bounds would be described as having a search of its own.
  if (a.SectionType >= scSplit && a.SectionType <= scSectionCollect) {
    d.Line(kSearchTypeLabel, TextOf(kSearchTypeTexts, a.SectionSearchType));
    std::vector<W> options;
    if (IsDelimitedSearchType(a.SectionSearchType) && a.SectionConcurrent)
      options.push_back(u"non-overlapping");
    if (a.SectionCaseSensitive) options.push_back(u"case sensitive");
    AddWordOption(options, a.SectionSearchType, a.SectionDotAll, a.SectionWholeWords);
    d.Options(options);
    DescribeItems(d, ActionPart(a, apSection),
                  a.SectionType == scSectionCollect ? kCollectLabel : W());
  }
  // These options apply to the sections themselves, not to the search that finds them, so they
  // form a separate "Options" line that can follow the one written above.
  if (a.HasSections()) {
    std::vector<W> options;
    if (a.InvertResults) options.push_back(u"invert results");
    if (a.WholeSections) options.push_back(u"match whole sections only");
    if (a.ReplaceSections) options.push_back(u"collect/replace whole sections");
    if (a.SectionFindAll) options.push_back(u"list only sections matching all items");
    d.Options(options);
  }
}

void DescribeTargetAndBackup(Description& d, const TScandroftAction& a) {
  const TTargetType target = a.TargetType;
  WideString value(TextOf(kTargetTypeTexts, target));
  if (target == ttCopyModified || target == ttCopyAll || target == ttMove) {
    value += u" ";
    value += TextOf(kTargetDestTexts, a.TargetDest);
  }
  // Saving into the original files, saving nothing and deleting have no location to quote. The
  // same flag also decides whether a collect action shows its encoding line.
  const bool located = target != ttSame && target != ttNone && target != ttDelete;
  if (located) value += u" \"" + Utf8ToWide(a.TargetLocation) + u"\" ";
  d.Line(kTargetLabel, value);
  if (a.ActionType == atCollect && located) {
    WideString encoding = a.TargetEncoding == dfBytes
                              ? WideString(u"original encoding")
                              : Utf8ToWide(DataFormatDescription(a.TargetEncoding));
    d.Continuation(encoding + u" " + WideString(TextOf(kLineBreakStyleTexts, a.TargetLineBreakStyle)));
  }
  // Such targets end the description without a "Backup" line.
  if (target == ttNone || target == ttDelete) return;
  const TBackupType backup = a.BackupType;
  value = TextOf(kBackupTypeTexts, backup);
  // Depends on enumerator order as well: only the types from btSingleBak to btSame get a
  // destination phrase.
  if (backup >= btSingleBak && backup <= btSame) {
    value += u" ";
    value += TextOf(kBackupDestTexts, a.BackupDest);
  }
  if (backup != btNone && backup != btHistory && a.BackupDest != bdSameFolder)
    value += u" \"" + Utf8ToWide(a.BackupLocation) + u"\"";
  d.Line(kBackupLabel, value);
}

}  // namespace

int DescriptionLabelWidth() {
  // The static initializer runs once, even with concurrent first calls. The longest label is
  // "Extra processing" with 16 characters, so values start after 18 columns, counting the ": ".
  static const int width = [] {
    std::size_t longest = 0;
    for (W label : {kActionTypeLabel, kSearchTypeLabel, kOptionsLabel, kSortLabel, kSearchLabel,
                    kReplaceLabel, kCollectLabel, kExtraLabel, kSectioningLabel, kTargetLabel,
                    kBackupLabel})
      longest = std::max(longest, label.size());
    return static_cast<int>(longest);
  }();
  return width;
}

WideString GetDescription(const TScandroftAction& a) {
  // The sectioning step is the only one called unconditionally, so even an action without
  // sectioning states that.
  Description d;
  d.Line(kActionTypeLabel, TextOf(kActionTypeTexts, a.ActionType));
  if (a.HasSearchText()) DescribeMainPart(d, a);
  if (a.ActionType == atReplace && a.ExtraEnabled) DescribeExtraPart(d, a);
  DescribeSectioning(d, a);
  if (a.HasTargetOptions()) DescribeTargetAndBackup(d, a);
  return d.Text;
}

// The qualification is needed: inside the class, the member's own name hides the free function.
WideString TScandroftAction::GetDescription() const { return scandroft::GetDescription(*this); }

WideString HexDump(std::string_view bytes) {
  if (bytes.empty()) return Blanks(53);
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  WideString out;
  for (std::size_t row = 0; row < bytes.size(); row += 16) {
    // The first row follows the label directly; only later rows need a break and the indent.
    if (row > 0) out += u"\r\n" + ContinuationIndent();
    const std::size_t n = std::min<std::size_t>(16, bytes.size() - row);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += i == 8 ? u"  " : u" ";
      // Plain char may be signed, and a byte of 0x80 or above would then give a negative index
      // into the digits.
      const auto b = static_cast<unsigned char>(bytes[row + i]);
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    // Pads a short row so that the character column always begins at 51. A full row has 48 columns
    // of hex plus 3 blanks; a row of 4 bytes has 11 columns and gets 3 * 12 + 1 + 3 = 40. The
    // extra 1 replaces the double blank that rows of up to 8 bytes never reach.
    out += Blanks(static_cast<int>(3 * (16 - n) + (n <= 8 ? 1 : 0)) + 3);
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(bytes[row + i]);
      out += b < 32 ? u'\u00B7' : Default8BitToWideChar(b);
    }
  }
  return out;
}

AnsiString BytesToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  AnsiString out;
  out.reserve(bytes.size() * 2);
  // Iterating as unsigned char keeps the shift non-negative. The bytes 0x0A 0xFF give "0AFF".
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

AnsiString GetDefaultLabel(const TScandroftAction& a) {
  const TSearchType type = a.SearchType;
  const int itemCount = static_cast<int>(type == stHexList ? a.SearchBytesList.size()
                                                           : a.SearchTexts.size());
  const AnsiString search = IsHexSearchType(type) ? BytesToHex(a.SearchBytes) : WideToUtf8(a.SearchText);
  if (a.ActionType == atFind) {
    const bool copy = a.TargetType == ttCopyModified;
    if (!copy && a.TargetType != ttMove) return {};
    // Lists are handled before the test for an empty search, because their items are held in the
    // list fields and not in the single search value.
    if (IsListSearchType(type))
      return Format(copy ? "Copy files containing %d steps" : "Move files containing %d steps",
                    itemCount);
    if (search.empty()) return copy ? "Copy files" : "Move files";
    return Format(copy ? "Copy files containing \"%s\"" : "Move files containing \"%s\"", search);
  }
  const bool replace = a.ActionType == atReplace;
  if (!replace && a.ActionType != atCollect) return {};
  // Without a single replacement for the whole search there is none to quote, so the label names
  // the search alone.
  if (IsDelimitedSearchType(type) && !a.SingleReplacementApplies())
    return Format(replace ? "Search and replace \"%s\"" : "Search and collect \"%s\"", search);
  if (IsListSearchType(type))
    return Format(replace ? "Search and replace %d steps" : "Search and collect %d steps",
                  itemCount);
  const AnsiString replacement =
      IsHexSearchType(type) ? BytesToHex(a.ReplacementBytes) : WideToUtf8(a.Replacement);
  // The arguments are picked by zero-based index: 0 is the search and 1 the replacement, both as
  // hex digits for binary types.
  return Format(replace ? "Search and replace \"%0:s\" with \"%1:s\""
                        : "Search for \"%0:s\" and collect \"%1:s\"",
                search, replacement);
}

}  // namespace scandroft
