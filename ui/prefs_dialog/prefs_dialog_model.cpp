/*
 * Keeps a private working copy of the preferences while a dialog edits it. Load copies the
 * program's preferences in and spreads them over plain values, two editable lists and three colour
 * pages; StoreInto gathers the values again and assigns the result to the caller's object.
 * Encoding definitions and external editors share one pattern: an index names the entry whose
 * fields are on show, and those fields are written back before another entry is selected, unless
 * that entry was just deleted. A caption list runs parallel to each of the two vectors, so
 * inserts, deletes and swaps must touch both.
 */
#include "ui/prefs_dialog/prefs_dialog_model.h"

#include <algorithm>
#include <utility>

#include "editor_controls/schemes/cscs_list.h"
#include "foundations/unicode/unicode_tables.h"
#include "platform/strings.h"
#include "ui/encoding_list.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/prefs.h"
#include "ui/prefs/scheme_extensions.h"

namespace scandroft {

namespace {

// The position is the radio item: BackupItemOf searches this table on loading and StoreInto
// indexes it on saving, so reordering it changes what each item stores. btHistory loads as item 4,
// and item 4 stores btHistory.
constexpr TBackupType kBackupItems[] = {btSingleBak, btSingleTilde, btMultiBak, btMultiName,
                                        btHistory};
// Must equal the number of entries above, since it bounds both the search and StoreInto's lookup.
constexpr int kBackupItemCount = 5;

// A type outside the table gives -1, which StoreInto's range check then leaves unstored.
int BackupItemOf(TBackupType type) {
  for (int i = 0; i < kBackupItemCount; ++i)
    if (kBackupItems[i] == type) return i;
  return -1;
}

// Moves entry index of list and of captions one place by delta (both
// lists move together).
template <class T>
void MoveEntry(std::vector<T>& list, std::vector<std::string>& captions, int index, int delta) {
  // Both index and index + delta must be valid; the callers return early at the ends of the list.
  std::swap(list[index], list[index + delta]);
  std::swap(captions[index], captions[index + delta]);
}

}  // namespace

// The colour pages are constructed on *FWorkPrefs, so the header must keep declaring FWorkPrefs
// before them: members are initialised in declaration order.
TPrefsDialogModel::TPrefsDialogModel()
    : FWorkPrefs(std::make_unique<TScandroftPrefs>()),
      FRegexPage(std::make_unique<TColorPageModel>(*FWorkPrefs, cpRegex)),
      FResultsPage(std::make_unique<TColorPageModel>(*FWorkPrefs, cpResults)),
      FSyntaxPage(std::make_unique<TColorPageModel>(*FWorkPrefs, cpSyntax)) {}

// Defined here because the header only forward-declares TScandroftPrefs, and unique_ptr needs the
// complete type to delete it.
TPrefsDialogModel::~TPrefsDialogModel() = default;

void TPrefsDialogModel::Load(const TScandroftPrefs& prefs) {
  TScandroftPrefs& w = *FWorkPrefs;
  // Assigns into the existing object instead of replacing it, so the reference given to the colour
  // pages still names the working copy.
  w.Assign(prefs);
  TPrefsDialogValues& v = Values;
  v.RememberItem = w.RememberSearchTerms == 1 ? 1 : w.RememberSearchTerms == 2 ? 2 : 0;
  v.HiddenFiles = w.HiddenFiles;
  v.NetworkGlob = w.NetworkGlob;
  v.NetworkWorkgroup = w.NetworkWorkgroup;
  v.PermanentExclusion = w.PermanentExclusion;
  v.PermanentExclusionRegex = w.PermanentExclusionRegex;
  v.UseMyDocsFolder = w.UseMyDocsFolder;
  v.MyDocsFolder = w.MyDocsFolder;
  v.ExpandPlaceholders = w.ExpandPlaceholders;
  v.PreserveFileDate = w.PreserveFileDate;
  v.UseRecycleBin = w.UseRecycleBin;
  // A type without an item shows none, so OK keeps it rather than storing
  // the item an earlier showing left checked.
  v.BackupItem = BackupItemOf(w.DefaultBackupType);
  v.ShowBackupFiles = w.ShowBackupFiles;
  v.ShowSkippedBinaryFiles = w.ShowSkippedBinaryFiles;
  v.ResultsRelativePaths = w.ResultsRelativePaths;
  v.ResultsFold = w.ResultsFold;

  FDataFormatList.clear();
  for (const auto& def : w.DataFormats) FDataFormatList.push_back(def->Caption);
  // The fields may still hold a definition from an earlier showing. With no index set, the
  // SelectDataFormat below cannot write them over the newly loaded first entry.
  FDataFormatIndex = -1;
  SelectDataFormat(FDataFormatList.empty() ? -1 : 0);

  // A negative index, for an encoding without an entry, would select nothing, so it shows entry 0.
  v.DefaultFormatItem = std::max(0, EncodingListIndex(w.DefaultDataFormat));
  v.DefaultDetectBinary = w.DefaultDetectBinary;
  v.DefaultDetectUnicode = w.DefaultDetectUnicode;

  v.RegexShowSpaces = w.RegexShowSpaces;
  v.RegexShowParas = w.RegexShowParas;
  v.EditShowSpaces = w.EditShowSpaces;
  v.EditShowParas = w.EditShowParas;
  v.TabSize = w.TabSize;
  v.CaretShape = w.CaretShape;
  v.CaretBlinking = w.CaretBlinking;
  v.ColorCaret = w.ColorCaret;
  v.ColorCaretAlternate = w.ColorCaretAlternate;
  v.ColorCaretGhost = w.ColorCaretGhost;

  FEditorList.clear();
  for (const auto& editor : w.Editors) FEditorList.push_back(editor->Caption);
  // As for the encoding definitions: stale editor fields must not be stored into the new list.
  FEditorIndex = -1;
  SelectEditor(FEditorList.empty() ? -1 : 0);

  FRegexPage->Load();
  FResultsPage->Load();
  FSyntaxPage->Load();
  ClearSchemes();
}

// This combo box has no raw bytes item, hence the + 1: its entry 0 is item 1 in the numbering of
// EncodingComboFormat.
bool TPrefsDialogModel::DefaultDetectEnabled() const {
  return !IsUnicodeEncoding(EncodingComboFormat(Values.DefaultFormatItem + 1));
}

// Writes to the working copy only, so calling it before OK changes nothing in the program's
// preferences.
void TPrefsDialogModel::StoreCaretSettings() {
  TScandroftPrefs& w = *FWorkPrefs;
  w.CaretBlinking = Values.CaretBlinking;
  w.ColorCaret = Values.ColorCaret;
  w.ColorCaretAlternate = Values.ColorCaretAlternate;
  w.ColorCaretGhost = Values.ColorCaretGhost;
  w.CaretShape = Values.CaretShape;
}

void TPrefsDialogModel::StoreInto(TScandroftPrefs& prefs) {
  TScandroftPrefs& w = *FWorkPrefs;
  const TPrefsDialogValues& v = Values;
  ClearSchemes();
  w.RememberSearchTerms = static_cast<std::uint8_t>(v.RememberItem == 1 || v.RememberItem == 2
                                                        ? v.RememberItem
                                                        : 0);
  w.HiddenFiles = v.HiddenFiles;
  w.NetworkGlob = v.NetworkGlob;
  w.NetworkWorkgroup = v.NetworkWorkgroup;
  // Compared before the two assignments below; after them the old and new values would always
  // match.
  w.PermanentExclusionChanged = v.PermanentExclusion != w.PermanentExclusion ||
                                v.PermanentExclusionRegex != w.PermanentExclusionRegex;
  w.PermanentExclusion = v.PermanentExclusion;
  w.PermanentExclusionRegex = v.PermanentExclusionRegex;
  // Runs once both exclusion fields hold their new values, not between the two assignments.
  w.UpdateExclusionMasks();
  w.UseMyDocsFolder = v.UseMyDocsFolder;
  w.MyDocsFolder = v.MyDocsFolder;
  w.ExpandPlaceholders = v.ExpandPlaceholders;
  w.PreserveFileDate = v.PreserveFileDate;
  w.UseRecycleBin = v.UseRecycleBin;
  w.ShowBackupFiles = v.ShowBackupFiles;
  w.ShowSkippedBinaryFiles = v.ShowSkippedBinaryFiles;
  w.ResultsRelativePaths = v.ResultsRelativePaths;
  w.ResultsFold = v.ResultsFold;
  if (v.BackupItem >= 0 && v.BackupItem < kBackupItemCount)
    w.DefaultBackupType = kBackupItems[v.BackupItem];
  // Selecting the current entry again saves the edits still in the fields: SelectDataFormat stores
  // the shown definition first, then loads the same one back.
  SelectDataFormat(FDataFormatSelection);
  w.DefaultDataFormat = EncodingComboFormat(v.DefaultFormatItem + 1);
  // Raw bytes is not kept as the default encoding; UTF-8 takes its place.
  if (w.DefaultDataFormat == dfBytes) w.DefaultDataFormat = dfUTF8;
  w.DefaultDetectBinary = v.DefaultDetectBinary;
  w.DefaultDetectUnicode = v.DefaultDetectUnicode;
  w.RegexShowSpaces = v.RegexShowSpaces;
  w.RegexShowParas = v.RegexShowParas;
  w.EditShowSpaces = v.EditShowSpaces;
  w.EditShowParas = v.EditShowParas;
  w.TabSize = v.TabSize;
  StoreCaretSettings();
  // Saves the shown editor in the same way; afterwards EditorShown holds the normalised extension
  // text.
  SelectEditor(FEditorSelection);
  // Comes last, when the working copy is complete; until here prefs is untouched.
  prefs.Assign(w);
}

// ---- Encoding definitions ----

void TPrefsDialogModel::StoreDataFormat() {
  if (FDataFormatIndex < 0) return;
  TScandroftDataFormatPrefs& def = *FWorkPrefs->DataFormats[FDataFormatIndex];
  const TDataFormatFields& f = DataFormatShown;
  def.Caption = f.Caption;
  // The list box shows this copy of the caption, so a renamed definition must be updated in both
  // places.
  FDataFormatList[FDataFormatIndex] = f.Caption;
  def.DataFormat = f.FormatItem == 0 ? dfBytes : EncodingComboFormat(f.FormatItem);
  // No item selected reads as raw bytes, as the combo box's item 0.
  def.FileMask = f.FileMask;
  def.DetectXML = f.DetectXML;
  def.DetectBinary = f.DetectBinary;
  def.DetectUnicode = f.DetectUnicode;
  def.WriteBOM = f.WriteBOM;
}

// The store uses the old FDataFormatIndex, so it must run before the index changes. Callers that
// insert or delete entries first have to leave that index valid or set it to -1.
void TPrefsDialogModel::SelectDataFormat(int index) {
  StoreDataFormat();
  // An index out of range selects nothing: with 3 entries, 3 and -2 both become -1.
  if (index < -1 || index >= static_cast<int>(FDataFormatList.size())) index = -1;
  FDataFormatSelection = index;
  FDataFormatIndex = index;
  ShowDataFormat();
}

void TPrefsDialogModel::ShowDataFormat() {
  // With nothing selected every flag stays off, while DataFormatShown keeps its last contents;
  // StoreDataFormat ignores them because the index is -1.
  FDataFormatEnabled = {};
  if (FDataFormatIndex < 0) return;
  const TScandroftDataFormatPrefs& def = *FWorkPrefs->DataFormats[FDataFormatIndex];
  TDataFormatFields& f = DataFormatShown;
  f.Caption = def.Caption;
  f.FileMask = def.FileMask;
  f.FormatItem = EncodingComboItem(def.DataFormat, 1);
  f.DetectXML = def.DetectXML;
  f.DetectBinary = def.DetectBinary;
  // The interlock runs as the boxes are filled, so both off shows (and
  // stores) the Unicode box checked.
  f.DetectUnicode = def.DetectUnicode;
  f.WriteBOM = def.WriteBOM;
  // The order settles a stored pair that is both off: the first call checks WriteBOM, the second
  // clears it again and checks DetectUnicode. Swapped, the calls would leave WriteBOM checked
  // instead.
  SetDetectUnicode(def.DetectUnicode);
  SetWriteBOM(def.WriteBOM);
  UpdateDataFormatButtons();
  FDataFormatEnabled.Edits = true;
  FDataFormatEnabled.DetectXML = true;
  // Runs last because the chosen encoding decides all three detection flags, replacing the value
  // set just above.
  SetDataFormatItem(f.FormatItem);
}

// Compares the index with the ends of the list: of 3 entries, entry 0 can only move down, entry 2
// only up, and a single entry neither way.
void TPrefsDialogModel::UpdateDataFormatButtons() {
  const int last = static_cast<int>(FDataFormatList.size()) - 1;
  FDataFormatEnabled.Delete = FDataFormatIndex >= 0;
  FDataFormatEnabled.MoveUp = FDataFormatIndex > 0;
  FDataFormatEnabled.MoveDown = FDataFormatIndex >= 0 && FDataFormatIndex < last;
}

void TPrefsDialogModel::SetDataFormatItem(int item) {
  DataFormatShown.FormatItem = item;
  TListControlsEnabled& e = FDataFormatEnabled;
  // Raw bytes and items outside the list allow no detection, a Unicode encoding allows only the
  // XML check, and other encodings allow all three. Only the enabled flags change; the check marks
  // keep their values.
  if (item <= 0 || item > kEncodingListCount) {
    e.DetectXML = e.DetectBinary = e.DetectUnicode = false;
  } else if (IsUnicodeEncoding(EncodingComboFormat(item))) {
    e.DetectXML = true;
    e.DetectBinary = e.DetectUnicode = false;
  } else {
    e.DetectXML = e.DetectBinary = e.DetectUnicode = true;
  }
}

// Sets the other box directly rather than through SetWriteBOM, as SetWriteBOM does in reverse, so
// neither calls the other.
void TPrefsDialogModel::SetDetectUnicode(bool checked) {
  DataFormatShown.DetectUnicode = checked;
  if (!checked) DataFormatShown.WriteBOM = true;
}

void TPrefsDialogModel::SetWriteBOM(bool checked) {
  DataFormatShown.WriteBOM = checked;
  if (!checked) DataFormatShown.DetectUnicode = true;
}

// The entry is appended to both lists before it is selected, so the previous index still names the
// same definition when SelectDataFormat stores its edits.
void TPrefsDialogModel::NewDataFormat() {
  auto def = std::make_unique<TScandroftDataFormatPrefs>();
  FDataFormatList.push_back(def->Caption);
  FWorkPrefs->DataFormats.push_back(std::move(def));
  SelectDataFormat(static_cast<int>(FDataFormatList.size()) - 1);
}

void TPrefsDialogModel::DeleteDataFormat() {
  const int index = FDataFormatSelection;
  if (index < 0) return;
  FDataFormatList.erase(FDataFormatList.begin() + index);
  FWorkPrefs->DataFormats.erase(FWorkPrefs->DataFormats.begin() + index);
  FDataFormatIndex = -1;  // gone: nothing to store back
  const int count = static_cast<int>(FDataFormatList.size());
  // The entry that followed takes the deleted one's place; after deleting the last one the first
  // is shown. Of 3 entries, deleting 1 selects 1, and deleting 2 selects 0.
  SelectDataFormat(index < count ? index : count > 0 ? 0 : -1);
}

void TPrefsDialogModel::MoveDataFormatUp() {
  const int index = FDataFormatSelection;
  if (index <= 0) return;
  // Pending edits go in while the index still names this definition; the swap then carries them
  // along with it.
  StoreDataFormat();
  MoveEntry(FWorkPrefs->DataFormats, FDataFormatList, index, -1);
  // The same definition stays on show, so only the index and the buttons change and the fields
  // need no reload.
  FDataFormatSelection = FDataFormatIndex = index - 1;
  UpdateDataFormatButtons();
}

void TPrefsDialogModel::MoveDataFormatDown() {
  const int index = FDataFormatSelection;
  // The last entry has no neighbour below, and MoveEntry would reach past the end.
  if (index < 0 || index >= static_cast<int>(FDataFormatList.size()) - 1) return;
  StoreDataFormat();
  MoveEntry(FWorkPrefs->DataFormats, FDataFormatList, index, 1);
  FDataFormatSelection = FDataFormatIndex = index + 1;
  UpdateDataFormatButtons();
}

// ---- External editors ----

std::string TPrefsDialogModel::NormaliseEditorExtensions(const std::string& text) {
  // "*.txt;*.*" becomes empty, "*.c;*.h" becomes "*.c;*.h;", and text already ending in ";" is
  // unchanged.
  if (text.find("*.*") != std::string::npos) return {};
  if (!text.empty() && text.back() != ';') return text + ";";
  return text;
}

void TPrefsDialogModel::StoreEditor() {
  if (FEditorIndex < 0) return;
  TScandroftEditorPrefs& editor = *FWorkPrefs->Editors[FEditorIndex];
  const TEditorFields& f = EditorShown;
  editor.Caption = f.Caption;
  FEditorList[FEditorIndex] = f.Caption;
  editor.CommandLine = f.CommandLine;
  editor.WorkingFolder = f.WorkingFolder;
  // Only the stored copy is normalised; the edit control's text changes when the editor is next
  // shown.
  editor.Extensions = NormaliseEditorExtensions(f.Extensions);
  editor.Default = f.Default;
}

// Same sequence as SelectDataFormat: store under the old index, check the range, then show.
void TPrefsDialogModel::SelectEditor(int index) {
  StoreEditor();
  if (index < -1 || index >= static_cast<int>(FEditorList.size())) index = -1;
  FEditorSelection = FEditorIndex = index;
  ShowEditor();
}

void TPrefsDialogModel::ShowEditor() {
  FEditorEnabled = {};
  if (FEditorIndex < 0) return;
  const TScandroftEditorPrefs& editor = *FWorkPrefs->Editors[FEditorIndex];
  // The values must follow the member order of TEditorFields; the first four are all strings, so a
  // swapped pair would still compile.
  EditorShown = {editor.Caption, editor.CommandLine, editor.WorkingFolder, editor.Extensions,
                 editor.Default};
  UpdateEditorButtons();
  FEditorEnabled.Edits = true;
}

void TPrefsDialogModel::UpdateEditorButtons() {
  const int last = static_cast<int>(FEditorList.size()) - 1;
  FEditorEnabled.Delete = FEditorIndex >= 0;
  FEditorEnabled.MoveUp = FEditorIndex > 0;
  FEditorEnabled.MoveDown = FEditorIndex >= 0 && FEditorIndex < last;
}

void TPrefsDialogModel::NewEditor() {
  auto editor = std::make_unique<TScandroftEditorPrefs>();
  FEditorList.push_back(editor->Caption);
  FWorkPrefs->Editors.push_back(std::move(editor));
  SelectEditor(static_cast<int>(FEditorList.size()) - 1);
}

void TPrefsDialogModel::DeleteEditor() {
  const int index = FEditorSelection;
  if (index < 0) return;
  FEditorList.erase(FEditorList.begin() + index);
  FWorkPrefs->Editors.erase(FWorkPrefs->Editors.begin() + index);
  // The shown editor no longer exists, so SelectEditor must not store its fields into the entry
  // now at this position.
  FEditorIndex = -1;
  const int count = static_cast<int>(FEditorList.size());
  SelectEditor(index < count ? index : count > 0 ? 0 : -1);
}

void TPrefsDialogModel::MoveEditorUp() {
  const int index = FEditorSelection;
  if (index <= 0) return;
  StoreEditor();
  MoveEntry(FWorkPrefs->Editors, FEditorList, index, -1);
  FEditorSelection = FEditorIndex = index - 1;
  UpdateEditorButtons();
}

void TPrefsDialogModel::MoveEditorDown() {
  const int index = FEditorSelection;
  if (index < 0 || index >= static_cast<int>(FEditorList.size()) - 1) return;
  StoreEditor();
  MoveEntry(FWorkPrefs->Editors, FEditorList, index, 1);
  FEditorSelection = FEditorIndex = index + 1;
  UpdateEditorButtons();
}

// ---- Colouring schemes ----

void TPrefsDialogModel::FillSchemes(const TCSCSList& schemes) {
  FSchemeList.clear();
  for (int i = 0; i < schemes.GetCount(); ++i) FSchemeList.push_back(schemes.GetSyntaxName(i));
  // Set directly, as scheme edits have no pending fields to store first.
  FSchemeSelection = FSchemeList.empty() ? -1 : 0;
}

void TPrefsDialogModel::SelectScheme(int index) {
  FSchemeSelection = index >= 0 && index < static_cast<int>(FSchemeList.size()) ? index : -1;
}

std::string TPrefsDialogModel::SchemeExtensionsShown() const {
  const TSchemeExtensions& bindings = FWorkPrefs->SchemeExtensions();
  // The selection doubles as the index into the bindings, so the scheme list and the bindings must
  // have the same order. The check covers an emptied list and one longer than the bindings.
  if (FSchemeSelection < 0 || FSchemeSelection >= bindings.Count()) return {};
  return bindings.Extensions(FSchemeSelection);
}

// The text goes straight into the working copy, so clearing the scheme list later loses no edit.
void TPrefsDialogModel::SetSchemeExtensions(const std::string& text) {
  TSchemeExtensions& bindings = FWorkPrefs->SchemeExtensions();
  if (FSchemeSelection < 0 || FSchemeSelection >= bindings.Count()) return;
  bindings.SetExtensions(FSchemeSelection, text);
}

// Collects all texts before rebinding, because old and bindings below refer to the same object and
// Bind replaces what the search reads.
void TPrefsDialogModel::RebuildSchemeExtensions(const TCSCSList& schemes) {
  const TSchemeExtensions& old = FWorkPrefs->SchemeExtensions();
  std::vector<std::string> texts;
  for (int i = 0; i < schemes.GetCount(); ++i) {
    const std::string& fileName = schemes.GetFileName(i);
    int found = -1;
    for (int j = 0; j < old.Count() && found < 0; ++j)
      if (old.FileName(j) == fileName) found = j;
    // The second search runs only if the exact one found nothing, so of "A.x" and "a.x" each keeps
    // its own text when both exist.
    const WideString wanted = WideLowerCase(Utf8ToWide(fileName));
    for (int j = 0; j < old.Count() && found < 0; ++j)
      if (WideLowerCase(Utf8ToWide(old.FileName(j))) == wanted) found = j;
    texts.push_back(found >= 0 ? old.Extensions(found) : schemes.GetExtensions(i));
  }
  TSchemeExtensions& bindings = FWorkPrefs->SchemeExtensions();
  bindings.Bind(schemes);
  for (int i = 0; i < bindings.Count(); ++i) bindings.SetExtensions(i, texts[i]);
  // Refilled from the same schemes as the bindings, which keeps the positions of both in step.
  FillSchemes(schemes);
}

void TPrefsDialogModel::ClearSchemes() {
  FSchemeList.clear();
  FSchemeSelection = -1;
}

}  // namespace scandroft
