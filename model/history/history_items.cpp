/*
 * Copies the search and replacement settings of one part of an action into a history item and
 * back, keeps such items in settings sections, and builds short captions for them. Both directions
 * of the action copy go through one routine working on views of the fields, so they carry the same
 * fields for a given search type. The search type decides everywhere which fields count: single
 * text, single bytes, a list of either, or a delimited form. Saving and loading must therefore
 * agree on key names and on the keys each type uses.
 */
#include "model/history/history_items.h"

#include "platform/format.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

// Builds a view whose members refer to the item's own fields, so writing through it changes the
// item. A const item gives the const view, which is how the const methods can share this code.
template <typename Item>
auto PartOf(Item& i) {
  using Part = std::conditional_t<std::is_const_v<Item>, TConstActionPart, TActionPart>;
  // The initializers are matched by position, so their order has to follow the member order of
  // both view types.
  return Part{i.SearchType,      i.PrefixDelimiter, i.SearchDelimiter,  i.ReplaceDelimiter,
              i.SearchText,      i.Replacement,     i.SearchBytes,      i.ReplacementBytes,
              i.TextEnabled,     i.BytesEnabled,    i.TextLabels,       i.BytesLabels,
              i.SearchTexts,     i.Replacements,    i.SearchBytesList,  i.ReplacementBytesList};
}

// Copies a list: as many items as From has search entries, the other
// arrays read safely where From's are shorter.
template <typename T>
void CopyList(const TConstActionPart& from, const std::vector<bool>& fromEnabled,
              const std::vector<AnsiString>& fromLabels, const std::vector<T>& fromSearch,
              const std::vector<T>& fromReplace, std::vector<bool>& enabled,
              std::vector<AnsiString>& labels, std::vector<T>& search, std::vector<T>& replace) {
  // The search list alone sets the length: extra labels, flags or replacements are dropped, and
  // missing ones are filled in.
  const std::size_t n = fromSearch.size();
  enabled.resize(n);
  labels.resize(n);
  search.resize(n);
  replace.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An entry without a flag counts as enabled: three searches with the single flag false give
    // false, true, true.
    enabled[i] = i >= fromEnabled.size() || fromEnabled[i];
    labels[i] = from.At(fromLabels, i);
    search[i] = fromSearch[i];
    replace[i] = from.At(fromReplace, i);
  }
}

// The fields of From's search type, into To.
void CopyPart(const TConstActionPart& from, TActionPart& to) {
  // Only the fields this type uses are written below; the target's other fields keep what they
  // held, so assigning a literal item leaves an action's lists alone.
  to.SearchType = from.SearchType;
  switch (from.SearchType) {
    case stLiteral:
    case stRegex:
      to.SearchText = from.SearchText;
      to.Replacement = from.Replacement;
      break;
    case stLiteralList:
    case stRegexList:
      CopyList(from, from.TextEnabled, from.TextLabels, from.SearchTexts, from.Replacements,
               to.TextEnabled, to.TextLabels, to.SearchTexts, to.Replacements);
      break;
    case stHex:
      to.SearchBytes = from.SearchBytes;
      to.ReplacementBytes = from.ReplacementBytes;
      break;
    case stHexList:
      CopyList(from, from.BytesEnabled, from.BytesLabels, from.SearchBytesList,
               from.ReplacementBytesList, to.BytesEnabled, to.BytesLabels, to.SearchBytesList,
               to.ReplacementBytesList);
      break;
    // No replacement field is copied for these types, only the three delimiters and the one search
    // text or byte string.
    default:  // the delimited forms
      to.PrefixDelimiter = from.PrefixDelimiter;
      to.SearchDelimiter = from.SearchDelimiter;
      to.ReplaceDelimiter = from.ReplaceDelimiter;
      if (from.SearchType == stHexDelimited)
        to.SearchBytes = from.SearchBytes;
      else
        to.SearchText = from.SearchText;
  }
}

// Key of one list entry, counted from 0: "Label" and 2 give "Label2".
std::string Indexed(const char* key, std::size_t index) { return key + std::to_string(index); }

}  // namespace

THistorySearchTextItem THistorySearchTextItem::CreateFromAction(const TScandroftAction& action,
                                                                TActionPartKind part) {
  THistorySearchTextItem item;
  TActionPart to = PartOf(item);
  CopyPart(ActionPart(action, part), to);
  return item;
}

void THistorySearchTextItem::AssignTo(TScandroftAction& action, TActionPartKind part) const {
  TActionPart to = ActionPart(action, part);
  CopyPart(PartOf(*this), to);
}

void THistorySearchTextItem::SaveToIni(TCustomIniFile& settings, const std::string& section) const {
  // Erasing first keeps entries of a longer list, or keys of another search type, from surviving
  // in a reused section. Leftover keys would also loosen the count check made when loading.
  settings.EraseSection(section);
  settings.WriteString(section, "SearchType", std::string(StoredName(SearchType)));
  const bool hex = IsHexSearchType(SearchType);
  if (IsListSearchType(SearchType)) {
    const std::size_t count = hex ? SearchBytesList.size() : SearchTexts.size();
    settings.WriteInteger(section, "Count", static_cast<int>(count));
    const TConstActionPart part = PartOf(*this);
    for (std::size_t i = 0; i < count; ++i) {
      // Labels and replacements may be shorter than the search list, so they are read through At,
      // while the search entries can be indexed directly.
      settings.WriteString(section, Indexed("Label", i), part.At(hex ? BytesLabels : TextLabels, i));
      settings.WriteBool(section, Indexed("Enabled", i),
                         hex ? part.BytesItemEnabled(i) : part.TextItemEnabled(i));
      if (hex) {
        settings.WriteString(section, Indexed("SearchBytes", i), SearchBytesList[i]);
        settings.WriteString(section, Indexed("ReplaceBytes", i), part.At(ReplacementBytesList, i));
      } else {
        // Text is wide in memory and UTF-8 in the settings; byte strings are written as they
        // stand.
        settings.WriteString(section, Indexed("SearchText", i), WideToUtf8(SearchTexts[i]));
        settings.WriteString(section, Indexed("ReplaceText", i), WideToUtf8(part.At(Replacements, i)));
      }
    }
    return;
  }
  if (!hex) settings.WriteString(section, "SearchText", WideToUtf8(SearchText));
  if (SearchType == stLiteral || SearchType == stRegex)
    settings.WriteString(section, "ReplaceText", WideToUtf8(Replacement));
  if (IsDelimitedSearchType(SearchType)) {
    settings.WriteString(section, "PrefixDelimiter", PrefixDelimiter);
    settings.WriteString(section, "SearchDelimiter", SearchDelimiter);
    settings.WriteString(section, "ReplaceDelimiter", ReplaceDelimiter);
  }
  if (hex) settings.WriteString(section, "SearchBytes", SearchBytes);
  if (SearchType == stHex) settings.WriteString(section, "ReplaceBytes", ReplacementBytes);
}

THistorySearchTextItem THistorySearchTextItem::LoadFromIni(const TCustomIniFile& settings,
                                                           const std::string& section) {
  THistorySearchTextItem item;
  auto text = [&](const std::string& key) { return settings.ReadString(section, key, ""); };
  auto wide = [&](const std::string& key) { return Utf8ToWide(text(key)); };
  // A section without a stored type is read as a literal search.
  const TSearchType type = StrToSearchType(settings.ReadString(section, "SearchType", "literal"));
  item.SearchType = type;
  const bool hex = IsHexSearchType(type);
  if (IsListSearchType(type)) {
    const int count = settings.ReadInteger(section, "Count", 0);
    // Bounds a damaged count before memory is reserved for it. Each saved entry has four keys, so
    // a list of 3 has 14 with the type and count, and a genuine count always passes. A refused
    // count returns the item with its type set and its list empty.
    if (count <= 0 || static_cast<std::size_t>(count) > settings.ReadSection(section).size())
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
          settings.ReadBool(section, Indexed("Enabled", i), true);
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

AnsiString THistorySearchTextItem::AbbreviateText(const AnsiString& text, bool paired, bool shortForm) {
  // Limits count UTF-8 sequences, not bytes, and exclude the dots.
  const std::size_t limit = shortForm ? 15 : paired ? 45 : 90;
  std::size_t characters = 0, at = 0;
  while (at < text.size()) {
    // Tested before the next character is taken, so with a limit of 15 a text of exactly 15 comes
    // back whole, and one of 16 becomes its first 15 plus "...".
    if (characters == limit) return text.substr(0, at) + "...";
    const std::size_t length = Utf8SequenceLength(AnsiStringView(text).substr(at));
    // A length of 0 still moves on one byte; otherwise the loop would never end.
    at += length ? length : 1;
    ++characters;
  }
  return text;
}

AnsiString THistorySearchTextItem::GetCaption(bool withReplacement) const {
  const bool hex = IsHexSearchType(SearchType);
  if (IsListSearchType(SearchType)) {
    const std::size_t count = hex ? SearchBytesList.size() : SearchTexts.size();
    const TConstActionPart part = PartOf(*this);
    AnsiString caption;
    for (std::size_t i = 0; i < count && i < 6; ++i) {
      AnsiString label = part.At(hex ? BytesLabels : TextLabels, i);
      // An unlabelled entry is shown by its search text or bytes.
      if (label.empty()) label = hex ? SearchBytesList[i] : WideToUtf8(SearchTexts[i]);
      if (i > 0) caption += ", ";
      caption += AbbreviateText(label, false, true);
    }
    // Six entries get no suffix; eight show the first six and then ", ... (8 steps)".
    if (count > 6) caption += ", ... (" + Format("%d steps", static_cast<int>(count)) + ")";
    return caption;
  }
  const AnsiString search = hex ? SearchBytes : WideToUtf8(SearchText);
  // Delimited forms and lists ignore withReplacement, having no single replacement to show.
  if (IsDelimitedSearchType(SearchType)) return AbbreviateText(search, false, false);
  // With a replacement each side gets 45 characters; a search shown alone gets 90.
  AnsiString caption = AbbreviateText(search, withReplacement, false);
  if (withReplacement)
    caption += " -> " + AbbreviateText(hex ? ReplacementBytes : WideToUtf8(Replacement), true, false);
  return caption;
}

}  // namespace scandroft
