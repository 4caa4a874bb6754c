// The action pane's three search parts: the action shown in the controls,
// the lists and edit boxes of each part, their text and hexadecimal modes,
// their colouring, and the handlers that store each change.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/panes/action_lists.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "foundations/editdata/editor_file.h"
#include "model/action/action.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/regex/list_parsers.h"

namespace scandroft {

namespace {

using TPart = TFrameAction::TPart;

// The pack holds pointers to the action's own vectors, so writing through it changes the action
// directly and no copy has to be stored back. The main part fills four text arrays, the other
// parts two; the order is flags, labels, search texts, then the replacement or collect texts.
TTextItemPack TextPack(TScandroftAction& a, TPart part) {
  switch (part) {
    case TFrameAction::ptMain:
      return {&a.TextEnabled, &a.TextLabels, &a.SearchTexts, &a.Replacements, &a.Replacements2,
              &a.Replacements3};
    case TFrameAction::ptExtra:
      return {&a.ExtraTextEnabled, &a.ExtraTextLabels, &a.ExtraSearchTexts, &a.ExtraReplacements};
    default:
      return {&a.SectionTextEnabled, &a.SectionTextLabels, &a.SectionSearchTexts,
              &a.SectionCollectTexts};
  }
}

// The byte counterpart of TextPack, with the arrays in the same order. Callers choose it only when
// the part's type is stHexList, or, in ShowTexts, for a hexadecimal type shown per item.
TByteItemPack BytePack(TScandroftAction& a, TPart part) {
  switch (part) {
    case TFrameAction::ptMain:
      return {&a.BytesEnabled, &a.BytesLabels, &a.SearchBytesList, &a.ReplacementBytesList,
              &a.ReplacementBytesList2, &a.ReplacementBytesList3};
    case TFrameAction::ptExtra:
      return {&a.ExtraBytesEnabled, &a.ExtraBytesLabels, &a.ExtraSearchBytesList,
              &a.ExtraReplacementBytesList};
    default:
      return {&a.SectionBytesEnabled, &a.SectionBytesLabels, &a.SectionSearchBytesList,
              &a.SectionCollectBytesList};
  }
}

// The number k is the box's position in Boxes: 0 is the search text, 1 to 3 are the replacement or
// collect texts. The result points into the action, not into the pack, so it stays usable after a
// temporary pack is gone.
template <class S>
std::vector<S>* PackTexts(const TSearchItemPack<S>& pack, int k) {
  switch (k) {
    case 0: return pack.Texts1;
    case 1: return pack.Texts2;
    case 2: return pack.Texts3;
    default: return pack.Texts4;
  }
}

// The arrays of an item kind all as long as its search texts (at least one
// item). An action from a file may carry shorter or longer arrays; growing
// only the empty label array, as a list refresh might, would split items
// from their texts.
template <class S>
void EqualizeItems(const TSearchItemPack<S>& pack) {
  // The search texts set the length. With 3 search texts, 1 label and 5 replacements, two empty
  // labels are added and the last two replacements are dropped; with no texts at all, every array
  // gets one item.
  const std::size_t count = std::max<std::size_t>(pack.Count(), 1);
  // The flags are resized apart from the rest so that added items start enabled; a plain resize
  // would add them as false.
  pack.Flags->resize(count, true);
  pack.ForEach([&](auto& v) {
    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::vector<bool>>) v.resize(count);
  });
}

// Gives the text used when the part is not showing list items, as a reference so that
// BoxDataChanged can assign to it. For the main part k must be 0 to 3, since it indexes a
// four-entry array unchecked; in the other parts 0 is the search text and anything else the second
// text.
WideString& SingleText(TScandroftAction& a, TPart part, int k) {
  switch (part) {
    case TFrameAction::ptMain: {
      WideString* texts[] = {&a.SearchText, &a.Replacement, &a.Replacement2, &a.Replacement3};
      return *texts[k];
    }
    case TFrameAction::ptExtra: return k == 0 ? a.ExtraSearchText : a.ExtraReplacement;
    default: return k == 0 ? a.SectionSearchText : a.SectionCollectText;
  }
}

// Same rules for k as in SingleText, for the hexadecimal types.
AnsiString& SingleBytes(TScandroftAction& a, TPart part, int k) {
  switch (part) {
    case TFrameAction::ptMain: {
      AnsiString* bytes[] = {&a.SearchBytes, &a.ReplacementBytes, &a.ReplacementBytes2,
                             &a.ReplacementBytes3};
      return *bytes[k];
    }
    case TFrameAction::ptExtra: return k == 0 ? a.ExtraSearchBytes : a.ExtraReplacementBytes;
    default: return k == 0 ? a.SectionSearchBytes : a.SectionCollectBytes;
  }
}

QComboBox* TypeCombo(const TFrameAction& f, TPart part) {
  return part == TFrameAction::ptMain    ? f.ComboSearchType
         : part == TFrameAction::ptExtra ? f.ComboExtraSearchType
                                         : f.ComboSectionSearchType;
}

// An index outside the combo leaves the present choice alone; handing it to Qt would clear the
// selection instead.
void SetIndex(QComboBox* combo, int index) {
  if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
}

}  // namespace

// ---- Parts ----

std::vector<FileEditorWidget*> TFrameAction::Boxes(TPart part) const {
  // The order matters: a box's position here is the k that PackTexts, SingleText, SingleBytes and
  // BoxDataChanged work with, and position 0 has to be the search box because UpdateParsers treats
  // it apart.
  switch (part) {
    case ptMain: return {EditSearchText, EditReplaceText, EditReplaceText2, EditReplaceText3};
    case ptExtra: return {EditExtraText, EditExtraReplace};
    default: return {EditSectionText, EditSectionCollect};
  }
}

// Returns a reference into the action; SearchTypeChange assigns the new type through it.
TSearchType& TFrameAction::PartType(TPart part) {
  return part == ptMain ? FAction->SearchType
         : part == ptExtra ? FAction->ExtraSearchType
                           : FAction->SectionSearchType;
}

TFrameSearchList* TFrameAction::PartList(TPart part) const {
  return part == ptMain ? ListSearch : part == ptExtra ? ListExtra : ListSection;
}

// Rebuilds the whole list from the action and brings ItemIndex into range. It can change the
// action too, because EqualizeItems pads or cuts the arrays so that one index is valid in all of
// them. The edit boxes are not refilled here; that is left to ShowTexts.
void TFrameAction::ShowList(TPart part) {
  TFrameSearchList& list = *PartList(part);
  const bool bytes = PartType(part) == stHexList;
  // These point at the action's vectors, so they outlive the packs declared inside the branches
  // below.
  std::vector<bool>* flags;
  std::vector<AnsiString>* labels;
  std::size_t count;
  if (bytes) {
    const TByteItemPack pack = BytePack(*FAction, part);
    EqualizeItems(pack);
    flags = pack.Flags;
    labels = pack.Labels;
    count = pack.Count();
  } else {
    const TTextItemPack pack = TextPack(*FAction, part);
    EqualizeItems(pack);
    flags = pack.Flags;
    labels = pack.Labels;
    count = pack.Count();
  }
  {
    // Clearing, filling and selecting must not come back as clicks. The filling flag would not
    // stop that, since ListClick does not test it, so the list's signals are blocked instead.
    const QSignalBlocker block(list.List);
    list.List->clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::string display = bytes ? BinaryItemDisplayText((*BytePack(*FAction, part).Texts1)[i])
                                        : SearchItemDisplayText((*TextPack(*FAction, part).Texts1)[i]);
      list.AddLine(ListLineText(static_cast<int>(i), (*labels)[i], display), (*flags)[i]);
    }
    // With 3 items an old index of 4 becomes 2, and a negative one becomes 0. EqualizeItems has
    // ensured at least one item, so the clamped index is valid for the selection and for the label
    // below.
    if (list.ItemIndex >= static_cast<int>(count)) list.ItemIndex = static_cast<int>(count) - 1;
    if (list.ItemIndex < 0) list.ItemIndex = 0;
    list.SelectLine(list.ItemIndex);
  }
  // The caption belongs to the item just selected; without the guard EditCaptionChange would treat
  // it as typed text and store it again.
  const TFillingGuard filling(*this);
  list.EditCaption->setText(QString::fromStdString((*labels)[list.ItemIndex]));
}

// Redraws one line after an edit without rebuilding the list. Only the count of search texts is
// checked here, so the label must exist already: BoxDataChanged equalizes the arrays first and
// EditCaptionChange checks the label's index.
void TFrameAction::ShowListLine(TPart part, int row) {
  TFrameSearchList& list = *PartList(part);
  std::string line;
  if (PartType(part) == stHexList) {
    const TByteItemPack pack = BytePack(*FAction, part);
    if (row < 0 || row >= static_cast<int>(pack.Count())) return;
    line = ListLineText(row, (*pack.Labels)[row], BinaryItemDisplayText((*pack.Texts1)[row]));
  } else {
    const TTextItemPack pack = TextPack(*FAction, part);
    if (row < 0 || row >= static_cast<int>(pack.Count())) return;
    line = ListLineText(row, (*pack.Labels)[row], SearchItemDisplayText((*pack.Texts1)[row]));
  }
  const QSignalBlocker block(list.List);
  list.SetLine(row, line);
}

// Loads every box of the part from the action, either from the current list item or from the
// single texts. The guard keeps BoxDataChanged from writing the loaded data back.
void TFrameAction::ShowTexts(TPart part) {
  const TFillingGuard filling(*this);
  const TSearchType type = PartType(part);
  const bool list = IsListSearchType(type);
  const bool single = part == ptMain && FAction->SingleReplacementApplies();
  const int index = PartList(part)->ItemIndex;
  const std::vector<FileEditorWidget*> boxes = Boxes(part);
  for (int k = 0; k < static_cast<int>(boxes.size()); ++k) {
    // When one replacement serves the whole list, only box 0 follows the current item. With item 2
    // selected, the search box then shows the third search text while boxes 1 to 3 show the single
    // replacements. BoxDataChanged makes the same choice when storing, and the two must agree or
    // an edit would land in the wrong place.
    const bool perItem = list && !(single && k >= 1);
    TVXEditorFile& data = boxes[k]->Control().FileData();
    if (IsHexSearchType(type)) {
      AnsiString bytes = SingleBytes(*FAction, part, k);
      if (perItem) {
        const std::vector<AnsiString>* items = PackTexts(BytePack(*FAction, part), k);
        // A replacement array shorter than the search texts gives an empty box, as this method
        // does not equalize the arrays itself.
        bytes = items && index < static_cast<int>(items->size()) ? (*items)[index] : AnsiString();
      }
      data.SetBytes(bytes, dfBytes);
    } else {
      WideString text = SingleText(*FAction, part, k);
      if (perItem) {
        const std::vector<WideString>* items = PackTexts(TextPack(*FAction, part), k);
        text = items && index < static_cast<int>(items->size()) ? (*items)[index] : WideString();
      }
      data.SetText(text);
    }
  }
}

// Brings the boxes into the mode the part's type needs, then reloads them. A box that switches
// loses its parser, so callers have to run UpdateParsers afterwards.
void TFrameAction::UpdateHexMode(TPart part) {
  const TFillingGuard filling(*this);
  const bool hex = IsHexSearchType(PartType(part));
  for (FileEditorWidget* box : Boxes(part)) {
    TVXFileEditorControl& control = box->Control();
    // Boxes already in the right mode keep their state here; ShowTexts below still refreshes their
    // contents.
    if (hex == control.HexEditor()) continue;
    // The parser goes first, then the data is emptied in the form of the new mode, and only then
    // is the mode switched, so neither the old parser nor the old contents meet the new mode.
    control.SetSyntaxParser(nullptr);
    if (hex) control.FileData().SetBytes({}, dfBytes);
    else control.FileData().SetText(u"");
    control.SetHexEditor(hex);
  }
  ShowTexts(part);
}

// The box only borrows the parser, which the form keeps in its own smart pointer; null leaves the
// box without one.
void TFrameAction::SetBoxParser(FileEditorWidget* box, TSyntaxParser* parser) {
  // Set afresh, so the box is coloured again at once with the parser's new
  // delimiters.
  box->Control().SetSyntaxParser(nullptr);
  box->Control().SetSyntaxParser(parser);
}

// Copies the action's delimiters and replacement count into the part's list parsers, then gives
// each box the parser that fits the search type. It has to run again whenever one of these inputs
// changes, as the parsers hold copies.
void TFrameAction::UpdateParsers(TPart part) {
  const TScandroftAction& a = *FAction;
  const std::vector<FileEditorWidget*> boxes = Boxes(part);
  TSyntaxParserLiteralReplaceList* literalList;
  TSyntaxParserRegexList* regexList;
  std::string prefix, search, replace;
  switch (part) {
    case ptMain: {
      // How many replacements follow each search text in the delimited list: 1 for atReplace and
      // atCollect, Dimensions for atStats (3 dimensions give 3), and 0 for other types. Inverted
      // results with sections give 0 whatever the action type, so that test comes first.
      int replacements = 0;
      if (a.InvertResults && a.HasSections()) replacements = 0;
      else if (a.ActionType == atStats) replacements = a.Dimensions;
      else if (a.ActionType == atReplace || a.ActionType == atCollect) replacements = 1;
      SyntaxParserLiteralList->ReplacementsPerRegex = replacements;
      SyntaxParserRegexList->ReplacementsPerRegex = replacements;
      literalList = SyntaxParserLiteralList.get();
      regexList = SyntaxParserRegexList.get();
      prefix = a.PrefixDelimiter, search = a.SearchDelimiter, replace = a.ReplaceDelimiter;
      break;
    }
    // Unlike the other two cases, this one leaves ReplacementsPerRegex of its parsers as it is and
    // sets only the delimiters.
    case ptExtra:
      literalList = SyntaxParserLiteralListExtra.get();
      regexList = SyntaxParserRegexListExtra.get();
      prefix = a.ExtraPrefixDelimiter, search = a.ExtraSearchDelimiter;
      replace = a.ExtraReplaceDelimiter;
      break;
    default: {
      // Only scSectionCollect has a collect text after each search text, so any other section type
      // counts 0.
      const int collect = a.SectionType == scSectionCollect ? 1 : 0;
      SyntaxParserLiteralListSection->ReplacementsPerRegex = collect;
      SyntaxParserRegexListSection->ReplacementsPerRegex = collect;
      literalList = SyntaxParserLiteralListSection.get();
      regexList = SyntaxParserRegexListSection.get();
      prefix = a.SectionPrefixDelimiter, search = a.SectionSearchDelimiter;
      replace = a.SectionCollectDelimiter;
      break;
    }
  }
  // The action keeps its delimiters as UTF-8 while the parsers compare wide text. Both parsers are
  // set, whichever one is chosen below.
  literalList->DelimiterPrefix = Utf8ToWide(prefix);
  literalList->DelimiterRegex = Utf8ToWide(search);
  literalList->DelimiterReplace = Utf8ToWide(replace);
  regexList->DelimiterPrefix = Utf8ToWide(prefix);
  regexList->DelimiterRegex = Utf8ToWide(search);
  regexList->DelimiterReplace = Utf8ToWide(replace);
  const TSearchType type = PartType(part);
  const bool delimited = IsDelimitedSearchType(type);
  FileEditorWidget* searchBox = boxes[0];
  if (IsRegexSearchType(type)) {
    if (delimited) {
      // In a delimited type the search box holds the entire list, replacements included, so this
      // one parser colours them all and the main part's separate replacement boxes get none.
      SetBoxParser(searchBox, regexList);
      if (part == ptMain)
        for (std::size_t k = 1; k < boxes.size(); ++k) SetBoxParser(boxes[k], nullptr);
    } else {
      SetBoxParser(searchBox, SyntaxParserRegex.get());
      for (std::size_t k = 1; k < boxes.size(); ++k) SetBoxParser(boxes[k], SyntaxParserRegexReplace.get());
    }
  } else if (delimited) {
    SetBoxParser(searchBox, literalList);
    if (part == ptMain)
      for (std::size_t k = 1; k < boxes.size(); ++k) SetBoxParser(boxes[k], nullptr);
  } else if (part == ptMain) {
    // Plain literal text is coloured only in the main part; the extra and section boxes have any
    // earlier parser taken away.
    for (FileEditorWidget* box : boxes) SetBoxParser(box, SyntaxParserLiteral.get());
  } else {
    for (FileEditorWidget* box : boxes) SetBoxParser(box, nullptr);
  }
}

// ---- Showing the action ----

void TFrameAction::ActionToControls() {
  // Every setter below emits the signal a user's change would. The guard has to last for the whole
  // method, or handlers would store half-loaded controls over the action being shown.
  const TFillingGuard filling(*this);
  TScandroftAction& a = *FAction;
  switch (a.ActionType) {
    // These positions must match the order of kTypes in ConnectHandlers, which maps them back.
    case atFind: ComboActionType->setCurrentIndex(0); break;
    case atSearch: ComboActionType->setCurrentIndex(1); break;
    case atReplace: ComboActionType->setCurrentIndex(2); break;
    case atCollect: ComboActionType->setCurrentIndex(3); break;
    default: break;  // stats has no item
  }
  SetIndex(ComboSearchType, a.SearchType);
  SpinDimensions->setValue(a.Dimensions);
  CheckWholeWords->setChecked(a.WholeWords);
  CheckDotAll->setChecked(a.DotAll);
  CheckConcurrent->setChecked(a.Concurrent);
  CheckFindAll->setChecked(a.FindAll);
  CheckCaseSensitive->setChecked(a.CaseSensitive);
  CheckCaseAdaptive->setChecked(a.CaseAdaptive);
  SetComboText(ComboPrefixDelimiter, DelimiterToCombo(a.PrefixDelimiter));
  SetComboText(ComboSearchDelimiter, SearchDelimiterToCombo(a.SearchDelimiter));
  SetComboText(ComboReplaceDelimiter, a.ReplaceDelimiter);
  CheckGroupFiles->setChecked(a.GroupFiles);
  CheckGroupSameMatches->setChecked(a.GroupMatches);
  // The combo has no item for rsmNone, so positions lie one below the values: value 1 shows as
  // item 0. The handler for ComboCollectSort adds the 1 again.
  if (a.CollectSort != rsmNone) SetIndex(ComboCollectSort, a.CollectSort - 1);
  SpinCollectMinimum->setValue(a.CollectMinimum);
  // The order of these three calls matters, here and for the other parts. ShowList brings
  // ItemIndex into range, UpdateHexMode then loads the boxes for that index, and UpdateParsers
  // comes last because a mode switch removes the parsers.
  if (IsListSearchType(a.SearchType)) ShowList(ptMain);
  UpdateHexMode(ptMain);
  UpdateParsers(ptMain);

  CheckExtraProcessing->setChecked(a.ExtraEnabled);
  SetIndex(ComboExtraSearchType, a.ExtraSearchType);
  CheckExtraConcurrent->setChecked(a.ExtraConcurrent);
  CheckExtraWholeWords->setChecked(a.ExtraWholeWords);
  CheckExtraDotAll->setChecked(a.ExtraDotAll);
  CheckExtraCaseSensitive->setChecked(a.ExtraCaseSensitive);
  CheckExtraCaseAdaptive->setChecked(a.ExtraCaseAdaptive);
  SetComboText(ComboExtraPrefixDelimiter, DelimiterToCombo(a.ExtraPrefixDelimiter));
  SetComboText(ComboExtraSearchDelimiter, SearchDelimiterToCombo(a.ExtraSearchDelimiter));
  SetComboText(ComboExtraReplaceDelimiter, a.ExtraReplaceDelimiter);
  if (IsListSearchType(a.ExtraSearchType)) ShowList(ptExtra);
  UpdateHexMode(ptExtra);
  UpdateParsers(ptExtra);

  SetIndex(ComboSectionType, a.SectionType);
  SetIndex(ComboSectionSearchType, a.SectionSearchType);
  CheckSectionConcurrent->setChecked(a.SectionConcurrent);
  CheckSectionWholeWords->setChecked(a.SectionWholeWords);
  CheckSectionDotAll->setChecked(a.SectionDotAll);
  CheckSectionCaseSensitive->setChecked(a.SectionCaseSensitive);
  SetComboText(ComboSectionPrefixDelimiter, DelimiterToCombo(a.SectionPrefixDelimiter));
  SetComboText(ComboSectionDelimiter, SearchDelimiterToCombo(a.SectionSearchDelimiter));
  SetComboText(ComboSectionCollectDelimiter, a.SectionCollectDelimiter);
  if (IsListSearchType(a.SectionSearchType)) ShowList(ptSection);
  UpdateHexMode(ptSection);
  UpdateParsers(ptSection);
  CheckWholeSections->setChecked(a.WholeSections);
  CheckReplaceSections->setChecked(a.ReplaceSections);
  CheckInvertResults->setChecked(a.InvertResults);
  CheckSectionFindAll->setChecked(a.SectionFindAll);

  FillTargetTypes();
  SetIndex(ComboTargetDest, a.TargetDest);
  UpdateTargetControls(false);
  SetComboText(ComboTargetLocation, a.TargetLocation);
  ComboTargetFormat->setCurrentIndex(TargetFormatToIndex(a.TargetEncoding));
  SetIndex(ComboTargetLineBreakStyle, a.TargetLineBreakStyle);
  SetComboText(ComboTargetDelimiter, TargetDelimiterToCombo(a.TargetDelimiter));
  SetIndex(ComboBackupType, a.BackupType);
  SetIndex(ComboBackupDest, a.BackupDest);
  UpdateBackupControls(false);
  SetComboText(ComboBackupLocation, a.BackupLocation);

  // An unchanged comment is not set again, which would needlessly replace the contents of the box.
  if (EditComments->Control().Text() != a.Comments) EditComments->Control().SetText(a.Comments);
  ArrangeControls();
  UpdateActionTypeCaptions();
}

// Sets the edit line without choosing an item, so the combo must be editable. It emits
// editTextChanged, which is why ActionToControls calls it under its filling guard.
void TFrameAction::SetComboText(QComboBox* combo, const std::string& text) {
  combo->setEditText(QString::fromStdString(text));
}

// ---- Handlers ----

void TFrameAction::OnCheck(QCheckBox* box, std::function<void(bool)> store) {
  // The form is the connection's context object, so Qt drops the connection when the form is
  // destroyed. A toggle made while controls are being filled is ignored.
  connect(box, &QCheckBox::toggled, this, [this, store = std::move(store)](bool on) {
    if (FFilling) return;
    RunGuarded([&] { store(on); });
  });
}

// Stores the new type, rebuilds the part, then adapts the types of the other two parts to it. An
// index below 0 means the combo has no selection and changes nothing.
void TFrameAction::SearchTypeChange(TPart part, int index) {
  if (FFilling || index < 0) return;
  // Setting the other combos below would otherwise enter this method again. The guards taken in
  // ShowList, UpdateHexMode and ShowTexts nest inside this one, so they must leave it in force
  // when they end.
  const TFillingGuard filling(*this);
  TSearchType& type = PartType(part);
  type = static_cast<TSearchType>(index);
  // The same order as in ActionToControls, for the same reasons.
  auto refresh = [this](TPart p) {
    if (IsListSearchType(PartType(p))) ShowList(p);
    UpdateHexMode(p);
    UpdateParsers(p);
  };
  refresh(part);
  // Indexed by the part itself, so it relies on ptMain, ptExtra and ptSection having the values 0,
  // 1 and 2.
  static const TPart kOthers[3][2] = {{ptExtra, ptSection}, {ptMain, ptSection}, {ptMain, ptExtra}};
  for (TPart other : kOthers[part]) {
    TSearchType& otherType = PartType(other);
    const TSearchType converted = ConvertSearchKind(type, otherType);
    if (converted == otherType) continue;
    // Stored by hand, since the guard silences the handler of the other part's combo.
    otherType = converted;
    TypeCombo(*this, other)->setCurrentIndex(converted);
    refresh(other);
  }
  ArrangeControls();
}

// The button is 0 for up, 1 for down, 2 for add and 3 for delete, as ConnectListHandlers passes
// them. One generic lambda serves text and byte packs alike.
void TFrameAction::ListButton(TPart part, int button) {
  TFrameSearchList& list = *PartList(part);
  auto run = [&](const auto& pack) {
    // Moves, insertions and deletions shift all arrays by the same index, which keeps items
    // together only if the arrays are equally long.
    EqualizeItems(pack);
    switch (button) {
      case 0: list.MoveItemUp(pack); break;
      case 1: list.MoveItemDown(pack); break;
      case 2:
        // The arrays grow before the insertion and shrink after the deletion, so in both cases the
        // list works on the longer arrays.
        pack.Grow();
        list.InsertItem(pack);
        break;
      default:
        if (pack.Count() <= 1) {
          // The only item is emptied, never removed.
          pack.ForEach([](auto& v) {
            // The forwarding reference is needed because a vector of bool yields temporary
            // proxies. A blank flag is false, so the item is enabled again afterwards.
            for (auto&& e : v) e = typename std::decay_t<decltype(v)>::value_type{};
          });
          (*pack.Flags)[0] = true;
          list.ItemIndex = 0;
        } else {
          list.DeleteItem(pack);
          pack.Shrink();
        }
        break;
    }
  };
  if (PartType(part) == stHexList) run(BytePack(*FAction, part));
  else run(TextPack(*FAction, part));
  const TFillingGuard filling(*this);
  ShowList(part);
  // A move leaves the contents of the boxes alone, while adding or deleting can put another item
  // at ItemIndex, so the boxes are loaded again.
  if (button >= 2) ShowTexts(part);
}

// Makes the clicked row the current item and shows its caption and texts. It does not test
// FFilling, so code that changes the list's row itself blocks the list's signals.
void TFrameAction::ListClick(TPart part) {
  TFrameSearchList& list = *PartList(part);
  const int row = list.List->currentRow();
  if (row < 0) return;
  // Has to be set before ShowTexts, which reads the item to show from it.
  list.ItemIndex = row;
  const TFillingGuard filling(*this);
  const bool bytes = PartType(part) == stHexList;
  // Refers to the action's own label vector, not to the temporary pack, so it stays valid below.
  const std::vector<AnsiString>& labels =
      bytes ? *BytePack(*FAction, part).Labels : *TextPack(*FAction, part).Labels;
  list.EditCaption->setText(
      QString::fromStdString(row < static_cast<int>(labels.size()) ? labels[row] : std::string()));
  ShowTexts(part);
}

void TFrameAction::ListClickCheck(TPart part, int row) {
  if (FFilling || row < 0) return;
  TFrameSearchList& list = *PartList(part);
  // Ticking a box on another row first makes that row current, so that the boxes, the caption and
  // the stored flag all concern the same item.
  if (row != list.ItemIndex) {
    {
      // Blocked so that the row change does not run ListClick as well; it is called once,
      // directly, below.
      const QSignalBlocker block(list.List);
      list.List->setCurrentRow(row);
    }
    ListClick(part);
  }
  const bool checked = list.List->item(row)->checkState() == Qt::Checked;
  std::vector<bool>& flags =
      PartType(part) == stHexList ? *BytePack(*FAction, part).Flags : *TextPack(*FAction, part).Flags;
  // By now ItemIndex equals the ticked row. The arrays are not equalized here, so a row without a
  // flag is passed over.
  if (list.ItemIndex < static_cast<int>(flags.size())) flags[list.ItemIndex] = checked;
}

// Stores the caption as the item's label and redraws just that line. ShowList and ListClick set
// the caption under a filling guard, so only the user's edits get past the first test.
void TFrameAction::EditCaptionChange(TPart part) {
  if (FFilling) return;
  TFrameSearchList& list = *PartList(part);
  std::vector<AnsiString>& labels =
      PartType(part) == stHexList ? *BytePack(*FAction, part).Labels : *TextPack(*FAction, part).Labels;
  if (list.ItemIndex >= static_cast<int>(labels.size())) return;
  labels[list.ItemIndex] = list.EditCaption->text().toStdString();
  ShowListLine(part, list.ItemIndex);
}

// Stores a box's contents in the place ShowTexts loads them from: the current list item or the
// part's single text. Changes made by ShowTexts and UpdateHexMode are stopped by the filling flag.
void TFrameAction::BoxDataChanged(TPart part, int k) {
  if (FFilling) return;
  TVXFileEditorControl& control = Boxes(part)[k]->Control();
  const bool hexMode = control.HexEditor();
  AnsiString bytes;
  WideString text;
  if (hexMode) control.FileData().GetAllBytes(dfBytes, bytes);
  else control.FileData().GetAllText(text);
  const TSearchType type = PartType(part);
  const bool single = part == ptMain && FAction->SingleReplacementApplies();
  // The counterpart of perItem in ShowTexts; a change to one condition needs the same change in
  // the other.
  if (IsListSearchType(type) && !(single && k >= 1)) {
    const int index = PartList(part)->ItemIndex;
    bool unlabelled;
    if (type == stHexList) {
      const TByteItemPack pack = BytePack(*FAction, part);
      // An action may carry fewer replacements than search texts, so the arrays are equalized
      // before the write; one check against the count then covers every array.
      EqualizeItems(pack);
      if (index >= static_cast<int>(pack.Count())) return;
      (*PackTexts(pack, k))[index] = bytes;
      unlabelled = (*pack.Labels)[index].empty();
    } else {
      const TTextItemPack pack = TextPack(*FAction, part);
      EqualizeItems(pack);
      if (index >= static_cast<int>(pack.Count())) return;
      (*PackTexts(pack, k))[index] = text;
      unlabelled = (*pack.Labels)[index].empty();
    }
    // A line is built from the label and the search text only, so editing a replacement box never
    // needs a redraw. For a labelled item the redraw is skipped too.
    if (k == 0 && unlabelled) ShowListLine(part, index);
  } else if (hexMode) {
    SingleBytes(*FAction, part, k) = bytes;
  } else {
    SingleText(*FAction, part, k) = text;
  }
}

void TFrameAction::ConnectListHandlers(TPart part) {
  TFrameSearchList& list = *PartList(part);
  list.OnUp = [this, part] { ListButton(part, 0); };
  list.OnDown = [this, part] { ListButton(part, 1); };
  list.OnAdd = [this, part] { ListButton(part, 2); };
  list.OnDel = [this, part] { ListButton(part, 3); };
  list.OnListClick = [this, part] { ListClick(part); };
  list.OnListClickCheck = [this, part](int row) { ListClickCheck(part, row); };
  list.OnCaptionChange = [this, part] { EditCaptionChange(part); };
}

void TFrameAction::ConnectBoxHandlers(TPart part) {
  const std::vector<FileEditorWidget*> boxes = Boxes(part);
  for (int k = 0; k < static_cast<int>(boxes.size()); ++k) {
    TVXFileEditorControl& control = boxes[k]->Control();
    // The part and k are copied into the handler, fixing which box it stores. This holds as long
    // as Boxes returns the same widgets in the same order.
    control.OnDataChanged = [this, part, k](TVXEditorBaseView&) { BoxDataChanged(part, k); };
    // The handler sits in the control it refers to, so the reference lasts as long as the handler.
    // Prefs may return null and is tested on each call.
    control.OnModeChanged = [&control](TVXEditorBaseView&) {
      if (Prefs()) Prefs()->UpdateCaret(control);
    };
  }
}

// Wires the controls to the action. Most handlers store one value and then refresh whatever
// depends on it: parsers, layout, target controls or captions.
void TFrameAction::ConnectHandlers() {
  for (TPart part : {ptMain, ptExtra, ptSection}) {
    ConnectListHandlers(part);
    ConnectBoxHandlers(part);
    connect(TypeCombo(*this, part), &QComboBox::currentIndexChanged, this,
            [this, part](int index) { RunGuarded([&] { SearchTypeChange(part, index); }); });
  }
  // The handlers below keep this reference, so FAction must go on pointing to the same object
  // while they are connected. Loading another action means assigning to that object, not replacing
  // it.
  TScandroftAction& a = *FAction;
  // A wrapper for combos whose position is stored: it drops signals sent while filling and the -1
  // of an empty selection, so each store function may take its index as valid.
  auto onIndex = [this](QComboBox* combo, std::function<void(int)> store) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this, store = std::move(store)](int i) {
      if (FFilling || i < 0) return;
      RunGuarded([&] { store(i); });
    });
  };
  // The edit signal comes with each change of the text, so the action follows the typing and needs
  // no separate confirmation.
  auto onText = [this](QComboBox* combo, std::function<void(const std::string&)> store) {
    connect(combo, &QComboBox::editTextChanged, this, [this, store = std::move(store)](const QString& t) {
      if (FFilling) return;
      RunGuarded([&] { store(t.toStdString()); });
    });
  };
  onIndex(ComboActionType, [this, &a](int i) {
    static const TActionType kTypes[] = {atFind, atSearch, atReplace, atCollect};
    a.ActionType = kTypes[i];
    // The number of replacements per search text depends on the action type, so the parsers are
    // set up again as well as the layout.
    UpdateParsers(ptMain);
    FillTargetTypes();
    UpdateActionTypeCaptions();
    ArrangeControls();
  });
  connect(SpinDimensions, &QSpinBox::valueChanged, this, [this, &a](int value) {
    if (FFilling) return;
    // Dimensions is a byte, so the spin box's range has to end at 255 or below; 256 would be
    // stored as 0. The parsers follow because atStats takes its replacement count from here.
    a.Dimensions = static_cast<std::uint8_t>(value);
    UpdateParsers(ptMain);
    ArrangeControls();
  });
  connect(SpinCollectMinimum, &QSpinBox::valueChanged, this, [this, &a](int value) {
    if (!FFilling) a.CollectMinimum = value;
  });
  OnCheck(CheckDotAll, [&a](bool on) { a.DotAll = on; });
  OnCheck(CheckWholeWords, [&a](bool on) { a.WholeWords = on; });
  OnCheck(CheckConcurrent, [&a](bool on) { a.Concurrent = on; });
  OnCheck(CheckFindAll, [&a](bool on) { a.FindAll = on; });
  OnCheck(CheckCaseSensitive, [&a](bool on) { a.CaseSensitive = on; });
  OnCheck(CheckCaseAdaptive, [&a](bool on) { a.CaseAdaptive = on; });
  OnCheck(CheckExtraConcurrent, [&a](bool on) { a.ExtraConcurrent = on; });
  OnCheck(CheckExtraWholeWords, [&a](bool on) { a.ExtraWholeWords = on; });
  OnCheck(CheckExtraDotAll, [&a](bool on) { a.ExtraDotAll = on; });
  OnCheck(CheckExtraCaseSensitive, [&a](bool on) { a.ExtraCaseSensitive = on; });
  OnCheck(CheckExtraCaseAdaptive, [&a](bool on) { a.ExtraCaseAdaptive = on; });
  OnCheck(CheckSectionConcurrent, [&a](bool on) { a.SectionConcurrent = on; });
  OnCheck(CheckSectionWholeWords, [&a](bool on) { a.SectionWholeWords = on; });
  OnCheck(CheckSectionDotAll, [&a](bool on) { a.SectionDotAll = on; });
  OnCheck(CheckSectionCaseSensitive, [&a](bool on) { a.SectionCaseSensitive = on; });
  OnCheck(CheckWholeSections, [&a](bool on) { a.WholeSections = on; });
  OnCheck(CheckGroupFiles, [this, &a](bool on) {
    a.GroupFiles = on;
    FillTargetTypes();
    // A collecting action with a target switches its target type along with the grouping. ttNone
    // is kept, so ticking the box never turns on output by itself.
    if (a.ActionType == atCollect && a.TargetType != ttNone) {
      // Refilling the target types must not reach the handler of ComboTargetType as if the user
      // had chosen one.
      const TFillingGuard filling(*this);
      a.TargetType = on ? ttSingle : ttCopyModified;
      // Filled a second time because the target type changed after the first fill.
      FillTargetTypes();
      UpdateTargetControls(true);
      UpdateActionTypeCaptions();
    }
  });
  OnCheck(CheckGroupSameMatches, [this, &a](bool on) {
    a.GroupMatches = on;
    if (a.ActionType == atCollect) ArrangeControls();
  });
  onIndex(ComboCollectSort, [&a](int i) { a.CollectSort = static_cast<TResultsSortMatchesOption>(i + 1); });
  // The delimiters: named choices converted, the part coloured again.
  struct TDelimiterBox {
    THistoryComboBox* Combo;
    AnsiString* Value;
    // Null where the typed text is the delimiter itself, as for the replace and collect
    // delimiters. ActionToControls shows those unconverted too, and the two sides have to match.
    std::string (*FromCombo)(const std::string&);
    TPart Part;
  };
  const TDelimiterBox delimiters[] = {
      {ComboPrefixDelimiter, &a.PrefixDelimiter, DelimiterFromCombo, ptMain},
      {ComboSearchDelimiter, &a.SearchDelimiter, SearchDelimiterFromCombo, ptMain},
      {ComboReplaceDelimiter, &a.ReplaceDelimiter, nullptr, ptMain},
      {ComboExtraPrefixDelimiter, &a.ExtraPrefixDelimiter, DelimiterFromCombo, ptExtra},
      {ComboExtraSearchDelimiter, &a.ExtraSearchDelimiter, SearchDelimiterFromCombo, ptExtra},
      {ComboExtraReplaceDelimiter, &a.ExtraReplaceDelimiter, nullptr, ptExtra},
      {ComboSectionPrefixDelimiter, &a.SectionPrefixDelimiter, DelimiterFromCombo, ptSection},
      {ComboSectionDelimiter, &a.SectionSearchDelimiter, SearchDelimiterFromCombo, ptSection},
      {ComboSectionCollectDelimiter, &a.SectionCollectDelimiter, nullptr, ptSection},
  };
  // Each handler copies its row, since the table is a local array that is gone once this method
  // returns; the pointers in the row lead to the form's combos and the action, which remain.
  for (const TDelimiterBox& d : delimiters)
    onText(d.Combo, [this, d](const std::string& text) {
      *d.Value = d.FromCombo ? d.FromCombo(text) : text;
      UpdateParsers(d.Part);
    });
  OnCheck(CheckExtraProcessing, [this, &a](bool on) {
    a.ExtraEnabled = on;
    UpdateParsers(ptExtra);
    ArrangeControls();
  });
  onIndex(ComboSectionType, [this, &a](int i) {
    a.SectionType = static_cast<TSectionType>(i);
    UpdateParsers(ptSection);
    ArrangeControls();
  });
  // A change of SingleReplacementApplies: the layout, the colouring and the
  // replacement boxes' source follow.
  auto replacementsFollow = [this, &a](bool always) {
    // Without a type that holds several items there is no choice between single and per-item
    // replacements, so nothing needs to follow.
    if (!IsMultiItemSearchType(a.SearchType)) return;
    if (!always && a.ActionType != atReplace && a.ActionType != atCollect) return;
    ArrangeControls();
    UpdateParsers(ptMain);
    // Needed because the replacement boxes may now take their contents from the single texts
    // instead of the current item, or the other way round.
    ShowTexts(ptMain);
  };
  OnCheck(CheckReplaceSections, [this, &a, replacementsFollow](bool on) {
    a.ReplaceSections = on;
    // InvertResults requires ReplaceSections, so turning this off clears the other, and the
    // handler of CheckInvertResults turns this on. The guard keeps the two handlers from calling
    // each other, which is why the action's field is set by hand.
    if (!on) {
      const TFillingGuard filling(*this);
      a.InvertResults = false;
      CheckInvertResults->setChecked(false);
    }
    replacementsFollow(false);
  });
  OnCheck(CheckInvertResults, [this, &a, replacementsFollow](bool on) {
    a.InvertResults = on;
    if (on) {
      const TFillingGuard filling(*this);
      a.ReplaceSections = true;
      CheckReplaceSections->setChecked(true);
    }
    // Passes true because inverting matters to atStats as well: with sections, its replacements
    // per search text go from Dimensions to 0, so the colouring has to follow there too.
    replacementsFollow(true);
  });
  OnCheck(CheckSectionFindAll, [&a, replacementsFollow](bool on) {
    a.SectionFindAll = on;
    replacementsFollow(false);
  });
  onIndex(ComboTargetType, [this](int) { ComboTargetTypeChange(); });
  onIndex(ComboTargetDest, [this, &a](int i) {
    // The position is stored as the enum value, so the combo's items must keep the order of
    // TTargetDest. The same holds for the other handlers that cast their index.
    a.TargetDest = static_cast<TTargetDest>(i);
    UpdateTargetControls(true);
  });
  onText(ComboTargetLocation, [&a](const std::string& text) { a.TargetLocation = text; });
  onIndex(ComboTargetFormat, [&a](int i) { a.TargetEncoding = IndexToTargetFormat(i); });
  onIndex(ComboTargetLineBreakStyle, [&a](int i) { a.TargetLineBreakStyle = static_cast<TLineBreakStyle>(i); });
  onText(ComboTargetDelimiter, [&a](const std::string& text) { a.TargetDelimiter = TargetDelimiterFromCombo(text); });
  onIndex(ComboBackupType, [this, &a](int i) {
    a.BackupType = static_cast<TBackupType>(i);
    UpdateBackupControls(true);
  });
  onIndex(ComboBackupDest, [this, &a](int i) {
    a.BackupDest = static_cast<TBackupDest>(i);
    UpdateBackupControls(true);
  });
  onText(ComboBackupLocation, [&a](const std::string& text) { a.BackupLocation = text; });
  connect(BtnTargetLocation, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnTargetLocationClick(); }); });
  connect(BtnBackupLocation, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnBackupLocationClick(); }); });
  TVXStringEditorControl& comments = EditComments->Control();
  // There is no filling test here, so this also runs when ActionToControls sets the text; it then
  // just stores the box's own text back.
  comments.OnDataChanged = [&a, &comments](TVXEditorBaseView&) { a.Comments = comments.Text(); };
  comments.OnModeChanged = [&comments](TVXEditorBaseView&) {
    if (Prefs()) Prefs()->UpdateCaret(comments);
  };
}

}  // namespace scandroft
