// The action pane in the window: the action shown in the controls and read
// back from them, edits stored straight into the action, the item lists,
// text and hexadecimal boxes, links in the comments and the placeholder
// dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/panes/action_placeholders.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/action/placeholder_forms.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/toolbar_link.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/syntax/syntax_parser_url.h"
#include "editor_model/linear_editor.h"
#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"
#include "model/action/action.h"
#include "tests/app/window/common/window_rig.h"
#include "ui/action/target_types.h"
#include "ui/controls/web_link.h"
#include "ui/qt/history_qt.h"

namespace scandroft::test {
namespace {

using TPart = TFrameAction::TPart;

// Reads from the box's own file data and not from the action, so a comparison shows what the
// control really holds, even if the two have drifted apart.
WideString BoxText(FileEditorWidget* box) {
  WideString text;
  box->Control().FileData().GetAllText(text);
  return text;
}

// The byte counterpart of BoxText. Asking for dfBytes gives the content as raw bytes, so a
// hexadecimal box holding a zero byte or FF can be compared byte for byte.
AnsiString BoxBytes(FileEditorWidget* box) {
  AnsiString bytes;
  box->Control().FileData().GetAllBytes(dfBytes, bytes);
  return bytes;
}

// Goes by the text and not the index because the delimiter and location boxes are editable: a
// typed value need not match any item of the list.
std::string Text(QComboBox* combo) { return combo->currentText().toStdString(); }

// The items of a part's list as the controls show them: each row clicked,
// its boxes, label and check read.
template <class S>
struct TListRead {
  // Flags and Labels hold one entry per row, while Texts is indexed by box first and row second,
  // the same shape as the parallel arrays of an action. For the replace sample, Texts[0] is alpha,
  // beta, €uro and Texts[1] is A, B, E.
  std::vector<bool> Flags;
  std::vector<AnsiString> Labels;
  std::vector<std::vector<S>> Texts;
};

// S chooses the form: WideString reads the boxes as text, any other type reads them as bytes. The
// count in boxes must not exceed what Boxes(part) returns, since it indexes that vector. The last
// row is left as the current one.
template <class S>
TListRead<S> ReadList(TFrameAction& f, TPart part, std::size_t boxes) {
  TListRead<S> read;
  // Sized before the loop so that a list without rows still yields one empty vector per box, and
  // callers can index Texts[0] and Texts[1] without a check.
  read.Texts.resize(boxes);
  TFrameSearchList& list = *f.PartList(part);
  for (int row = 0; row < list.List->count(); ++row) {
    // The label edit and the boxes show the current item alone, so the row has to become current
    // before they are read. Reading first would give the texts of the previous row.
    list.List->setCurrentRow(row);
    read.Flags.push_back(list.List->item(row)->checkState() == Qt::Checked);
    read.Labels.push_back(list.EditCaption->text().toStdString());
    for (std::size_t k = 0; k < boxes; ++k) {
      // Decided at compile time, because each branch pushes a different string type and the other
      // one would not compile for the given S.
      if constexpr (std::is_same_v<S, WideString>) read.Texts[k].push_back(BoxText(f.Boxes(part)[k]));
      else read.Texts[k].push_back(BoxBytes(f.Boxes(part)[k]));
    }
  }
  return read;
}

// An action read from the controls alone.
TScandroftAction ReadControls(TFrameAction& f, const TScandroftAction& shown) {
  TScandroftAction a;
  // Follows the item order of the type box, so index 2 means replace and index 3 collect. atStats
  // has no item there, which is why the next line takes that one type from the shown action
  // instead of the box.
  static const TActionType kTypes[] = {atFind, atSearch, atReplace, atCollect};
  a.ActionType = shown.ActionType == atStats ? atStats : kTypes[f.ComboActionType->currentIndex()];
  // The plain casts from an index to an enum here and below hold only while the items of the box
  // stand in the order of the enum values. Inserting a value in one place without the other breaks
  // the reading.
  a.SearchType = TSearchType(f.ComboSearchType->currentIndex());
  a.Dimensions = std::uint8_t(f.SpinDimensions->value());
  a.WholeWords = f.CheckWholeWords->isChecked();
  a.DotAll = f.CheckDotAll->isChecked();
  a.Concurrent = f.CheckConcurrent->isChecked();
  a.FindAll = f.CheckFindAll->isChecked();
  a.CaseSensitive = f.CheckCaseSensitive->isChecked();
  a.CaseAdaptive = f.CheckCaseAdaptive->isChecked();
  // Delimiter boxes show a readable name for control characters, so their text must be translated
  // back: a box with TAB stands for "\t". The replace delimiters are taken as they are written,
  // such as "=>".
  a.PrefixDelimiter = DelimiterFromCombo(Text(f.ComboPrefixDelimiter));
  a.SearchDelimiter = SearchDelimiterFromCombo(Text(f.ComboSearchDelimiter));
  a.ReplaceDelimiter = Text(f.ComboReplaceDelimiter);
  a.GroupFiles = f.CheckGroupFiles->isChecked();
  a.GroupMatches = f.CheckGroupSameMatches->isChecked();
  // The sort box has no item for the enum value 0, so index 0 stands for value 1 and the index is
  // always one less than the value.
  a.CollectSort = TResultsSortMatchesOption(f.ComboCollectSort->currentIndex() + 1);
  a.CollectMinimum = f.SpinCollectMinimum->value();
  a.ExtraEnabled = f.CheckExtraProcessing->isChecked();
  a.ExtraSearchType = TSearchType(f.ComboExtraSearchType->currentIndex());
  a.ExtraConcurrent = f.CheckExtraConcurrent->isChecked();
  a.ExtraWholeWords = f.CheckExtraWholeWords->isChecked();
  a.ExtraDotAll = f.CheckExtraDotAll->isChecked();
  a.ExtraCaseSensitive = f.CheckExtraCaseSensitive->isChecked();
  a.ExtraCaseAdaptive = f.CheckExtraCaseAdaptive->isChecked();
  a.ExtraPrefixDelimiter = DelimiterFromCombo(Text(f.ComboExtraPrefixDelimiter));
  a.ExtraSearchDelimiter = SearchDelimiterFromCombo(Text(f.ComboExtraSearchDelimiter));
  a.ExtraReplaceDelimiter = Text(f.ComboExtraReplaceDelimiter);
  a.SectionType = TSectionType(f.ComboSectionType->currentIndex());
  a.SectionSearchType = TSearchType(f.ComboSectionSearchType->currentIndex());
  a.SectionConcurrent = f.CheckSectionConcurrent->isChecked();
  a.SectionWholeWords = f.CheckSectionWholeWords->isChecked();
  a.SectionDotAll = f.CheckSectionDotAll->isChecked();
  a.SectionCaseSensitive = f.CheckSectionCaseSensitive->isChecked();
  a.SectionPrefixDelimiter = DelimiterFromCombo(Text(f.ComboSectionPrefixDelimiter));
  a.SectionSearchDelimiter = SearchDelimiterFromCombo(Text(f.ComboSectionDelimiter));
  a.SectionCollectDelimiter = Text(f.ComboSectionCollectDelimiter);
  a.WholeSections = f.CheckWholeSections->isChecked();
  a.ReplaceSections = f.CheckReplaceSections->isChecked();
  a.InvertResults = f.CheckInvertResults->isChecked();
  a.SectionFindAll = f.CheckSectionFindAll->isChecked();
  // The list of target types depends on the action type, so a.ActionType has to be read before
  // this line. The box index counts within that list and is not the enum value itself. When a type
  // offers no targets there is nothing to read, and the shown value is kept.
  const auto items = TargetTypeItems(a.ActionType);
  a.TargetType = items.empty() ? shown.TargetType : items[f.ComboTargetType->currentIndex()].Type;
  a.TargetDest = TTargetDest(f.ComboTargetDest->currentIndex());
  a.TargetLocation = Text(f.ComboTargetLocation);
  a.TargetEncoding = IndexToTargetFormat(f.ComboTargetFormat->currentIndex());
  a.TargetLineBreakStyle = TLineBreakStyle(f.ComboTargetLineBreakStyle->currentIndex());
  a.TargetDelimiter = TargetDelimiterFromCombo(Text(f.ComboTargetDelimiter));
  a.BackupType = TBackupType(f.ComboBackupType->currentIndex());
  a.BackupDest = TBackupDest(f.ComboBackupDest->currentIndex());
  a.BackupLocation = Text(f.ComboBackupLocation);
  a.Comments = f.EditComments->Control().Text();

  // The texts: single forms from the boxes, lists row by row.
  struct TPartRead {
    // Pairs a part with the search type read from the controls above, which decides whether its
    // boxes hold text or bytes, and one item or a list.
    TPart Part;
    TSearchType Type;
  };
  // Must come after the three search types have been read into a. The passes run one after another
  // because reading a list changes its current row.
  for (TPartRead p : {TPartRead{TFrameAction::ptMain, a.SearchType},
                      TPartRead{TFrameAction::ptExtra, a.ExtraSearchType},
                      TPartRead{TFrameAction::ptSection, a.SectionSearchType}}) {
    // Index 0 is the search box and index 1 the replacement, or the collected text for the section
    // part. Indexes 2 and 3 are used for the main part alone, the one part with a second and third
    // replacement.
    const std::vector<FileEditorWidget*> boxes = f.Boxes(p.Part);
    const bool main = p.Part == TFrameAction::ptMain;
    const bool extra = p.Part == TFrameAction::ptExtra;
    // Tested ahead of IsListSearchType, which tells that there are several items but not that they
    // are bytes. With the two tests swapped, a hexadecimal list could be read as text into the
    // wrong arrays.
    if (p.Type == stHexList) {
      const TListRead<AnsiString> r = ReadList<AnsiString>(f, p.Part, boxes.size());
      (main ? a.BytesEnabled : extra ? a.ExtraBytesEnabled : a.SectionBytesEnabled) = r.Flags;
      (main ? a.BytesLabels : extra ? a.ExtraBytesLabels : a.SectionBytesLabels) = r.Labels;
      (main ? a.SearchBytesList : extra ? a.ExtraSearchBytesList : a.SectionSearchBytesList) = r.Texts[0];
      (main ? a.ReplacementBytesList : extra ? a.ExtraReplacementBytesList : a.SectionCollectBytesList) = r.Texts[1];
      if (main) a.ReplacementBytesList2 = r.Texts[2], a.ReplacementBytesList3 = r.Texts[3];
    } else if (IsListSearchType(p.Type)) {
      const TListRead<WideString> r = ReadList<WideString>(f, p.Part, boxes.size());
      (main ? a.TextEnabled : extra ? a.ExtraTextEnabled : a.SectionTextEnabled) = r.Flags;
      (main ? a.TextLabels : extra ? a.ExtraTextLabels : a.SectionTextLabels) = r.Labels;
      (main ? a.SearchTexts : extra ? a.ExtraSearchTexts : a.SectionSearchTexts) = r.Texts[0];
      (main ? a.Replacements : extra ? a.ExtraReplacements : a.SectionCollectTexts) = r.Texts[1];
      if (main) a.Replacements2 = r.Texts[2], a.Replacements3 = r.Texts[3];
    } else if (IsHexSearchType(p.Type)) {
      // The list types have been dealt with by now, so a hexadecimal type here means a single item
      // whose bytes are in the boxes directly.
      if (main) {
        a.SearchBytes = BoxBytes(boxes[0]), a.ReplacementBytes = BoxBytes(boxes[1]);
        a.ReplacementBytes2 = BoxBytes(boxes[2]), a.ReplacementBytes3 = BoxBytes(boxes[3]);
      } else if (extra) {
        a.ExtraSearchBytes = BoxBytes(boxes[0]), a.ExtraReplacementBytes = BoxBytes(boxes[1]);
      } else {
        a.SectionSearchBytes = BoxBytes(boxes[0]), a.SectionCollectBytes = BoxBytes(boxes[1]);
      }
    } else {
      if (main) {
        a.SearchText = BoxText(boxes[0]), a.Replacement = BoxText(boxes[1]);
        a.Replacement2 = BoxText(boxes[2]), a.Replacement3 = BoxText(boxes[3]);
      } else if (extra) {
        a.ExtraSearchText = BoxText(boxes[0]), a.ExtraReplacement = BoxText(boxes[1]);
      } else {
        a.SectionSearchText = BoxText(boxes[0]), a.SectionCollectText = BoxText(boxes[1]);
      }
    }
  }
  return a;
}

// Fields a part does not show are copied from the shown action: only what
// the controls can show is compared.
void KeepHidden(TScandroftAction& read, const TScandroftAction& shown) {
  // Restores whichever single form the boxes do not show: the text for a hexadecimal type, the
  // bytes for a text type. For lists it returns at once, because then neither single form is
  // visible and the separate list blocks below restore both.
  auto keepPart = [](TSearchType type, auto& readText, auto& shownText, auto& readBytes,
                     auto& shownBytes) {
    if (IsListSearchType(type)) return;
    if (IsHexSearchType(type)) readText = shownText;
    else readBytes = shownBytes;
  };
  // Decisions are made from the shown action and never from the one read, so a search type that
  // was read back wrongly is not hidden by copying the wrong fields. Only search types count here:
  // ExtraEnabled and SectionType are not looked at, so the texts of a part that is switched off
  // still have to match.
  TScandroftAction& r = read;
  const TScandroftAction& s = shown;
  if (s.SearchType != stHexList) {
    r.BytesEnabled = s.BytesEnabled, r.BytesLabels = s.BytesLabels, r.SearchBytesList = s.SearchBytesList;
    r.ReplacementBytesList = s.ReplacementBytesList, r.ReplacementBytesList2 = s.ReplacementBytesList2;
    r.ReplacementBytesList3 = s.ReplacementBytesList3;
  }
  // The text arrays are out of sight in two cases: when the type has a single item, and when it is
  // a list of bytes. For stLiteralList neither holds, so the arrays stay as read and are compared.
  if (!IsListSearchType(s.SearchType) || s.SearchType == stHexList) {
    r.TextEnabled = s.TextEnabled, r.TextLabels = s.TextLabels, r.SearchTexts = s.SearchTexts;
    r.Replacements = s.Replacements, r.Replacements2 = s.Replacements2, r.Replacements3 = s.Replacements3;
  }
  // Exactly one of three cases applies to the single items. A list hides both text and bytes, a
  // single hexadecimal type hides the text, and any other type hides the bytes. The stats sample
  // with stLiteral therefore compares its texts and copies its bytes.
  if (IsListSearchType(s.SearchType)) {
    r.SearchText = s.SearchText, r.Replacement = s.Replacement, r.Replacement2 = s.Replacement2;
    r.Replacement3 = s.Replacement3, r.SearchBytes = s.SearchBytes, r.ReplacementBytes = s.ReplacementBytes;
    r.ReplacementBytes2 = s.ReplacementBytes2, r.ReplacementBytes3 = s.ReplacementBytes3;
  } else if (IsHexSearchType(s.SearchType)) {
    r.SearchText = s.SearchText, r.Replacement = s.Replacement, r.Replacement2 = s.Replacement2;
    r.Replacement3 = s.Replacement3;
  } else {
    r.SearchBytes = s.SearchBytes, r.ReplacementBytes = s.ReplacementBytes;
    r.ReplacementBytes2 = s.ReplacementBytes2, r.ReplacementBytes3 = s.ReplacementBytes3;
  }
  // The same scheme as for the main part, with one replacement instead of three.
  if (s.ExtraSearchType != stHexList) {
    r.ExtraBytesEnabled = s.ExtraBytesEnabled, r.ExtraBytesLabels = s.ExtraBytesLabels;
    r.ExtraSearchBytesList = s.ExtraSearchBytesList, r.ExtraReplacementBytesList = s.ExtraReplacementBytesList;
  }
  if (!IsListSearchType(s.ExtraSearchType) || s.ExtraSearchType == stHexList) {
    r.ExtraTextEnabled = s.ExtraTextEnabled, r.ExtraTextLabels = s.ExtraTextLabels;
    r.ExtraSearchTexts = s.ExtraSearchTexts, r.ExtraReplacements = s.ExtraReplacements;
  }
  // One call for the search box and one for the replacement box, since both change form together
  // with the search type.
  keepPart(s.ExtraSearchType, r.ExtraSearchText, s.ExtraSearchText, r.ExtraSearchBytes, s.ExtraSearchBytes);
  keepPart(s.ExtraSearchType, r.ExtraReplacement, s.ExtraReplacement, r.ExtraReplacementBytes,
           s.ExtraReplacementBytes);
  // Completes what keepPart skips for lists, where all four single fields of the part are hidden.
  if (IsListSearchType(s.ExtraSearchType)) {
    r.ExtraSearchText = s.ExtraSearchText, r.ExtraReplacement = s.ExtraReplacement;
    r.ExtraSearchBytes = s.ExtraSearchBytes, r.ExtraReplacementBytes = s.ExtraReplacementBytes;
  }
  // Again the same scheme, with the collected texts in the place of the replacements.
  if (s.SectionSearchType != stHexList) {
    r.SectionBytesEnabled = s.SectionBytesEnabled, r.SectionBytesLabels = s.SectionBytesLabels;
    r.SectionSearchBytesList = s.SectionSearchBytesList, r.SectionCollectBytesList = s.SectionCollectBytesList;
  }
  if (!IsListSearchType(s.SectionSearchType) || s.SectionSearchType == stHexList) {
    r.SectionTextEnabled = s.SectionTextEnabled, r.SectionTextLabels = s.SectionTextLabels;
    r.SectionSearchTexts = s.SectionSearchTexts, r.SectionCollectTexts = s.SectionCollectTexts;
  }
  keepPart(s.SectionSearchType, r.SectionSearchText, s.SectionSearchText, r.SectionSearchBytes,
           s.SectionSearchBytes);
  keepPart(s.SectionSearchType, r.SectionCollectText, s.SectionCollectText, r.SectionCollectBytes,
           s.SectionCollectBytes);
  if (IsListSearchType(s.SectionSearchType)) {
    r.SectionSearchText = s.SectionSearchText, r.SectionCollectText = s.SectionCollectText;
    r.SectionSearchBytes = s.SectionSearchBytes, r.SectionCollectBytes = s.SectionCollectBytes;
  }
}

// Field by field, so a failure names the field.
void ExpectSameAction(const TScandroftAction& got, const TScandroftAction& want) {
// Uses EXPECT and not ASSERT, so one run reports every field that differs. The list is kept by
// hand: a field added to the action goes unchecked until it is named here, and ReadControls has to
// read it too.
#define SAME(field) EXPECT_EQ(got.field, want.field) << #field
  SAME(ActionType); SAME(SearchType); SAME(Concurrent); SAME(CaseSensitive); SAME(CaseAdaptive);
  SAME(WholeWords); SAME(DotAll); SAME(Dimensions); SAME(FindAll); SAME(GroupFiles);
  SAME(GroupMatches); SAME(CollectSort); SAME(CollectMinimum); SAME(PrefixDelimiter);
  SAME(SearchDelimiter); SAME(ReplaceDelimiter); SAME(SearchText); SAME(Replacement);
  SAME(Replacement2); SAME(Replacement3); SAME(SearchBytes); SAME(ReplacementBytes);
  SAME(ReplacementBytes2); SAME(ReplacementBytes3); SAME(TextEnabled); SAME(BytesEnabled);
  SAME(TextLabels); SAME(BytesLabels); SAME(SearchTexts); SAME(Replacements); SAME(Replacements2);
  SAME(Replacements3); SAME(SearchBytesList); SAME(ReplacementBytesList);
  SAME(ReplacementBytesList2); SAME(ReplacementBytesList3); SAME(ExtraEnabled);
  SAME(ExtraSearchType); SAME(ExtraConcurrent); SAME(ExtraCaseSensitive); SAME(ExtraCaseAdaptive);
  SAME(ExtraWholeWords); SAME(ExtraDotAll); SAME(ExtraPrefixDelimiter); SAME(ExtraSearchDelimiter);
  SAME(ExtraReplaceDelimiter); SAME(ExtraSearchText); SAME(ExtraReplacement);
  SAME(ExtraSearchBytes); SAME(ExtraReplacementBytes); SAME(ExtraTextEnabled);
  SAME(ExtraBytesEnabled); SAME(ExtraTextLabels); SAME(ExtraBytesLabels); SAME(ExtraSearchTexts);
  SAME(ExtraReplacements); SAME(ExtraSearchBytesList); SAME(ExtraReplacementBytesList);
  SAME(SectionType); SAME(SectionSearchType); SAME(SectionConcurrent); SAME(SectionCaseSensitive);
  SAME(SectionWholeWords); SAME(SectionDotAll); SAME(SectionPrefixDelimiter);
  SAME(SectionSearchDelimiter); SAME(SectionCollectDelimiter); SAME(SectionTextEnabled);
  SAME(SectionBytesEnabled); SAME(SectionTextLabels); SAME(SectionBytesLabels);
  SAME(SectionSearchText); SAME(SectionCollectText); SAME(SectionSearchBytes);
  SAME(SectionCollectBytes); SAME(SectionSearchTexts); SAME(SectionCollectTexts);
  SAME(SectionSearchBytesList); SAME(SectionCollectBytesList); SAME(InvertResults);
  SAME(WholeSections); SAME(ReplaceSections); SAME(SectionFindAll); SAME(TargetType);
  SAME(TargetDest); SAME(TargetLocation); SAME(TargetLineBreakStyle); SAME(TargetEncoding);
  SAME(TargetDelimiter); SAME(BackupType); SAME(BackupDest); SAME(BackupLocation); SAME(Comments);
#undef SAME
}

// One action of each type, each with other search forms and options.
std::vector<TScandroftAction> SampleActions() {
  // The order is part of the contract, because other tests pick samples by index: 3 is the search
  // action and 4 the stats action. New samples belong at the end.
  std::vector<TScandroftAction> actions;
  TScandroftAction replace;
  replace.ActionType = atReplace;
  replace.SearchType = stLiteralList;
  // The parallel arrays of one kind need the same length, here three. The odd one out sits in the
  // middle for both flag and label, so an item shifted by one row shows up as a mismatch.
  replace.TextEnabled = {true, false, true};
  replace.TextLabels = {"", "Second", ""};
  // The euro sign lies outside Latin-1, so a box that narrowed its text to single bytes would not
  // give it back.
  replace.SearchTexts = {u"alpha", u"beta", u"\u20ACuro"};
  replace.Replacements = {u"A", u"B", u"E"};
  replace.Replacements2 = {u"", u"", u""};
  replace.Replacements3 = {u"", u"", u""};
  replace.CaseSensitive = true;
  replace.WholeWords = true;
  replace.ExtraEnabled = true;
  replace.ExtraSearchType = stRegex;
  replace.ExtraSearchText = u"(\\w+)";
  replace.ExtraReplacement = u"<\\1>";
  replace.ExtraDotAll = true;
  replace.SectionType = scSection;
  replace.SectionSearchType = stRegexDelimited;
  replace.SectionPrefixDelimiter = "\r\n";
  replace.SectionSearchDelimiter = "";
  replace.SectionSearchText = u"^begin\r\n^start";
  replace.WholeSections = true;
  replace.TargetType = ttCopyModified;
  replace.TargetDest = tdArchive;
  replace.TargetLocation = "/tmp/out.zip";
  replace.BackupType = btMultiBak;
  replace.BackupDest = bdFolderTree;
  replace.BackupLocation = "/tmp/backups";
  replace.Comments = u"Renames the Greek letters.\r\nSee www.example.com";
  actions.push_back(replace);

  TScandroftAction collect;
  collect.ActionType = atCollect;
  collect.SearchType = stRegexDelimited;
  collect.PrefixDelimiter = "\t";
  collect.SearchDelimiter = "\t";
  collect.ReplaceDelimiter = "=>";
  collect.SearchText = u"a+=>x\tb+=>y";
  collect.GroupFiles = true;
  collect.GroupMatches = true;
  // A sort order other than the first item also exercises the step of one between box index and
  // enum value.
  collect.CollectSort = rsmTotalDec;
  collect.CollectMinimum = 4;
  collect.ExtraEnabled = true;
  collect.ExtraSearchType = stLiteralList;
  collect.ExtraTextEnabled = {true};
  collect.ExtraTextLabels = {"only"};
  collect.ExtraSearchTexts = {u"x"};
  collect.ExtraReplacements = {u"X"};
  collect.TargetType = ttSingle;
  collect.TargetLocation = "/tmp/collected.txt";
  collect.TargetEncoding = dfWin1252;
  collect.TargetLineBreakStyle = lbLF;
  collect.TargetDelimiter = "\t";
  collect.BackupType = btNone;
  actions.push_back(collect);

  TScandroftAction find;
  find.ActionType = atFind;
  find.SearchType = stHexList;
  find.BytesEnabled = {true, false};
  find.BytesLabels = {"", "zero"};
  // The length is passed explicitly because a string built from a plain literal ends at the first
  // zero byte: "\x00" would give an empty item instead of one byte.
  find.SearchBytesList = {std::string("\x01\x02\xFF", 3), std::string("\x00", 1)};
  find.ReplacementBytesList = {"", ""};
  find.ReplacementBytesList2 = {"", ""};
  find.ReplacementBytesList3 = {"", ""};
  find.FindAll = true;
  find.SectionType = scSplit;
  find.SectionSearchType = stHex;
  find.SectionSearchBytes = "\r\n";
  find.InvertResults = true;
  find.TargetType = ttMove;
  find.TargetDest = tdPlaceholders;
  find.TargetLocation = "/tmp/%FILENAME%";
  find.BackupType = btPlaceholders;
  find.BackupLocation = "/tmp/b/%FILE%";
  actions.push_back(find);

  TScandroftAction search;
  search.ActionType = atSearch;
  search.SearchType = stRegex;
  search.SearchText = u"colou?r";
  search.DotAll = true;
  search.Concurrent = false;
  search.GroupMatches = true;
  search.SectionType = scLine;
  actions.push_back(search);

  TScandroftAction stats;
  // The one type without an item in the type box. Three dimensions go with three replacement
  // texts, each different so that swapped boxes would be noticed.
  stats.ActionType = atStats;
  stats.SearchType = stLiteral;
  stats.Dimensions = 3;
  stats.SearchText = u"total";
  stats.Replacement = u"%MATCH%";
  stats.Replacement2 = u"%LINE%";
  stats.Replacement3 = u"%FILENAME%";
  stats.ExtraEnabled = true;
  stats.ExtraSearchType = stLiteral;
  stats.ExtraSearchText = u"t";
  stats.ExtraReplacement = u"T";
  stats.SectionType = scSectionCollect;
  stats.SectionSearchType = stLiteral;
  stats.SectionSearchText = u"[";
  stats.SectionCollectText = u"%SECTION%";
  actions.push_back(stats);
  return actions;
}

// Each test gets a whole new window, so no edit, undo step or current row carries over from one
// test to the next.
class ActionPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FForm = OpenWindow({});
    // A fatal failure in SetUp makes the framework skip the test body, so no test touches a pane
    // whose window is still busy.
    ASSERT_TRUE(WaitIdle(*FForm));
  }
  TFrameAction& Pane() { return *FForm->FrameAction; }

  // Declared before the window because members are destroyed in reverse order: the presenter
  // outlives the form.
  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
};

TEST_F(ActionPaneTest, EachActionTypeShowsExactlyAndReadsBack) {
  for (const TScandroftAction& sample : SampleActions()) {
    // The comparisons below are shared by all samples, so without the trace a failure would name
    // the field but not the action it came from.
    SCOPED_TRACE("action type " + std::to_string(sample.ActionType));
    // The samples pass through the same pane in turn, so a control left over from the previous
    // action is caught as well.
    Pane().SetAction(sample);
    // Showing it changed nothing: the handlers stored nothing while the
    // pane filled its controls.
    ExpectSameAction(Pane().Action(), sample);
    TScandroftAction read = ReadControls(Pane(), Pane().Action());
    // Works on the copy read from the controls, never on the pane's action, so it cannot cover up
    // a change made by showing the sample.
    KeepHidden(read, sample);
    ExpectSameAction(read, sample);
    // Reading clicked through the lists; the action is still the same.
    ExpectSameAction(Pane().Action(), sample);
  }
}

// A replace action does not offer ttNone, so SetAction falls back to ttSame, and the location
// "/old", which belonged to the former target, is cleared with it.
TEST_F(ActionPaneTest, ShowingRewritesOnlyATargetTypeTheActionTypeLacks) {
  TScandroftAction replace;
  replace.ActionType = atReplace;
  replace.TargetType = ttNone;
  replace.TargetLocation = "/old";
  Pane().SetAction(replace);
  EXPECT_EQ(Pane().Action().TargetType, ttSame);
  EXPECT_EQ(Pane().Action().TargetLocation, "");
  EXPECT_EQ(Pane().ComboTargetType->currentText(), "Modify original files");
  TToolbarLink* execute = nullptr;
  TToolbarLink* quick = nullptr;
  // Fills both pointers by reference. They are checked with ASSERT because the lines after it
  // dereference them, and execute is used again further down to see the same button relabelled.
  FForm->FindActionButtonLinks(execute, quick);
  ASSERT_TRUE(execute && quick);
  EXPECT_EQ(execute->iconText(), "Replace");
  EXPECT_EQ(quick->iconText(), "Quick Replace");
  // A stats action keeps the type box's item and shows three boxes.
  TScandroftAction stats = SampleActions()[4];
  Pane().SetAction(stats);
  // Index 2 is the replace item left by the action shown before. Stats has no item of its own, so
  // the box stays where it was.
  EXPECT_EQ(Pane().ComboActionType->currentIndex(), 2);
  EXPECT_TRUE(Pane().SpinDimensions->isVisible());
  EXPECT_TRUE(Pane().EditReplaceText3->isVisible());
  EXPECT_EQ(execute->iconText(), "Search");
}

TEST_F(ActionPaneTest, EditsGoStraightIntoTheAction) {
  TFrameAction& f = Pane();
  f.ComboActionType->setCurrentIndex(2);  // replace
  f.ComboSearchType->setCurrentIndex(stLiteralList);
  f.EditSearchText->setFocus();
  QTest::keyClicks(f.EditSearchText, "one");
  // The new item becomes the current one, so the keys that follow go into the second item while
  // the first keeps "one" and an empty replacement.
  f.ListSearch->ActionAdd->trigger();
  QTest::keyClicks(f.EditSearchText, "two");
  QTest::keyClicks(f.EditReplaceText, "2");
  // Setting the text from code emits textChanged but not textEdited, so the label is stored only
  // if the pane listens to the former.
  f.ListSearch->EditCaption->setText("Second");
  // The second item is the current one at this point. The flag has to go by the row that was
  // toggled, which gives false for the first item and true for the second.
  f.ListSearch->List->item(0)->setCheckState(Qt::Unchecked);
  f.CheckCaseSensitive->setChecked(true);
  f.ComboTargetType->setCurrentIndex(1);  // copy only modified files
  f.ComboTargetDest->setCurrentIndex(tdFolderTree);
  f.ComboTargetLocation->setEditText("/tmp/copies");
  f.ComboBackupType->setCurrentIndex(btSingleTilde);
  f.ComboTargetFormat->setCurrentIndex(4);
  f.CheckExtraProcessing->setChecked(true);
  f.ComboExtraSearchType->setCurrentIndex(stRegexDelimited);
  // Typed in odd capitals on purpose: names are matched without regard to case, so TAB is stored
  // as "\t" and "line BREAK" in the next line as "\r\n".
  f.ComboExtraSearchDelimiter->setEditText("TAB");
  f.ComboExtraPrefixDelimiter->setEditText("line BREAK");
  f.EditComments->setFocus();
  QTest::keyClicks(f.EditComments, "Hi");

  const TScandroftAction& a = f.Action();
  EXPECT_EQ(a.ActionType, atReplace);
  EXPECT_EQ(a.SearchType, stLiteralList);
  EXPECT_EQ(a.SearchTexts, (std::vector<WideString>{u"one", u"two"}));
  EXPECT_EQ(a.Replacements, (std::vector<WideString>{u"", u"2"}));
  EXPECT_EQ(a.TextLabels, (std::vector<AnsiString>{"", "Second"}));
  EXPECT_EQ(a.TextEnabled, (std::vector<bool>{false, true}));
  // A caption is the position counted from 1 plus the label, or the search text where the label is
  // empty: "1: one", but "2: Second" and not "2: two".
  EXPECT_EQ(f.ListSearch->List->item(0)->text(), "1: one");
  EXPECT_EQ(f.ListSearch->List->item(1)->text(), "2: Second");
  EXPECT_TRUE(a.CaseSensitive);
  EXPECT_EQ(a.TargetType, ttCopyModified);
  EXPECT_EQ(a.TargetDest, tdFolderTree);
  EXPECT_EQ(a.TargetLocation, "/tmp/copies");
  EXPECT_EQ(a.BackupType, btSingleTilde);
  EXPECT_EQ(a.TargetEncoding, dfUTF16LE);
  EXPECT_TRUE(a.ExtraEnabled);
  EXPECT_EQ(a.ExtraSearchType, stRegexDelimited);
  EXPECT_EQ(a.ExtraSearchDelimiter, "\t");
  EXPECT_EQ(a.ExtraPrefixDelimiter, "\r\n");
  EXPECT_EQ(a.Comments, u"Hi");
  // What the pane holds is what it shows.
  TScandroftAction read = ReadControls(f, a);
  KeepHidden(read, a);
  ExpectSameAction(read, a);
}

TEST_F(ActionPaneTest, ListOperationsKeepEveryArrayTogether) {
  TFrameAction& f = Pane();
  TScandroftAction hex;
  hex.ActionType = atReplace;
  hex.SearchType = stHexList;
  hex.BytesEnabled = {true, true};
  hex.BytesLabels = {"", ""};
  hex.SearchBytesList = {"\x01", "\x02"};
  hex.ReplacementBytesList = {"a", "b"};
  hex.ReplacementBytesList2 = {"", ""};
  hex.ReplacementBytesList3 = {"", ""};
  // The text arrays get one item against two byte items, so an operation that touches the wrong
  // kind shows in the sizes.
  hex.TextEnabled = {true};
  hex.TextLabels = {""};
  hex.SearchTexts = {u"text"};
  f.SetAction(hex);
  // A check toggles the byte items' flags, never the text items'.
  f.ListSearch->List->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(f.Action().BytesEnabled, (std::vector<bool>{true, false}));
  EXPECT_EQ(f.Action().TextEnabled, (std::vector<bool>{true}));
  // Toggling the check of a row also makes it current. The add below depends on this: the new item
  // goes after index 1 and so lands at index 2.
  EXPECT_EQ(f.ListSearch->ItemIndex, 1);
  // Add: every array of the kind one longer, the new item after the
  // current one.
  f.ListSearch->ActionAdd->trigger();
  // A reference to the pane's own action, not a copy, so the checks further down see the result of
  // each later operation.
  const TScandroftAction& a = f.Action();
  for (std::size_t size : {a.BytesEnabled.size(), a.BytesLabels.size(), a.SearchBytesList.size(),
                           a.ReplacementBytesList.size(), a.ReplacementBytesList2.size(),
                           a.ReplacementBytesList3.size()})
    EXPECT_EQ(size, 3u);
  EXPECT_EQ(a.SearchTexts.size(), 1u);
  EXPECT_EQ(f.ListSearch->ItemIndex, 2);
  EXPECT_EQ(f.ListSearch->List->count(), 3);
  EXPECT_EQ(BoxBytes(f.EditSearchText), "");
  // Up moves it with its texts.
  f.ListSearch->List->setCurrentRow(0);
  // The first item changes places with the second, so 01, 02, empty becomes 02, 01, empty. The
  // replacements move along, and the current index follows the item to 1.
  f.ListSearch->ActionDown->trigger();
  EXPECT_EQ(a.SearchBytesList, (std::vector<AnsiString>{"\x02", "\x01", ""}));
  EXPECT_EQ(a.ReplacementBytesList, (std::vector<AnsiString>{"b", "a", ""}));
  EXPECT_EQ(f.ListSearch->ItemIndex, 1);
  // Byte items without a label are captioned with their hexadecimal digits, and the number is that
  // of the new position.
  EXPECT_EQ(f.ListSearch->List->item(0)->text(), "1: 02");
  // Deleting down to one item, then the last one is emptied, not removed.
  f.ListSearch->ActionDel->trigger();
  // Three deletions for three items: the count goes 3, 2, 1 and then stays at 1. The pane keeps at
  // least one item, so that the boxes have something to show, and it ends up enabled.
  f.ListSearch->ActionDel->trigger();
  f.ListSearch->ActionDel->trigger();
  EXPECT_EQ(a.SearchBytesList, (std::vector<AnsiString>{""}));
  EXPECT_EQ(a.BytesEnabled, (std::vector<bool>{true}));
  EXPECT_EQ(a.ReplacementBytesList3.size(), 1u);
  EXPECT_EQ(f.ListSearch->List->count(), 1);
  EXPECT_EQ(f.ListSearch->List->item(0)->text(), "1: ");
  EXPECT_EQ(f.ListSearch->List->item(0)->checkState(), Qt::Checked);
}

TEST_F(ActionPaneTest, TypingWhileFillingStoresNothing) {
  TFrameAction& f = Pane();
  TScandroftAction before = SampleActions()[3];
  f.SetAction(before);
  {
    // Lives until the closing brace. Meanwhile the controls do change, but their handlers must
    // leave the action alone, whether the change comes from keys, a check box or a combo box.
    TFrameAction::TFillingGuard filling(f);
    f.EditSearchText->setFocus();
    QTest::keyClicks(f.EditSearchText, "zz");
    f.CheckCaseSensitive->setChecked(true);
    f.ComboSearchDelimiter->setEditText("Tab");
    f.ComboActionType->setCurrentIndex(2);
  }
  ExpectSameAction(f.Action(), before);
  // With the guard gone the same box stores again. Without this step the test would also pass if
  // the handlers were never connected.
  QTest::keyClicks(f.EditSearchText, "!");
  EXPECT_NE(f.Action().SearchText, before.SearchText);
}

TEST_F(ActionPaneTest, HexTypeTurnsEveryBoxToBytesAndBack) {
  TFrameAction& f = Pane();
  TScandroftAction a;
  a.ActionType = atReplace;
  a.TargetType = ttSame;
  a.SearchType = stRegex;
  a.SearchText = u"abc";
  a.Replacement = u"def";
  // Every part has both a text and a different byte form, so the boxes can be seen to switch to
  // the stored bytes. A conversion of the text would give 61 62 63 for "abc" and not 10 20.
  a.SearchBytes = "\x10\x20";
  a.ReplacementBytes = "\x30";
  a.ExtraEnabled = true;
  a.ExtraSearchType = stRegex;
  a.ExtraSearchText = u"x";
  a.ExtraSearchBytes = "\x41\x42";
  a.ExtraReplacementBytes = "\x43";
  a.SectionType = scSectionCollect;
  a.SectionSearchType = stRegex;
  a.SectionSearchText = u"s";
  a.SectionSearchBytes = "\x7F";
  a.SectionCollectBytes = std::string("\x00", 1);
  f.SetAction(a);
  f.EditSearchText->setFocus();
  QTest::keyClicks(f.EditSearchText, "d");
  // Makes sure there is a step to lose; otherwise the count of 0 expected after the switch would
  // prove nothing.
  ASSERT_GT(f.UndoLists[0]->UndoCount(), 0);
  const QImage text = f.EditSearchText->grab().toImage();

  // Changing the main type alone also moves the extra and section parts to stHex, as the next two
  // checks require.
  f.ComboSearchType->setCurrentIndex(stHex);
  EXPECT_EQ(f.Action().ExtraSearchType, stHex);
  EXPECT_EQ(f.Action().SectionSearchType, stHex);
  for (TPart part : {TFrameAction::ptMain, TFrameAction::ptExtra, TFrameAction::ptSection})
    for (FileEditorWidget* box : f.Boxes(part)) EXPECT_TRUE(box->Control().HexEditor()) << part;
  EXPECT_EQ(BoxBytes(f.EditSearchText), "\x10\x20");
  EXPECT_EQ(BoxBytes(f.EditReplaceText), "\x30");
  EXPECT_EQ(BoxBytes(f.EditExtraText), "\x41\x42");
  EXPECT_EQ(BoxBytes(f.EditExtraReplace), "\x43");
  EXPECT_EQ(BoxBytes(f.EditSectionText), "\x7F");
  EXPECT_EQ(BoxBytes(f.EditSectionCollect), std::string("\x00", 1));
  // The recorded steps belong to the text, which the box no longer holds, so the switch has to
  // drop them.
  EXPECT_EQ(f.UndoLists[0]->UndoCount(), 0);
  const QImage hex = f.EditSearchText->grab().toImage();
  EXPECT_NE(hex, text);

  f.ComboSearchType->setCurrentIndex(stRegex);
  EXPECT_EQ(f.Action().ExtraSearchType, stRegex);
  for (TPart part : {TFrameAction::ptMain, TFrameAction::ptExtra, TFrameAction::ptSection})
    for (FileEditorWidget* box : f.Boxes(part)) EXPECT_FALSE(box->Control().HexEditor()) << part;
  EXPECT_EQ(BoxText(f.EditSearchText), u"dabc");  // typed at the caret, which starts at 0
  EXPECT_EQ(BoxText(f.EditExtraText), u"x");
  EXPECT_EQ(f.EditSearchText->grab().toImage() == hex, false);
}

TEST_F(ActionPaneTest, FaultyRangeIsSelectedInItsBox) {
  TFrameAction& f = Pane();
  TScandroftAction a;
  a.ActionType = atReplace;
  a.TargetType = ttSame;
  a.ExtraEnabled = true;
  a.ExtraSearchText = u"x";
  a.ExtraReplacement = u"ab(cd)ef";
  f.SetAction(a);
  // A widget has keyboard focus only while its window is active, so hasFocus below could not
  // become true without this.
  FForm->activateWindow();
  // The range is given in bytes of UTF-16, two for each character. The group (cd) in "ab(cd)ef"
  // covers characters 2 to 6, which makes 4 to 12.
  f.ShowFaultyText(5, "EditExtraReplace", 4, 12);
  TVXFileEditorControl& control = f.EditExtraReplace->Control();
  // Focus can arrive through the event loop, so the test waits for it with a limit instead of
  // asking once.
  EXPECT_TRUE(WaitUntil([&] { return f.EditExtraReplace->hasFocus(); }, 2000));
  // The cast to a reference throws if the model is of another type, so the test fails here and
  // does not go on with a null pointer.
  auto& text = dynamic_cast<TVXLinearEditor&>(*control.Model());
  EXPECT_EQ(text.GetSelStart(), 4);
  EXPECT_EQ(text.GetSelEnd(), 12);
}

TEST_F(ActionPaneTest, CommentLinksOpenOnlyWebAndMailAddresses) {
  std::vector<std::string> opened;
  // Replaces the real start of a browser or mail program and records the last argument, which is
  // the address. The lambda holds a reference to the local vector, so it has to be removed again
  // before the test ends.
  SetWebLinkStarter([&](const std::vector<std::string>& argv) { opened.push_back(argv.back()); });
  TSyntaxParserURL& parser = *Pane().SyntaxParserURL;
  auto& editor = dynamic_cast<TVXLinearEditor&>(*Pane().EditComments->Control().Model());
  for (const char16_t* url : {u"file:///etc/passwd", u"javascript:alert(1)", u"smb://host/share"})
    parser.OnClickURL(editor, url);
  parser.OnClickURL(editor, u"www.example.com/a");
  parser.OnClickURL(editor, u"https://example.com/b");
  parser.OnClickMail(editor, u"someone@example.com");
  // The prefix is recognised in capitals too, so "mailto:" is not added a second time and the
  // spelling is kept.
  parser.OnClickMail(editor, u"MAILTO:other@example.com");
  SetWebLinkStarter({});
  EXPECT_EQ(opened, (std::vector<std::string>{"http://www.example.com/a", "https://example.com/b",
                                              "mailto:someone@example.com",
                                              "MAILTO:other@example.com"}));
}

TEST_F(ActionPaneTest, PlaceholderDialogsExpandForAnyExampleAndInsertOnDoubleClick) {
  TFormLocationPlaceholders dialog;
  // An empty example, blanks and a path to a file that does not exist: for each of them every row
  // must still expand completely, with no percent sign left in column 2.
  for (const char* example : {"", "   ", "/no/such/folder/file.txt"}) {
    dialog.EditExample->setText(example);
    ASSERT_EQ(dialog.ListPlaceholders->topLevelItemCount(), int(PathPlaceholderList().size()));
    for (int i = 0; i < dialog.ListPlaceholders->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = dialog.ListPlaceholders->topLevelItem(i);
      EXPECT_FALSE(item->text(2).contains('%')) << item->text(0).toStdString() << " " << example;
    }
  }
  dialog.EditExample->setText("/home/user/report.txt");
  EXPECT_EQ(dialog.ListPlaceholders->topLevelItem(1)->text(2), "report.txt");
  // The location dialog inserts at the caret (or over the selection) and
  // stays open.
  dialog.SetLocations({"/old"}, "/out/.bak");
  dialog.show();
  // "/out/" is five characters long, so the caret stands just before ".bak" and the placeholder
  // has to land between the two.
  dialog.ComboLocation->lineEdit()->setCursorPosition(5);
  dialog.ListPlaceholders->setCurrentItem(dialog.ListPlaceholders->topLevelItem(2));
  // Emits the signal directly, so the test needs no pixel position for the row. The item is passed
  // along as a real double click would do.
  Q_EMIT dialog.ListPlaceholders->itemDoubleClicked(dialog.ListPlaceholders->currentItem(), 0);
  EXPECT_EQ(dialog.Location(), "/out/%FILENAMENOEXT%.bak");
  // The result line expands the location with the example entered above: the name of report.txt
  // without its extension takes the place of the placeholder.
  EXPECT_EQ(dialog.EditResult->text(), "/out/report.bak");
  EXPECT_TRUE(dialog.isVisible());
  // With the whole text selected the insertion replaces it, so just the placeholder remains.
  dialog.ComboLocation->lineEdit()->selectAll();
  Q_EMIT dialog.ListPlaceholders->itemDoubleClicked(dialog.ListPlaceholders->currentItem(), 0);
  EXPECT_EQ(dialog.Location(), "%FILENAMENOEXT%");
  dialog.hide();
  // The plain dialog closes with OK.
  TFormPathPlaceholders plain;
  plain.show();
  plain.ListPlaceholders->setCurrentItem(plain.ListPlaceholders->topLevelItem(0));
  Q_EMIT plain.ListPlaceholders->itemDoubleClicked(plain.ListPlaceholders->currentItem(), 0);
  EXPECT_EQ(plain.result(), QDialog::Accepted);
  EXPECT_FALSE(plain.isVisible());
  // The choice can still be read after the dialog has closed, which is when a caller asks for it.
  EXPECT_EQ(plain.SelectedPlaceholder(), "%FILE%");
}

}  // namespace
}  // namespace scandroft::test
