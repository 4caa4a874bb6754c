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

constexpr W kActionTypeLabel = u"Action type", kSearchTypeLabel = u"Search type",
            kOptionsLabel = u"Options", kSortLabel = u"Sort", kSearchLabel = u"Search",
            kReplaceLabel = u"Replace", kCollectLabel = u"Collect",
            kExtraLabel = u"Extra processing", kSectioningLabel = u"File sectioning",
            kTargetLabel = u"Target", kBackupLabel = u"Backup";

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
W TextOf(const std::array<W, N>& Texts, int Value) {
  return Value >= 0 && static_cast<std::size_t>(Value) < N ? Texts[static_cast<std::size_t>(Value)]
                                                           : W();
}

WideString Blanks(int Count) { return WideString(static_cast<std::size_t>(std::max(Count, 0)), u' '); }

// The blanks that line a continuation line up with the values.
WideString ContinuationIndent() { return Blanks(DescriptionLabelWidth() + 2); }

class Description {
 public:
  void Line(W Label, W Value) {
    if (!Text.empty()) Text += u"\r\n";
    Text += Blanks(DescriptionLabelWidth() - static_cast<int>(Label.size()));
    Text += Label;
    Text += u": ";
    Text += Value;
  }
  void Continuation(W Value) {
    Text += u"\r\n";
    Text += ContinuationIndent();
    Text += Value;
  }
  // "Options" with the options joined by "; ", when there are any.
  void Options(const std::vector<W>& Options) {
    WideString value;
    for (W option : Options) {
      if (!value.empty()) value += u"; ";
      value += option;
    }
    if (!value.empty()) Line(kOptionsLabel, value);
  }

  WideString Text;
};

// The items of a part: a step per enabled list item, else "Search"; each
// followed by ReplaceLabel's line unless that is empty.
void DescribeItems(Description& D, const TConstActionPart& P, W ReplaceLabel) {
  const TSearchType type = P.SearchType;
  auto item = [&](W Label, const WideString& Search, const WideString& Replace) {
    D.Line(Label, Search);
    if (!ReplaceLabel.empty()) D.Line(ReplaceLabel, Replace);
  };
  if (IsListSearchType(type)) {
    const bool hex = type == stHexList;
    const std::size_t count = hex ? P.SearchBytesList.size() : P.SearchTexts.size();
    int step = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!(hex ? P.BytesItemEnabled(i) : P.TextItemEnabled(i))) continue;
      const WideString label = u"Step " + Utf8ToWide(std::to_string(++step));
      if (hex)
        item(label, HexDump(P.SearchBytesList[i]), HexDump(P.At(P.ReplacementBytesList, i)));
      else
        item(label, P.SearchTexts[i], P.At(P.Replacements, i));
    }
  } else if (IsHexSearchType(type)) {
    item(kSearchLabel, HexDump(P.SearchBytes), HexDump(P.ReplacementBytes));
  } else {
    item(kSearchLabel, P.SearchText, P.Replacement);
  }
}

// "dot matches newlines" for regular expressions, "whole words" otherwise.
void AddWordOption(std::vector<W>& Options, TSearchType Type, bool DotAll, bool WholeWords) {
  if (IsRegexSearchType(Type)) {
    if (DotAll) Options.push_back(u"dot matches newlines");
  } else if (WholeWords) {
    Options.push_back(u"whole words");
  }
}

void DescribeMainPart(Description& D, const TScandroftAction& A) {
  const bool replacing = A.ActionType == atReplace || A.ActionType == atCollect ||
                         A.ActionType == atStats;
  const bool grouping = A.ActionType == atSearch || A.ActionType == atCollect ||
                        A.ActionType == atStats;
  D.Line(kSearchTypeLabel, TextOf(kSearchTypeTexts, A.SearchType));
  std::vector<W> options;
  if (IsMultiItemSearchType(A.SearchType) && A.Concurrent) options.push_back(u"non-overlapping");
  if (A.CaseSensitive) options.push_back(u"case sensitive");
  if (A.CaseAdaptive && replacing) options.push_back(u"adapt case");
  AddWordOption(options, A.SearchType, A.DotAll, A.WholeWords);
  if (grouping && A.GroupFiles) options.push_back(u"group results for all files");
  if (grouping && A.GroupMatches) options.push_back(u"group identical matches");
  if (A.UsesFindAll()) options.push_back(u"list only files matching all items");
  D.Options(options);
  if (A.ActionType == atCollect && A.GroupMatches) {
    WideString sort(TextOf(kCollectSortTexts, A.CollectSort));
    if (A.CollectMinimum > 1)
      sort += u"; " + Utf8ToWide(Format("%d or more matches", A.CollectMinimum));
    D.Line(kSortLabel, sort);
  }
  W replaceLabel = A.ActionType == atReplace ? kReplaceLabel
                   : A.ActionType == atCollect || A.ActionType == atStats ? kCollectLabel
                                                                          : W();
  DescribeItems(D, ActionPart(A, apMain), replaceLabel);
}

void DescribeExtraPart(Description& D, const TScandroftAction& A) {
  D.Line(kExtraLabel, u"");
  D.Line(kSearchTypeLabel, TextOf(kSearchTypeTexts, A.ExtraSearchType));
  std::vector<W> options;
  if (IsDelimitedSearchType(A.ExtraSearchType) && A.ExtraConcurrent)
    options.push_back(u"non-overlapping");
  if (A.ExtraCaseSensitive) options.push_back(u"case sensitive");
  if (A.ExtraCaseAdaptive) options.push_back(u"adapt case");
  AddWordOption(options, A.ExtraSearchType, A.ExtraDotAll, A.ExtraWholeWords);
  D.Options(options);
  DescribeItems(D, ActionPart(A, apExtra), kReplaceLabel);
}

void DescribeSectioning(Description& D, const TScandroftAction& A) {
  D.Line(kSectioningLabel, TextOf(kSectionTypeTexts, A.SectionType));
  if (A.SectionType >= scSplit && A.SectionType <= scSectionCollect) {
    D.Line(kSearchTypeLabel, TextOf(kSearchTypeTexts, A.SectionSearchType));
    std::vector<W> options;
    if (IsDelimitedSearchType(A.SectionSearchType) && A.SectionConcurrent)
      options.push_back(u"non-overlapping");
    if (A.SectionCaseSensitive) options.push_back(u"case sensitive");
    AddWordOption(options, A.SectionSearchType, A.SectionDotAll, A.SectionWholeWords);
    D.Options(options);
    DescribeItems(D, ActionPart(A, apSection),
                  A.SectionType == scSectionCollect ? kCollectLabel : W());
  }
  if (A.HasSections()) {
    std::vector<W> options;
    if (A.InvertResults) options.push_back(u"invert results");
    if (A.WholeSections) options.push_back(u"match whole sections only");
    if (A.ReplaceSections) options.push_back(u"collect/replace whole sections");
    if (A.SectionFindAll) options.push_back(u"list only sections matching all items");
    D.Options(options);
  }
}

void DescribeTargetAndBackup(Description& D, const TScandroftAction& A) {
  const TTargetType target = A.TargetType;
  WideString value(TextOf(kTargetTypeTexts, target));
  if (target == ttCopyModified || target == ttCopyAll || target == ttMove) {
    value += u" ";
    value += TextOf(kTargetDestTexts, A.TargetDest);
  }
  const bool located = target != ttSame && target != ttNone && target != ttDelete;
  if (located) value += u" \"" + Utf8ToWide(A.TargetLocation) + u"\" ";
  D.Line(kTargetLabel, value);
  if (A.ActionType == atCollect && located) {
    WideString encoding = A.TargetEncoding == dfBytes
                              ? WideString(u"original encoding")
                              : Utf8ToWide(DataFormatDescription(A.TargetEncoding));
    D.Continuation(encoding + u" " + WideString(TextOf(kLineBreakStyleTexts, A.TargetLineBreakStyle)));
  }
  if (target == ttNone || target == ttDelete) return;
  const TBackupType backup = A.BackupType;
  value = TextOf(kBackupTypeTexts, backup);
  if (backup >= btSingleBak && backup <= btSame) {
    value += u" ";
    value += TextOf(kBackupDestTexts, A.BackupDest);
  }
  if (backup != btNone && backup != btHistory && A.BackupDest != bdSameFolder)
    value += u" \"" + Utf8ToWide(A.BackupLocation) + u"\"";
  D.Line(kBackupLabel, value);
}

}  // namespace

int DescriptionLabelWidth() {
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

WideString GetDescription(const TScandroftAction& A) {
  Description d;
  d.Line(kActionTypeLabel, TextOf(kActionTypeTexts, A.ActionType));
  if (A.HasSearchText()) DescribeMainPart(d, A);
  if (A.ActionType == atReplace && A.ExtraEnabled) DescribeExtraPart(d, A);
  DescribeSectioning(d, A);
  if (A.HasTargetOptions()) DescribeTargetAndBackup(d, A);
  return d.Text;
}

WideString TScandroftAction::GetDescription() const { return scandroft::GetDescription(*this); }

WideString HexDump(std::string_view Bytes) {
  if (Bytes.empty()) return Blanks(53);
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  WideString out;
  for (std::size_t row = 0; row < Bytes.size(); row += 16) {
    if (row > 0) out += u"\r\n" + ContinuationIndent();
    const std::size_t n = std::min<std::size_t>(16, Bytes.size() - row);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += i == 8 ? u"  " : u" ";
      const auto b = static_cast<unsigned char>(Bytes[row + i]);
      out += kDigits[b >> 4];
      out += kDigits[b & 15];
    }
    out += Blanks(static_cast<int>(3 * (16 - n) + (n <= 8 ? 1 : 0)) + 3);
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(Bytes[row + i]);
      out += b < 32 ? u'\u00B7' : Default8BitToWideChar(b);
    }
  }
  return out;
}

AnsiString BytesToHex(std::string_view Bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  AnsiString out;
  out.reserve(Bytes.size() * 2);
  for (unsigned char b : Bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

AnsiString GetDefaultLabel(const TScandroftAction& A) {
  const TSearchType type = A.SearchType;
  const int itemCount = static_cast<int>(type == stHexList ? A.SearchBytesList.size()
                                                           : A.SearchTexts.size());
  const AnsiString search = IsHexSearchType(type) ? BytesToHex(A.SearchBytes) : WideToUtf8(A.SearchText);
  if (A.ActionType == atFind) {
    const bool copy = A.TargetType == ttCopyModified;
    if (!copy && A.TargetType != ttMove) return {};
    if (IsListSearchType(type))
      return Format(copy ? "Copy files containing %d steps" : "Move files containing %d steps",
                    itemCount);
    if (search.empty()) return copy ? "Copy files" : "Move files";
    return Format(copy ? "Copy files containing \"%s\"" : "Move files containing \"%s\"", search);
  }
  const bool replace = A.ActionType == atReplace;
  if (!replace && A.ActionType != atCollect) return {};
  if (IsDelimitedSearchType(type) && !A.SingleReplacementApplies())
    return Format(replace ? "Search and replace \"%s\"" : "Search and collect \"%s\"", search);
  if (IsListSearchType(type))
    return Format(replace ? "Search and replace %d steps" : "Search and collect %d steps",
                  itemCount);
  const AnsiString replacement =
      IsHexSearchType(type) ? BytesToHex(A.ReplacementBytes) : WideToUtf8(A.Replacement);
  return Format(replace ? "Search and replace \"%0:s\" with \"%1:s\""
                        : "Search for \"%0:s\" and collect \"%1:s\"",
                search, replacement);
}

}  // namespace scandroft
