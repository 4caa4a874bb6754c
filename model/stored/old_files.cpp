/*
 * Reads the binary files of format versions 1 and 2 and turns them into a selection and an action
 * of the current model. IsOldBinaryFile must come first, as it leaves the stream just behind the
 * header, where the Load methods start. These read the version and kind, then copy the body into
 * plain store fields, in an order that differs between the versions. ToFileSelection and ToAction
 * then build the model objects from those fields without touching the stream.
 */
#include "model/stored/old_files.h"

#include <algorithm>
#include <cstring>

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/stored/selection_access.h"
#include "pattern/syntax/regex_grammar.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// An array of single characters has no closing NUL, so sizeof is exactly the 10 bytes to compare.
constexpr char kHeader[10] = {'S', 'c', 'a', 'n', 'd', 'r', 'o', 'f', 't', 0x1A};

std::int64_t BytesLeft(TStream& stream) { return stream.Size() - stream.Position(); }

std::uint8_t ReadByte(TStream& stream) {
  std::uint8_t b = 0;
  stream.ReadBuffer(&b, 1);
  return b;
}

// The lowest byte comes first: 01 02 00 00 gives 513, and four FF bytes give -1. The bytes are
// widened to unsigned before shifting because a high last byte would not fit a signed int.
std::int32_t ReadInt32(TStream& stream) {
  std::uint8_t b[4];
  stream.ReadBuffer(b, 4);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) |
                                   static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 |
                                   static_cast<std::uint32_t>(b[3]) << 24);
}

[[noreturn]] void RaiseDamaged() {
  throw EReadError("Stream read error");
}

// Values of the enumerations a byte must name; a damaged file gets a clear
// error rather than an action with an undefined value.
std::uint8_t CheckedByte(TStream& stream, std::uint8_t highest) {
  const std::uint8_t value = ReadByte(stream);
  if (value > highest)
    throw Exception(
        "An invalid value was found in the file you are trying to open.  Most likely, the file "
        "has been damaged.");
  return value;
}

WideString Decode(const AnsiString& bytes) { return DecodeText(bytes, SystemDataFormat); }
AnsiString DecodeToUtf8(const AnsiString& bytes) { return WideToUtf8(Decode(bytes)); }

}  // namespace

// On a match the stream stays behind the header, ready for ReadHeader. Otherwise, also when the
// file is shorter than the header, it goes back to position 0 so that another reader can try.
bool IsOldBinaryFile(TStream& stream) {
  char head[sizeof kHeader];
  const std::size_t got = stream.Read(head, sizeof head);
  if (got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0) return true;
  stream.SetPosition(0);
  return false;
}

void TCompatibilityStore::ReadHeader(TStream& stream) {
  Version = ReadByte(stream);
  Kind = ReadByte(stream);
  if (Version == 0 || Version > 2)
    throw Exception(
        "This file was created with a more recent version of Scandroft.  Please upgrade your "
        "copy of Scandroft.");
}

// A string is a four-byte length followed by that many bytes. A zero or negative length gives an
// empty string.
AnsiString TCompatibilityStore::ReadString(TStream& stream) {
  const std::int32_t length = ReadInt32(stream);
  if (length <= 0) return {};
  // Tested before memory is taken: a damaged length of 2,000,000,000 in a file of 50 bytes raises
  // an error instead of allocating that much.
  if (length > BytesLeft(stream)) RaiseDamaged();
  AnsiString text(static_cast<std::size_t>(length), '\0');
  stream.ReadBuffer(text.data(), text.size());
  return text;
}

// ---- File lists ----------------------------------------------------------------

void TStoreFileList::ReadFileListV1(TStream& stream) {
  Folders = ReadString(stream);
  Subfolders = ReadByte(stream) != 0;
  Masks = ReadString(stream);
}

void TStoreFileList::ReadFileListV2(TStream& stream) {
  Folders = ReadString(stream);
  Masks = ReadString(stream);
  const std::uint8_t flags = ReadByte(stream);
  // Version 2 packs the options into bits: 5 is 1 + 4, so subfolders are searched and the masks
  // exclude.
  Subfolders = flags & 1;
  SearchArchives = flags & 2;
  ExcludeMasks = flags & 4;
}

void TStoreFileList::Load(TStream& stream) {
  ReadHeader(stream);
  if (Version == 2) {
    ReadFileListV2(stream);
    return;
  }
  // In version 1 the file list stands at the end of an action, so the whole action is read to
  // reach it. The header is already consumed, which is why Version and Kind are copied and
  // ReadActionV1 is called instead of Load. SearchArchives comes from the action's options byte.
  TStoreAction scratch;
  scratch.Version = Version;
  scratch.Kind = Kind;
  scratch.ReadActionV1(stream);
  Folders = scratch.Folders;
  Masks = scratch.Masks;
  Subfolders = scratch.Subfolders;
  SearchArchives = scratch.SearchArchives;
  ExcludeMasks = scratch.ExcludeMasks;
}

std::unique_ptr<TScandroftFileSelection> TStoreFileList::ToFileSelection() const {
  auto selection = std::make_unique<TScandroftFileSelection>();
  // Walking back from the end, quotes toggle and vanish; "," and ";"
  // outside them end a folder.
  AnsiString lines = Folders;
  // Going backwards keeps the positions still to be visited valid when a quote is erased. The text
  // "/a,b";/c first turns its semicolon into a line break, then keeps the comma because it lies
  // between quotes, and ends as the two lines /a,b and /c.
  bool quoted = false;
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == '"') {
      quoted = !quoted;
      lines.erase(i, 1);
    } else if (!quoted && (lines[i] == ',' || lines[i] == ';')) {
      lines[i] = '\n';
    }
  }
  std::size_t start = 0;
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == AnsiString::npos) end = lines.size();
    AnsiString line = lines.substr(start, end - start);
    start = end + 1;
    // Control characters such as a carriage return count as blank too. The cast matters where char
    // is signed: bytes from 0x80 up would be negative and be trimmed as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!line.empty() && blank(line.back())) line.pop_back();
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    if (line.empty()) continue;
    line = DecodeToUtf8(line);
    if (line.back() != '/') line += '/';
    // A path the selection cannot place (a drive letter) is skipped.
    auto* folder = dynamic_cast<TFSFolder*>(
        PlaceSelectionPath(*selection, line, false, true, true));
    // The cast also gives null for an item that is not a folder, and such an item is skipped in
    // the same way.
    if (!folder) continue;
    folder->SetMarks(true, false);
    folder->SetRecurseMasks(Subfolders);
  }
  // The old format has a single mask string, and ExcludeMasks decides on which side it is used;
  // the other side stays empty.
  const WideString masks = Decode(Masks);
  if (ExcludeMasks)
    SetSelectionGlobalMasks(*selection, WideString(), masks, false);
  else
    SetSelectionGlobalMasks(*selection, masks, WideString(), false);
  selection->SetSearchArchives(SearchArchives);
  return selection;
}

// ---- Actions -----------------------------------------------------------------------

void TStoreAction::ReadOptions(std::uint8_t options, bool v2) {
  // Only the two lowest bits mean the same in both versions. The value 13 (1 + 4 + 8) is regex,
  // whole words and case sensitive in version 2, but regex, case sensitive and binary files in
  // version 1.
  Regex = options & 1;
  DotAll = options & 2;
  if (v2) {
    WholeWords = options & 4;
    CaseSensitive = options & 8;
    AdaptCase = options & 16;
    SearchBinaryFiles = options & 32;
    InvertResults = options & 64;
  } else {
    CaseSensitive = options & 4;
    SearchBinaryFiles = options & 8;
    SearchArchives = options & 16;
  }
}

void TStoreAction::ReadItems(TStream& stream, bool v2) {
  const std::int32_t count = ReadInt32(stream);
  // Each item holds at least its string lengths and its flag byte.
  const std::int64_t smallest = v2 ? 13 : 9;
  // Three lengths of four bytes and the flags make 13, two lengths make 9. With 100 bytes left,
  // version 2 allows at most 7 items. A negative count passes and yields no items.
  if (count > 0 && count > BytesLeft(stream) / smallest) RaiseDamaged();
  for (std::int32_t i = 0; i < count; ++i) {
    TStoreItem item;
    if (v2) item.Label = ReadString(stream);
    item.Search = ReadString(stream);
    item.Replacement = ReadString(stream);
    const std::uint8_t flags = ReadByte(stream);
    item.Regex = flags & 1;
    item.DotAll = flags & 2;
    if (v2) {
      item.WholeWords = flags & 4;
      item.CaseSensitive = flags & 8;
      item.AdaptCase = flags & 16;
    } else {
      // Bit 4 is case sensitivity here, while version 2 uses it for whole words.
      item.CaseSensitive = flags & 4;
    }
    Items.push_back(std::move(item));
  }
}

void TStoreAction::ReadTargetBlock(TStream& stream) {
  // The upper bounds matter later, as ToAction casts these numbers straight to the enumerations.
  BackupType = CheckedByte(stream, btHistory);
  BackupDest = CheckedByte(stream, bdNumberedArchive);
  BackupLocation = ReadString(stream);
  TargetType = CheckedByte(stream, ttDelete);
  TargetDest = CheckedByte(stream, tdPlaceholders);
  TargetLocation = ReadString(stream);
}

[[noreturn]] void RaiseUnknownType() {
  throw Exception(
      "An unknown action type was found in the file you are trying to open.  Most likely, the "
      "file has been damaged.");
}

void TStoreAction::ReadActionV2(TStream& stream) {
  Type = ReadByte(stream);
  // The type decides which fields follow, so an unknown one has to stop the reading here.
  if (Type == 0 || Type > 5) RaiseUnknownType();
  if (Type == 4) {
    Title = ReadString(stream);
    ReadItems(stream, true);
  } else {
    Search = ReadString(stream);
    if (Type == 2 || Type == 3) Replacement = ReadString(stream);
  }
  Binary = ReadByte(stream) != 0;
  ReadOptions(ReadByte(stream), true);
  if (Type == 2 || Type == 4) {
    ReadTargetBlock(stream);
  } else if (Type == 3) {
    // Sort is read without a range check; ToAction maps values it does not know to rsmNone.
    Sort = ReadByte(stream);
    Minimum = ReadInt32(stream);
    NoGroupFiles = ReadByte(stream) != 0;
  }
}

void TStoreAction::ReadActionV1(TStream& stream) {
  Type = ReadByte(stream);
  if (Type == 0 || Type > 4) RaiseUnknownType();
  if (Type == 4) {
    Title = ReadString(stream);
    ReadItems(stream, false);
  } else {
    Search = ReadString(stream);
    if (Type == 2 || Type == 3) Replacement = ReadString(stream);
  }
  Binary = ReadByte(stream) != 0;
  ReadOptions(ReadByte(stream), false);
  if (Type == 2 || Type == 4) {
    // Version 1 stores only the backup type; the other target and backup fields keep their initial
    // values.
    BackupType = CheckedByte(stream, btHistory);
  } else if (Type == 3) {
    Sort = ReadByte(stream);
    NoGroupFiles = ReadByte(stream) != 0;
  }
  // The file list comes last in version 1, whereas version 2 puts it before the action.
  ReadFileListV1(stream);
}

void TStoreAction::Load(TStream& stream) {
  ReadHeader(stream);
  // Only actions are refused for this kind; TStoreFileList::Load does not look at Kind, so a file
  // list can also be taken from an action file.
  if (Kind == 2)
    throw Exception("To open an action, please select a Scandroft Action or Scandroft Results file.");
  if (Version == 2) {
    ReadFileListV2(stream);
    ReadActionV2(stream);
  } else {
    ReadActionV1(stream);
  }
}

namespace {

// A list item's search text as a regex of a "regex list".
WideString ListItemRegex(const TStoreItem& item, bool allWholeWords, bool anyCaseSensitive,
                         bool allDotAll) {
  AnsiString text = DecodeToUtf8(item.Search);
  if (!item.Regex) text = RegexEscapeLiteral(text);
  // Word boundaries are added only when the action's own flag cannot cover the whole list. The
  // group keeps both boundaries on every alternative: cat|dog becomes \b(?:cat|dog)\b, while
  // \bcat|dog\b would bind each one to a single word.
  if (item.WholeWords && !allWholeWords)
    text = text.find('|') != AnsiString::npos ? "\\b(?:" + text + ")\\b" : "\\b" + text + "\\b";
  // The mode prefixes go in front after the boundaries are in place, so they hold for the whole
  // expression.
  if (anyCaseSensitive && !item.CaseSensitive) text = "(?i)" + text;
  if (!allDotAll && item.DotAll) text = "(?s)" + text;
  return Utf8ToWide(text);
}

void ToListAction(const TStoreAction& store, TScandroftAction& action) {
  const auto& items = store.Items;
  auto all = [&](bool TStoreItem::*flag) {
    return std::all_of(items.begin(), items.end(), [&](const TStoreItem& i) { return i.*flag; });
  };
  auto any = [&](bool TStoreItem::*flag) {
    return std::any_of(items.begin(), items.end(), [&](const TStoreItem& i) { return i.*flag; });
  };
  // Case sensitivity is switched on if any item wants it, because (?i) can relax the others one by
  // one. Whole words and dot-all work the other way round: set only if all items agree, and
  // otherwise added to the single items.
  const bool anyCs = any(&TStoreItem::CaseSensitive);
  const bool allWholeWords = all(&TStoreItem::WholeWords);
  const bool allDotAll = all(&TStoreItem::DotAll);
  action.ActionType = atReplace;
  action.CaseAdaptive = all(&TStoreItem::AdaptCase);
  action.WholeWords = allWholeWords;
  action.DotAll = allDotAll;
  action.CaseSensitive = anyCs;
  // A literal list has one setting for all its items. With one case sensitive item and one that is
  // not, anyCs is true but not all agree, so the list becomes a regex list.
  const bool literal = !any(&TStoreItem::Regex) &&
                       (anyCs ? all(&TStoreItem::CaseSensitive) : true) &&
                       (allWholeWords || !any(&TStoreItem::WholeWords));
  action.SearchType = literal ? stLiteralList : stRegexList;
  // The four lists grow together, so that an index means the same item in each.
  for (const TStoreItem& item : items) {
    action.SearchTexts.push_back(literal ? Decode(item.Search)
                                         : ListItemRegex(item, allWholeWords, anyCs, allDotAll));
    action.Replacements.push_back(Decode(item.Replacement));
    action.TextEnabled.push_back(true);
    action.TextLabels.push_back(DecodeToUtf8(item.Label));
  }
  action.Concurrent = false;
  action.Comments = Decode(store.Title);
}

}  // namespace

std::unique_ptr<TScandroftAction> ToAction(const TStoreAction& store) {
  auto action = std::make_unique<TScandroftAction>();
  TScandroftAction& a = *action;
  if (store.Type == 4) {
    ToListAction(store, a);
  } else {
    // The stored number is used as the enumeration value, so TActionType must keep its numbering.
    // Type 4 has no counterpart there and became a replace action above.
    a.ActionType = static_cast<TActionType>(store.Type);
    if (store.Binary) {
      a.SearchType = stHex;
      // Binary searches keep the stored bytes as they are; decoding them as text could change
      // them.
      a.SearchBytes = store.Search;
      a.ReplacementBytes = store.Replacement;
    } else {
      a.SearchType = store.Regex ? stRegex : stLiteral;
      a.SearchText = Decode(store.Search);
      a.Replacement = Decode(store.Replacement);
    }
    a.CaseSensitive = store.CaseSensitive;
    a.CaseAdaptive = store.AdaptCase;
    a.WholeWords = store.WholeWords;
    a.DotAll = store.DotAll;
  }
  a.InvertResults = store.InvertResults;
  a.SectionType = scWholeFileCountLines;
  if (store.Type == 3) {
    a.GroupFiles = !store.NoGroupFiles;
    // Any sort value other than 0 groups the matches, even one the switch below does not know. The
    // values 1 and 2 sort alike.
    a.GroupMatches = store.Sort > 0;
    a.CollectMinimum = store.Minimum;
    switch (store.Sort) {
      case 1:
      case 2: a.CollectSort = rsmAlphaInc; break;
      case 3: a.CollectSort = rsmTotalInc; break;
      case 4: a.CollectSort = rsmTotalDec; break;
      default: a.CollectSort = rsmNone; break;
    }
  }
  // The new action's type is tested, not the stored one, so that converted lists of type 4 get
  // their target and backup as well.
  if (a.ActionType == atReplace) {
    a.TargetType = static_cast<TTargetType>(store.TargetType);
    a.TargetDest = static_cast<TTargetDest>(store.TargetDest);
    a.TargetLocation = DecodeToUtf8(store.TargetLocation);
    a.BackupType = static_cast<TBackupType>(store.BackupType);
    a.BackupDest = static_cast<TBackupDest>(store.BackupDest);
    a.BackupLocation = DecodeToUtf8(store.BackupLocation);
  }
  return action;
}

std::unique_ptr<TScandroftFileSelection> LoadOldFileSelection(TStream& stream) {
  TStoreFileList list;
  list.Load(stream);
  return list.ToFileSelection();
}

void LoadOldAction(TStream& stream, std::unique_ptr<TScandroftFileSelection>& fileSelection,
                   std::unique_ptr<TScandroftAction>& action) {
  TStoreAction store;
  store.Load(stream);
  fileSelection = store.ToFileSelection();
  // The old format keeps this option with the action, but it now belongs to the selection, so
  // ToFileSelection cannot set it from a file list.
  SetSelectionSearchBinary(*fileSelection, store.SearchBinaryFiles);
  action = ToAction(store);
}

}  // namespace scandroft
