// Reading the "action" element. Labels, delimiters and locations are taken
// from the attribute or element text unchanged (a delimiter of one blank or
// CR LF must survive); only names, numbers and flags go through the
// reader's trimming views.
#include <climits>
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "model/action/action.h"
#include "model/action/action_part.h"
#include "model/action/part_names.h"
#include "platform/numbers.h"

namespace scandroft {

namespace {

using actionxml::kCollectNames;
using actionxml::kReplaceNames;
using actionxml::TPartNames;

// What a run may search for in one part (the matcher's own limit).
constexpr std::size_t kMaxActionText = 16777216;
// ReadSearchItem puts this message in place for the search items, while the other texts of the
// action get kOtherTooLong. Both spell out the number by hand, so they must change together with
// kMaxActionText.
constexpr const char* kTextTooLong =
    "Search text too long: the search texts of an action part may hold 16,777,216 characters (or bytes, in a "
    "hex search) together.  Split the search into several actions.";
constexpr const char* kOtherTooLong = "A text of the action is too long: it may hold 16,777,216 characters.";
// ReadFromXML takes the limit itself from PATH_MAX, but the message has 4,096 typed into it. On a
// platform with another PATH_MAX the build stops here instead of showing the user a wrong number.
static_assert(PATH_MAX == 4096, "the message names the limit");
constexpr const char* kValueTooLong = "The attribute \"%s\" of the action is too long: it may hold " "4,096 characters.";

AnsiString ElementText(TVXXMLReader& r, const char* element) {
  WideString text;
  r.ReadElementText(element, text);
  return WideToUtf8(text);
}

// "searchtext" or "searchbytes": a new item of a list form, else the
// single text when the element has any.
void ReadSearchItem(TVXXMLReader& r, TActionPart& p, bool asBytes) {
  const char* element = asBytes ? "searchbytes" : "searchtext";
  // SearchType must already hold the value from the file, because it decides whether this element
  // adds a list entry or sets the single field.
  const bool list = IsListSearchType(p.SearchType);
  AnsiString label;
  bool enabled = true;
  while (r.NextAttribute()) {
    if (r.Name == "label") {
      label = WideToUtf8(r.Value);
    } else if (r.Name == "enabled") {
      // A single form has no array to keep the flag in, so there the attribute is accepted but its
      // value is not looked at. The label of a single form is dropped in the same way.
      if (list) enabled = r.ValueAsBoolean();
    } else {
      RaiseXMLInvalidAttribute(r.Name, asBytes ? "SearchBytes" : "SearchText");
    }
  }
  // An empty element leaves a single text as it was. In a list it must still become an entry, or
  // all later items would move up by one: of three items with the second empty, the third has to
  // stay at index 2 to meet its own replacement.
  if (!list && !r.HasContent) return;
  // Starts from a copy of the limits in force, so that only the message changes and the lengths
  // set by ReadFromXML go on applying.
  TVXXMLReader::TLengthLimits limits = r.LengthLimits();
  const TVXXMLReader::TLengthLimits before = limits;
  limits.TextMessage = kTextTooLong;
  r.SetLengthLimits(limits);
  // A destructor puts the old limits back on the early returns for single forms and when the
  // reader throws. It holds a reference to the earlier limits, so that variable must be declared
  // before this object in order to outlive it.
  struct TRestore {
    ~TRestore() { R.SetLengthLimits(Before); }
    TVXXMLReader& R;
    const TVXXMLReader::TLengthLimits& Before;
  } restore{r, before};
  if (asBytes) {
    AnsiString bytes;
    r.ReadElementHex(element, bytes);
    if (!list) {
      p.SearchBytes = std::move(bytes);
      return;
    }
    // The three arrays grow together, and only after the content was read without an error, so
    // index i means the same item in each of them.
    p.BytesEnabled.push_back(enabled);
    p.BytesLabels.push_back(std::move(label));
    p.SearchBytesList.push_back(std::move(bytes));
  } else {
    WideString text;
    r.ReadElementText(element, text);
    if (!list) {
      p.SearchText = std::move(text);
      return;
    }
    p.TextEnabled.push_back(enabled);
    p.TextLabels.push_back(std::move(label));
    p.SearchTexts.push_back(std::move(text));
  }
}

// "replacetext", "replacebytes" and the collect twins: no attributes; a
// new entry for a list form, else the single one when there is content.
void ReadReplacement(TVXXMLReader& r, TActionPart& p, const TPartNames& names, bool asBytes) {
  // This comes before the test for content, so an element that is otherwise empty is checked as
  // well.
  if (r.InStartTag) RaiseXMLNoAttributes(asBytes ? names.ReplaceBytesType : names.ReplaceTextType);
  const bool list = IsListSearchType(p.SearchType);
  if (!list && !r.HasContent) return;
  if (asBytes) {
    AnsiString bytes;
    r.ReadElementHex(names.ReplaceBytes, bytes);
    // Replacements are appended in their own order and meet their search items by index alone. The
    // elements A, B, X, Y, with A and B as searches, pair A with X and B with Y. Whether the
    // counts agree can be judged only after the last child, so the callers do that.
    if (list)
      p.ReplacementBytesList.push_back(std::move(bytes));
    else
      p.ReplacementBytes = std::move(bytes);
  } else {
    WideString text;
    r.ReadElementText(names.ReplaceText, text);
    if (list)
      p.Replacements.push_back(std::move(text));
    else
      p.Replacement = std::move(text);
  }
}

// One child element of a part; false when the current element is none of
// a part's.
bool ReadPartChild(TVXXMLReader& r, TActionPart& p, const TPartNames& names) {
  // This is a reference to the reader's own Name, which changes as the reader moves on. It may be
  // compared until a branch reads the element, but not used after that.
  const AnsiString& name = r.Name;
  if (name == "prefixdelimiter") {
    p.PrefixDelimiter = ElementText(r, "prefixdelimiter");
  } else if (name == "searchdelimiter") {
    p.SearchDelimiter = ElementText(r, "searchdelimiter");
  } else if (name == names.ThirdDelimiter) {
    // The name of this element depends on the part: the sectioning part passes kCollectNames, the
    // other two kReplaceNames.
    p.ReplaceDelimiter = ElementText(r, names.ThirdDelimiter);
  } else if (name == "searchtext") {
    ReadSearchItem(r, p, false);
  } else if (name == "searchbytes") {
    ReadSearchItem(r, p, true);
  } else if (name == names.ReplaceText) {
    ReadReplacement(r, p, names, false);
  } else if (name == names.ReplaceBytes) {
    ReadReplacement(r, p, names, true);
  } else {
    // Nothing of the element has been read at this point, so ReadFromXML can still try its own
    // child names on it.
    return false;
  }
  return true;
}

// An attribute that is absent leaves the value set by Clear, which is why the writer may omit
// defaults. An unknown name is an error and is not skipped.
void ReadAttributes(TVXXMLReader& r, TScandroftAction& a) {
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "actiontype") a.ActionType = StrToActionType(r.ValueAsAnsi());
    else if (name == "searchtype") a.SearchType = StrToSearchType(r.ValueAsAnsi());
    else if (name == "concurrent") a.Concurrent = r.ValueAsBoolean();
    else if (name == "casesensitive") a.CaseSensitive = r.ValueAsBoolean();
    else if (name == "caseadaptive") a.CaseAdaptive = r.ValueAsBoolean();
    else if (name == "wholewords") a.WholeWords = r.ValueAsBoolean();
    else if (name == "dotall") a.DotAll = r.ValueAsBoolean();
    else if (name == "findall") a.FindAll = r.ValueAsBoolean();
    else if (name == "groupfiles") a.GroupFiles = r.ValueAsBoolean();
    else if (name == "groupmatches") a.GroupMatches = r.ValueAsBoolean();
    else if (name == "collectsort") a.CollectSort = StrToResultsSortMatchesOption(r.ValueAsAnsi());
    else if (name == "collectminimum") a.CollectMinimum = StrToInt(r.ValueAsAnsi());
    else if (name == "targettype") a.TargetType = StrToTargetType(r.ValueAsAnsi());
    else if (name == "targetdest") a.TargetDest = StrToTargetDest(r.ValueAsAnsi());
    else if (name == "targetlocation") a.TargetLocation = WideToUtf8(r.Value);
    else if (name == "targetencoding") a.TargetEncoding = ValueAsDataFormat(r.ValueAsAnsi());
    else if (name == "targetlinebreakstyle") a.TargetLineBreakStyle = StrToLineBreakStyle(r.ValueAsAnsi());
    else if (name == "targetdelimiter") a.TargetDelimiter = WideToUtf8(r.Value);
    else if (name == "backuptype") a.BackupType = StrToBackupType(r.ValueAsAnsi());
    else if (name == "backupdest") a.BackupDest = StrToBackupDest(r.ValueAsAnsi());
    else if (name == "backuplocation") a.BackupLocation = WideToUtf8(r.Value);
    else RaiseXMLInvalidAttribute(name, "Action");
  }
}

// Unlike the main and sectioning parts, a list here gets no missing replacements filled in: two
// search items without any replacement are refused. The writer fits this, as it writes the
// replacements of this part whenever it writes the part.
void ReadExtraProcessing(TVXXMLReader& r, TScandroftAction& a) {
  static constexpr char kType[] = "Action/extraprocessing";
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "enable") a.ExtraEnabled = r.ValueAsBoolean();
    else if (name == "searchtype") a.ExtraSearchType = StrToSearchType(r.ValueAsAnsi());
    else if (name == "concurrent") a.ExtraConcurrent = r.ValueAsBoolean();
    else if (name == "casesensitive") a.ExtraCaseSensitive = r.ValueAsBoolean();
    else if (name == "caseadaptive") a.ExtraCaseAdaptive = r.ValueAsBoolean();
    else if (name == "wholewords") a.ExtraWholeWords = r.ValueAsBoolean();
    else if (name == "dotall") a.ExtraDotAll = r.ValueAsBoolean();
    else RaiseXMLInvalidAttribute(name, kType);
  }
  // Remembered now because reading the children moves the reader on. The check of the end tag
  // below needs to know whether there was one: after "/>" there is no closing name to compare.
  const bool content = r.HasContent;
  if (content) {
    TActionPart part = ActionPart(a, apExtra);
    while (r.NextElement())
      if (!ReadPartChild(r, part, kReplaceNames)) RaiseXMLInvalidChild(r.Name, kType);
  }
  // Text and byte lists are compared separately. The kind not in use has zero entries on both
  // sides and passes, and so does a part in a single form.
  if (a.ExtraReplacements.size() != a.ExtraSearchTexts.size() ||
      a.ExtraReplacementBytesList.size() != a.ExtraSearchBytesList.size())
    throw EVXXMLReader(
        "The number of search items and replacement items in the extra processing part of a "
        "Scandroft action must be identical.");
  // When NextElement finds no further child, the reader's Name holds the name of the end tag.
  if (content && r.Name != "extraprocessing") RaiseXMLTagMismatch("extraprocessing", r.Name);
}

// An empty collected list is filled to the search list's length; any
// other difference is an error.
template <typename T>
void MatchCollectList(const std::vector<T>& search, std::vector<T>& collect) {
  // With three search items, no collect entries become three empty ones, while two collect entries
  // raise the error. The filling is needed because the writer stores collect texts only for
  // scSectionCollect, so lists of the other searched section types come back without them.
  if (search.empty()) return;
  if (collect.empty()) collect.resize(search.size());
  if (collect.size() != search.size())
    throw EVXXMLReader(
        "The number of search items and collect items in the sectioning part of a Scandroft "
        "action must be identical.");
}

void ReadSectioning(TVXXMLReader& r, TScandroftAction& a) {
  static constexpr char kType[] = "Action/sectioning";
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "sectiontype") a.SectionType = StrToSectionType(r.ValueAsAnsi());
    else if (name == "searchtype") a.SectionSearchType = StrToSearchType(r.ValueAsAnsi());
    else if (name == "concurrent") a.SectionConcurrent = r.ValueAsBoolean();
    else if (name == "casesensitive") a.SectionCaseSensitive = r.ValueAsBoolean();
    else if (name == "wholewords") a.SectionWholeWords = r.ValueAsBoolean();
    else if (name == "dotall") a.SectionDotAll = r.ValueAsBoolean();
    else if (name == "invertresults") a.InvertResults = r.ValueAsBoolean();
    else if (name == "wholesections") a.WholeSections = r.ValueAsBoolean();
    else if (name == "replacesections") a.ReplaceSections = r.ValueAsBoolean();
    else if (name == "findall") a.SectionFindAll = r.ValueAsBoolean();
    else RaiseXMLInvalidAttribute(name, kType);
  }
  // Kept for the end tag check after the children, as in ReadExtraProcessing.
  const bool content = r.HasContent;
  if (content) {
    TActionPart part = ActionPart(a, apSection);
    while (r.NextElement())
      if (!ReadPartChild(r, part, kCollectNames)) RaiseXMLInvalidChild(r.Name, kType);
  }
  // Called for both kinds of list. The one without search items returns at once.
  MatchCollectList(a.SectionSearchTexts, a.SectionCollectTexts);
  MatchCollectList(a.SectionSearchBytesList, a.SectionCollectBytesList);
  if (content && r.Name != "sectioning") RaiseXMLTagMismatch("sectioning", r.Name);
}

void ReadComments(TVXXMLReader& r, TScandroftAction& a) {
  // White space before ">" is no attribute here.
  if (r.NextAttribute()) RaiseXMLNoAttributes("Action/comments");
  // Clearing before the test for content means that a later comments element replaces an earlier
  // one, even when the later one is empty.
  a.Comments.clear();
  if (!r.HasContent) return;
  r.ReadText(a.Comments);
  // The text ends at the next tag. If that opens a child it is an error, otherwise it is the end
  // tag and its name is checked next.
  if (r.NextElement()) RaiseXMLNoChildElements("Action/comments");
  if (r.Name != "comments") RaiseXMLTagMismatch("comments", r.Name);
}

// Makes the main lists agree in length: one replacement per item, or the
// single replacement taken from the first entry.
void ReconcileMainLists(TScandroftAction& a) {
  if (IsListSearchType(a.SearchType)) {
    if (a.SingleReplacementApplies()) {
      // The one stored replacement serves every item; the items' own are
      // not stored and come back empty.
      if (!a.Replacements.empty()) a.Replacement = a.Replacements.front();
      // The first entry has to be copied out before this line overwrites it. With three items and
      // one stored text "x", Replacement becomes "x" and Replacements holds three empty strings.
      a.Replacements.assign(a.SearchTexts.size(), WideString());
      if (!a.ReplacementBytesList.empty()) a.ReplacementBytes = a.ReplacementBytesList.front();
      a.ReplacementBytesList.assign(a.SearchBytesList.size(), AnsiString());
    } else {
      // An action without a replacement part, such as a plain search, is written without
      // replacements, so none at all is valid and is filled up. A partly filled list is not, since
      // the missing entries could belong to any item.
      if (a.Replacements.empty()) a.Replacements.resize(a.SearchTexts.size());
      if (a.ReplacementBytesList.empty()) a.ReplacementBytesList.resize(a.SearchBytesList.size());
      if (a.Replacements.size() != a.SearchTexts.size() ||
          a.ReplacementBytesList.size() != a.SearchBytesList.size())
        throw EVXXMLReader(
            "The number of search items and replacement items in the main part of a Scandroft "
            "action must be identical.");
    }
  }
  // Done for every search type. Without list items the search arrays are empty, and these become
  // empty too.
  a.Replacements2.resize(a.SearchTexts.size());
  a.Replacements3.resize(a.SearchTexts.size());
  a.ReplacementBytesList2.resize(a.SearchBytesList.size());
  a.ReplacementBytesList3.resize(a.SearchBytesList.size());
}

}  // namespace

// The object is owned here while it is being read, so an error frees the half-filled action and
// the caller receives only the exception.
std::unique_ptr<TScandroftAction> TScandroftAction::CreateFromXML(TVXXMLReader& reader) {
  auto action = std::make_unique<TScandroftAction>();
  action->ReadFromXML(reader);
  return action;
}

void TScandroftAction::ReadFromXML(TVXXMLReader& reader) {
  // Needed for an object that was used before: list items are appended and absent attributes are
  // skipped, so old entries and settings would otherwise mix with the new ones.
  Clear();
  // A text or path past what a run could take is refused where the reading
  // reaches it, not after a huge one is read whole.
  struct TLimits {
    // Saves the caller's limits before replacing them. The destructor restores them on an
    // exception too, so the rest of the caller's document is read under its own limits.
    explicit TLimits(TVXXMLReader& r) : Reader(r), Before(r.LengthLimits()) {
      TVXXMLReader::TLengthLimits limits;
      limits.Text = kMaxActionText;
      limits.TextMessage = kOtherTooLong;
      // This bounds every attribute value read while the action is open, so labels and the target
      // delimiter fall under it as well as the two locations.
      limits.Value = PATH_MAX;
      limits.ValueMessage = kValueTooLong;
      r.SetLengthLimits(limits);
    }
    ~TLimits() { Reader.SetLengthLimits(Before); }
    TVXXMLReader& Reader;
    TVXXMLReader::TLengthLimits Before;
  } limits(reader);
  // Must come before the children: the search type read here tells ReadSearchItem and
  // ReadReplacement where their content goes.
  ReadAttributes(reader, *this);
  if (reader.HasContent) {
    TActionPart main = ActionPart(*this, apMain);
    while (reader.NextElement()) {
      // The main part has no element of its own. Its children stand directly in the action, next
      // to the elements of the other parts.
      if (ReadPartChild(reader, main, kReplaceNames)) continue;
      if (reader.Name == "extraprocessing")
        ReadExtraProcessing(reader, *this);
      else if (reader.Name == "sectioning")
        ReadSectioning(reader, *this);
      else if (reader.Name == "comments")
        ReadComments(reader, *this);
      else
        RaiseXMLInvalidChild(reader.Name, "Action");
    }
  } else {
    // "/>" leaves no end tag; what the caller checks is the element's name.
    reader.Name = "action";
  }
  // Waits until all children are read, because search items and replacements may come in any order
  // and only the final counts can be compared.
  ReconcileMainLists(*this);
}

}  // namespace scandroft
