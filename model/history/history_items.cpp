#include "model/history/history_items.h"

#include "platform/format.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

template <typename Item>
auto PartOf(Item& I) {
  using Part = std::conditional_t<std::is_const_v<Item>, TConstActionPart, TActionPart>;
  return Part{I.SearchType,      I.PrefixDelimiter, I.SearchDelimiter,  I.ReplaceDelimiter,
              I.SearchText,      I.Replacement,     I.SearchBytes,      I.ReplacementBytes,
              I.TextEnabled,     I.BytesEnabled,    I.TextLabels,       I.BytesLabels,
              I.SearchTexts,     I.Replacements,    I.SearchBytesList,  I.ReplacementBytesList};
}

// Copies a list: as many items as From has search entries, the other
// arrays read safely where From's are shorter.
template <typename T>
void CopyList(const TConstActionPart& From, const std::vector<bool>& FromEnabled,
              const std::vector<AnsiString>& FromLabels, const std::vector<T>& FromSearch,
              const std::vector<T>& FromReplace, std::vector<bool>& Enabled,
              std::vector<AnsiString>& Labels, std::vector<T>& Search, std::vector<T>& Replace) {
  const std::size_t n = FromSearch.size();
  Enabled.resize(n);
  Labels.resize(n);
  Search.resize(n);
  Replace.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Enabled[i] = i >= FromEnabled.size() || FromEnabled[i];
    Labels[i] = From.At(FromLabels, i);
    Search[i] = FromSearch[i];
    Replace[i] = From.At(FromReplace, i);
  }
}

// The fields of From's search type, into To.
void CopyPart(const TConstActionPart& From, TActionPart& To) {
  To.SearchType = From.SearchType;
  switch (From.SearchType) {
    case stLiteral:
    case stRegex:
      To.SearchText = From.SearchText;
      To.Replacement = From.Replacement;
      break;
    case stLiteralList:
    case stRegexList:
      CopyList(From, From.TextEnabled, From.TextLabels, From.SearchTexts, From.Replacements,
               To.TextEnabled, To.TextLabels, To.SearchTexts, To.Replacements);
      break;
    case stHex:
      To.SearchBytes = From.SearchBytes;
      To.ReplacementBytes = From.ReplacementBytes;
      break;
    case stHexList:
      CopyList(From, From.BytesEnabled, From.BytesLabels, From.SearchBytesList,
               From.ReplacementBytesList, To.BytesEnabled, To.BytesLabels, To.SearchBytesList,
               To.ReplacementBytesList);
      break;
    default:  // the delimited forms
      To.PrefixDelimiter = From.PrefixDelimiter;
      To.SearchDelimiter = From.SearchDelimiter;
      To.ReplaceDelimiter = From.ReplaceDelimiter;
      if (From.SearchType == stHexDelimited)
        To.SearchBytes = From.SearchBytes;
      else
        To.SearchText = From.SearchText;
  }
}

std::string Indexed(const char* Key, std::size_t Index) { return Key + std::to_string(Index); }

}  // namespace

THistorySearchTextItem THistorySearchTextItem::CreateFromAction(const TScandroftAction& Action,
                                                                TActionPartKind Part) {
  THistorySearchTextItem item;
  TActionPart to = PartOf(item);
  CopyPart(ActionPart(Action, Part), to);
  return item;
}

void THistorySearchTextItem::AssignTo(TScandroftAction& Action, TActionPartKind Part) const {
  TActionPart to = ActionPart(Action, Part);
  CopyPart(PartOf(*this), to);
}

void THistorySearchTextItem::SaveToIni(TCustomIniFile& Settings, const std::string& Section) const {
  Settings.EraseSection(Section);
  Settings.WriteString(Section, "SearchType", std::string(StoredName(SearchType)));
  const bool hex = IsHexSearchType(SearchType);
  if (IsListSearchType(SearchType)) {
    const std::size_t count = hex ? SearchBytesList.size() : SearchTexts.size();
    Settings.WriteInteger(Section, "Count", static_cast<int>(count));
    const TConstActionPart part = PartOf(*this);
    for (std::size_t i = 0; i < count; ++i) {
      Settings.WriteString(Section, Indexed("Label", i), part.At(hex ? BytesLabels : TextLabels, i));
      Settings.WriteBool(Section, Indexed("Enabled", i),
                         hex ? part.BytesItemEnabled(i) : part.TextItemEnabled(i));
      if (hex) {
        Settings.WriteString(Section, Indexed("SearchBytes", i), SearchBytesList[i]);
        Settings.WriteString(Section, Indexed("ReplaceBytes", i), part.At(ReplacementBytesList, i));
      } else {
        Settings.WriteString(Section, Indexed("SearchText", i), WideToUtf8(SearchTexts[i]));
        Settings.WriteString(Section, Indexed("ReplaceText", i), WideToUtf8(part.At(Replacements, i)));
      }
    }
    return;
  }
  if (!hex) Settings.WriteString(Section, "SearchText", WideToUtf8(SearchText));
  if (SearchType == stLiteral || SearchType == stRegex)
    Settings.WriteString(Section, "ReplaceText", WideToUtf8(Replacement));
  if (IsDelimitedSearchType(SearchType)) {
    Settings.WriteString(Section, "PrefixDelimiter", PrefixDelimiter);
    Settings.WriteString(Section, "SearchDelimiter", SearchDelimiter);
    Settings.WriteString(Section, "ReplaceDelimiter", ReplaceDelimiter);
  }
  if (hex) Settings.WriteString(Section, "SearchBytes", SearchBytes);
  if (SearchType == stHex) Settings.WriteString(Section, "ReplaceBytes", ReplacementBytes);
}

THistorySearchTextItem THistorySearchTextItem::LoadFromIni(const TCustomIniFile& Settings,
                                                           const std::string& Section) {
  THistorySearchTextItem item;
  auto text = [&](const std::string& Key) { return Settings.ReadString(Section, Key, ""); };
  auto wide = [&](const std::string& Key) { return Utf8ToWide(text(Key)); };
  const TSearchType type = StrToSearchType(Settings.ReadString(Section, "SearchType", "literal"));
  item.SearchType = type;
  const bool hex = IsHexSearchType(type);
  if (IsListSearchType(type)) {
    const int count = Settings.ReadInteger(Section, "Count", 0);
    if (count <= 0 || static_cast<std::size_t>(count) > Settings.ReadSection(Section).size())
      return item;
    const auto n = static_cast<std::size_t>(count);
    (hex ? item.BytesEnabled : item.TextEnabled).resize(n);
    (hex ? item.BytesLabels : item.TextLabels).resize(n);
    if (hex) {
      item.SearchBytesList.resize(n);
      item.ReplacementBytesList.resize(n);
    } else {
      item.SearchTexts.resize(n);
      item.Replacements.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
      (hex ? item.BytesLabels : item.TextLabels)[i] = text(Indexed("Label", i));
      (hex ? item.BytesEnabled : item.TextEnabled)[i] =
          Settings.ReadBool(Section, Indexed("Enabled", i), true);
      if (hex) {
        item.SearchBytesList[i] = text(Indexed("SearchBytes", i));
        item.ReplacementBytesList[i] = text(Indexed("ReplaceBytes", i));
      } else {
        item.SearchTexts[i] = wide(Indexed("SearchText", i));
        item.Replacements[i] = wide(Indexed("ReplaceText", i));
      }
    }
    return item;
  }
  if (!hex) item.SearchText = wide("SearchText");
  if (type == stLiteral || type == stRegex) item.Replacement = wide("ReplaceText");
  if (IsDelimitedSearchType(type)) {
    item.PrefixDelimiter = text("PrefixDelimiter");
    item.SearchDelimiter = text("SearchDelimiter");
    item.ReplaceDelimiter = text("ReplaceDelimiter");
  }
  if (hex) item.SearchBytes = text("SearchBytes");
  if (type == stHex) item.ReplacementBytes = text("ReplaceBytes");
  return item;
}

AnsiString THistorySearchTextItem::AbbreviateText(const AnsiString& Text, bool Paired, bool Short) {
  const std::size_t limit = Short ? 15 : Paired ? 45 : 90;
  std::size_t characters = 0, at = 0;
  while (at < Text.size()) {
    if (characters == limit) return Text.substr(0, at) + "...";
    const std::size_t length = Utf8SequenceLength(AnsiStringView(Text).substr(at));
    at += length ? length : 1;
    ++characters;
  }
  return Text;
}

AnsiString THistorySearchTextItem::GetCaption(bool WithReplacement) const {
  const bool hex = IsHexSearchType(SearchType);
  if (IsListSearchType(SearchType)) {
    const std::size_t count = hex ? SearchBytesList.size() : SearchTexts.size();
    const TConstActionPart part = PartOf(*this);
    AnsiString caption;
    for (std::size_t i = 0; i < count && i < 6; ++i) {
      AnsiString label = part.At(hex ? BytesLabels : TextLabels, i);
      if (label.empty()) label = hex ? SearchBytesList[i] : WideToUtf8(SearchTexts[i]);
      if (i > 0) caption += ", ";
      caption += AbbreviateText(label, false, true);
    }
    if (count > 6) caption += ", ... (" + Format("%d steps", static_cast<int>(count)) + ")";
    return caption;
  }
  const AnsiString search = hex ? SearchBytes : WideToUtf8(SearchText);
  if (IsDelimitedSearchType(SearchType)) return AbbreviateText(search, false, false);
  AnsiString caption = AbbreviateText(search, WithReplacement, false);
  if (WithReplacement)
    caption += " -> " + AbbreviateText(hex ? ReplacementBytes : WideToUtf8(Replacement), true, false);
  return caption;
}

}  // namespace scandroft
