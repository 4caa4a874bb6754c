/*
 * Computes where each control of the action pane goes, and which are shown or enabled, from an
 * action's settings and the pane's size. The work takes two passes over the same rules: the first
 * adds up the fixed heights and counts the text boxes to find the height of a box, the second
 * walks down the pane, each Place method taking the y where its block starts and returning the y
 * where the next one starts. Widths and left edges that depend on the pane are filled in last,
 * once the total height shows whether a vertical scroll bar is needed. A row changed in one pass
 * must be changed in the other.
 */
#include "app/panes/action_layout.h"

#include <algorithm>
#include <stdexcept>

#include "model/action/action.h"

namespace scandroft {

namespace {

// The controls of the extra processing search or the sectioning search, by
// name; CaseAdaptive is null where the part has none.
struct TSearchPart {
  // The tables below fill these members by position. All of them are plain strings, so two names
  // in the wrong order still compile and put a control in another's place.
  const char *TypeLabel, *TypeCombo, *Concurrent, *DotAll, *WholeWords, *CaseSensitive,
      *CaseAdaptive;
  // The third pair is placed only when PlaceSearchPart is told to; otherwise it is hidden along
  // with its label.
  const char *PrefixLabel, *PrefixCombo, *ItemLabel, *ItemCombo, *ThirdLabel, *ThirdCombo;
  const char *TextLabel, *HistoryButton, *TextBox;
};

const TSearchPart kExtraPart = {
    "LabelExtraSearchType", "ComboExtraSearchType", "CheckExtraConcurrent", "CheckExtraDotAll",
    "CheckExtraWholeWords", "CheckExtraCaseSensitive", "CheckExtraCaseAdaptive",
    "LabelExtraPrefixDelimiter", "ComboExtraPrefixDelimiter", "LabelExtraSearchDelimiter",
    "ComboExtraSearchDelimiter", "LabelExtraReplaceDelimiter", "ComboExtraReplaceDelimiter",
    "LabelExtraText", "BtnHistoryExtraText", "EditExtraText"};

// Here the third delimiter is the collect delimiter, which applies to scSectionCollect alone,
// whereas the extra part passes its replace delimiter as always wanted.
const TSearchPart kSectionPart = {
    "LabelSectionSearchType", "ComboSectionSearchType", "CheckSectionConcurrent",
    "CheckSectionDotAll", "CheckSectionWholeWords", "CheckSectionCaseSensitive", nullptr,
    "LabelSectionPrefixDelimiter", "ComboSectionPrefixDelimiter", "LabelSectionDelimiter",
    "ComboSectionDelimiter", "LabelSectionCollectDelimiter", "ComboSectionCollectDelimiter",
    "LabelSectionText", "BtnHistorySectionText", "EditSectionText"};

// Builds one layout and is then used up: the methods share R and the heights F, N and H, and Build
// moves R out at the end.
class TLayoutBuilder {
 public:
  TLayoutBuilder(const TScandroftAction& action, const TActionMeasures& m, int paneWidth,
                 int paneHeight)
      : A(action), M(m), PaneW(paneWidth), PaneH(paneHeight) {}

  TActionLayout Build();

 private:
  // Showing and placing go together, so a Put after a Hide brings the control back. The enabled
  // state is left as it is, which lets Enable be called before or after.
  void Put(const std::string& name, int left, int top, int width, int height) {
    TControlPlace& p = R.Places[name];
    p.Visible = true;
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Height = height;
  }
  // Creates an entry even for a control that was never placed, so that looking up a hidden control
  // in the finished layout finds one instead of throwing.
  void Hide(std::initializer_list<const char*> names) {
    for (const char* name : names) R.Places[name].Visible = false;
  }
  void Enable(const std::string& name, bool on) { R.Places[name].Enabled = on ? 1 : 0; }
  // A control at column col, W wide.
  void Label(const std::string& name, int col, int top) { Put(name, M.Column(col), top, M.W, M.L); }
  void Combo(const std::string& name, int col, int top) { Put(name, M.Column(col), top, M.W, M.C); }
  void Check(const std::string& name, int col, int top) { Put(name, M.Column(col), top, M.W, M.K); }
  // A combo box under its label at column col of the row at top.
  void Labelled(const char* label, const char* combo, int col, int top) {
    Label(label, col, top);
    Combo(combo, col, top + M.L);
  }
  // A text box H high under its label, across the pane (its width comes
  // with PlaceHorizontally); returns the box's bottom.
  int TextBox(const char* label, const char* box, int top) {
    Label(label, 0, top);
    // Needs H, so ComputeFixedHeight must have run. The zero width and left edge are provisional.
    Put(box, 0, top + M.L, 0, H);
    return top + M.L + H;
  }
  struct TPartRows {
    int ListTop;     // the top of the part's list, beside its delimiters and boxes
    int TextBottom;  // the bottom of its search box
  };
  TPartRows PlaceSearchPart(const TSearchPart& part, TSearchType type, int y, bool third);

  void ComputeFixedHeight();
  void PlaceTop();
  int PlaceActionTypeRow(int y);
  int PlaceMain(int y);
  int PlaceExtra(int y);
  int PlaceSections(int y);
  int PlaceSectionOptions(int y);
  int PlaceTarget(int y);
  void PlaceHorizontally();

  // References, not copies: the action and the measures must outlive the builder.
  const TScandroftAction& A;
  const TActionMeasures& M;
  const int PaneW, PaneH;
  TActionLayout R;
  // F is the height taken by everything except the text boxes, N the number of text boxes, and H
  // the height of a box.
  int F = 0, N = 0, H = 0;
};

// Mirrors the Place methods term by term: each row, label and gap they add to y must be added here
// under the same condition, and each text box must be counted in N. If the two differ, the boxes
// no longer fill the pane exactly, or they run past its bottom.
void TLayoutBuilder::ComputeFixedHeight() {
  const int L = M.L, C = M.C, K = M.K, G = M.G;
  const bool multi = IsMultiItemSearchType(A.SearchType);
  const bool delimited = IsDelimitedSearchType(A.SearchType);
  F = M.T0();
  switch (A.ActionType) {
    case atSearch: F += K + G; break;
    case atCollect:
      F += K + G;
      if (A.GroupMatches) F += L + C + G;
      break;
    case atFind:
      if (multi) F += K + G;
      break;
    case atStats: F += C + G; break;
    default: break;
  }
  if (delimited) F += L + C + G;
  // The label of the search box and the gap below it; the box itself is the first one counted in
  // N.
  F += G + L;
  N = 1;
  // In a delimited search the replacements are part of the search text, so they have no boxes of
  // their own unless a single replacement applies to all items.
  if (!delimited || A.SingleReplacementApplies()) {
    const int boxes = std::min(A.HasReplacePart(), 3);
    F += boxes * (G + L);
    N += boxes;
  }
  F += G;
  if (A.AllowsExtraProcessing()) {
    // This row is counted whether or not extra processing is on, because its check box stays
    // visible when the rest is hidden.
    F += L + C + 2 * G;
    if (A.ExtraEnabled) {
      F += K + L + 2 * G;
      ++N;
      if (!IsDelimitedSearchType(A.ExtraSearchType)) {
        F += L + G;
        ++N;
      } else {
        F += L + C + G;
      }
    }
  }
  F += L + C + 2 * G;
  switch (A.SectionType) {
    case scLine:
    case scLineBreaks: F += 2 * K + 2 * G; break;
    case scSplit:
    case scSection:
    case scSectionCollect:
      if (IsDelimitedSearchType(A.SectionSearchType)) F += L + C + G;
      // One option row in the search part and two in the section options make the three K; the
      // sectioning search box is counted in N.
      F += 3 * K + L + 4 * G;
      ++N;
      if (A.SectionType == scSectionCollect && !IsDelimitedSearchType(A.SectionSearchType)) {
        F += L + G;
        ++N;
      }
      break;
    default:
      // With the whole file as the section, atFind still shows the invert check on a row of its
      // own, while the other actions show no section options.
      if (A.ActionType == atFind) F += K + G;
      break;
  }
  if (A.HasTargetOptions()) {
    F += L + C + 2 * G;
    if (A.HasOutputFile()) F += L + C + G;
    if (A.HasTargetFiles()) F += L + C + G;
  }
  // The comments label and the gap that ends the content, followed by the comments box.
  F += L + G;
  ++N;
  // Three columns that do not fit bring a horizontal scroll bar, which takes height away from the
  // boxes.
  if (3 * (M.M + M.W) > PaneW) F += M.HScrollBar;
  // Shares the remaining height equally, but never goes below 2 * C. With PaneH 1003, F 700, N 4
  // and C 20, H is 303 / 4 = 75. With PaneH 800 the share would be 25, so H becomes 40 and the
  // content grows taller than the pane.
  H = std::max((PaneH - F) / N, 2 * C);
  R.FixedHeight = F;
  R.BoxCount = N;
  R.BoxHeight = H;
}

// The rows above the option rows keep their designed places.
void TLayoutBuilder::PlaceTop() {
  const int y0 = M.G, y1 = M.G + M.L, y2 = M.G + M.L + M.C + M.G;
  Labelled("LabelActionType", "ComboActionType", 0, y0);
  Labelled("LabelSearchType", "ComboSearchType", 1, y0);
  // Centres the check on the combo boxes beside it: with C 24 and K 18 it sits 3 lower than their
  // top.
  Check("CheckConcurrent", 2, y1 + (M.C - M.K) / 2);
  // Shares its place with the whole words check below. Both are placed first, then the ones that
  // do not suit the search type are hidden; a type that is neither regex nor literal shows
  // neither.
  Check("CheckDotAll", 0, y2);
  Check("CheckWholeWords", 0, y2);
  Check("CheckCaseSensitive", 1, y2);
  Check("CheckCaseAdaptive", 2, y2);
  Enable("CheckCaseAdaptive", A.HasReplacePart() >= 1);
  if (!IsRegexSearchType(A.SearchType)) Hide({"CheckDotAll"});
  if (!IsLiteralSearchType(A.SearchType)) Hide({"CheckWholeWords"});
  Enable("CheckConcurrent", IsMultiItemSearchType(A.SearchType));
}

// Returns y unchanged when the action has no row here. Some cases place at T0 instead of y, which
// agrees only because Build passes M.T0() as y.
int TLayoutBuilder::PlaceActionTypeRow(int y) {
  const int K = M.K, C = M.C, G = M.G, T0 = M.T0();
  const bool multi = IsMultiItemSearchType(A.SearchType);
  // Hidden first for all actions; the atStats case shows them again through Put.
  Hide({"LabelDimensions", "SpinDimensions"});
  switch (A.ActionType) {
    case atSearch:
      Check("CheckGroupFiles", 0, T0);
      Check("CheckGroupSameMatches", 1, T0);
      if (multi) Check("CheckFindAll", 2, T0);
      else Hide({"CheckFindAll"});
      return y + K + G;
    case atCollect:
      Check("CheckGroupFiles", 0, T0);
      Check("CheckGroupSameMatches", 1, T0);
      Hide({"CheckFindAll"});
      return y + K + G;
    case atFind:
      Hide({"CheckGroupFiles", "CheckGroupSameMatches"});
      if (!multi) {
        Hide({"CheckFindAll"});
        return y;
      }
      Check("CheckFindAll", 0, y);
      return y + K + G;
    case atStats: {
      Put("CheckGroupFiles", M.Column(0), T0, M.W, C);
      Put("CheckGroupSameMatches", M.Column(1), T0, M.W, C);
      Hide({"CheckFindAll"});
      // The spin box takes what the label leaves, so an odd width loses nothing: 201 splits into
      // 100 and 101.
      const int half = M.W / 2;
      Put("LabelDimensions", M.Column(2), T0, half, C);
      Put("SpinDimensions", M.Column(2) + half, T0, M.W - half, C);
      return y + C + G;
    }
    default:
      Hide({"CheckGroupFiles", "CheckGroupSameMatches", "CheckFindAll"});
      return y;
  }
}

int TLayoutBuilder::PlaceMain(int y) {
  const int L = M.L, C = M.C, G = M.G;
  const bool delimited = IsDelimitedSearchType(A.SearchType);
  const bool single = A.SingleReplacementApplies();
  if (A.ActionType == atCollect && A.GroupMatches) {
    Labelled("LabelCollectSort", "ComboCollectSort", 0, y);
    Labelled("LabelCollectMinimum", "SpinCollectMinimum", 1, y);
    y += L + C + G;
  } else {
    Hide({"LabelCollectSort", "LabelCollectMinimum", "ComboCollectSort", "SpinCollectMinimum"});
  }
  if (delimited) {
    Labelled("LabelPrefixDelimiter", "ComboPrefixDelimiter", 0, y);
    Labelled("LabelSearchDelimiter", "ComboSearchDelimiter", 1, y);
    // A single replacement has its own box even in a delimited search, so no delimiter is needed
    // to separate it from the items.
    if (A.HasReplacePart() >= 1 && !single)
      Labelled("LabelReplaceDelimiter", "ComboReplaceDelimiter", 2, y);
    else
      Hide({"LabelReplaceDelimiter", "ComboReplaceDelimiter"});
    y += L + C + G;
  } else {
    Hide({"LabelPrefixDelimiter", "ComboPrefixDelimiter", "LabelSearchDelimiter",
          "ComboSearchDelimiter", "LabelReplaceDelimiter", "ComboReplaceDelimiter"});
  }
  const int listTop = y;
  Label("LabelSearchText", 0, y);
  Put("BtnHistorySearchText", 0, y, M.HistoryButton, L);
  // The search box also takes the remainder of the division in H. With PaneH 1003, F 700, N 4 and
  // H 75 it gets 303 - 225 = 78, and the boxes fill the pane to the last pixel. When H was raised
  // to its minimum the difference can be smaller than H or negative, so H is the lower limit.
  const int searchHeight = std::max(PaneH - F - (N - 1) * H, H);
  Put("EditSearchText", 0, y + L, 0, searchHeight);
  const int searchBottom = y + L + searchHeight;
  y = searchBottom + G;
  static const char* const kLabels[] = {"LabelReplaceText", "LabelReplaceText2", "LabelReplaceText3"};
  static const char* const kBoxes[] = {"EditReplaceText", "EditReplaceText2", "EditReplaceText3"};
  for (int k = 1; k <= 3; ++k) {
    // The same condition as the box count in ComputeFixedHeight.
    const bool shown = A.HasReplacePart() >= k && (!delimited || single);
    if (!shown) {
      Hide({kLabels[k - 1], kBoxes[k - 1]});
      // The first box has two possible labels, and both must go when it is not shown.
      if (k == 1) Hide({"LabelCollectText"});
      continue;
    }
    const char* label = kLabels[k - 1];
    if (k == 1) {
      const bool replace = A.ActionType == atReplace;
      label = replace ? "LabelReplaceText" : "LabelCollectText";
      Hide({replace ? "LabelCollectText" : "LabelReplaceText"});
    }
    y = TextBox(label, kBoxes[k - 1], y) + G;
  }
  if (IsListSearchType(A.SearchType)) {
    // The list stands beside the boxes that belong to its items. A single replacement belongs to
    // all of them, so the list then ends with the search box; otherwise it reaches the last
    // replacement box, or the search box if there is none, since y - G is the bottom of whichever
    // came last.
    const int bottom = single ? searchBottom : y - G;
    Put("ListSearch", M.Column(0), listTop, M.W, bottom - listTop);
  } else {
    Hide({"ListSearch"});
  }
  Put("Bevel1", 0, y, 0, 2);
  return y + G;
}

// The part's search type at column 1 of the row at y with its concurrent
// check beside it, its options in the row below, its delimiters (the third
// one when third) in a row of their own for a delimited type, then its
// search box.
TLayoutBuilder::TPartRows TLayoutBuilder::PlaceSearchPart(const TSearchPart& part,
                                                         TSearchType type, int y, bool third) {
  const int L = M.L, C = M.C, K = M.K, G = M.G;
  Labelled(part.TypeLabel, part.TypeCombo, 1, y);
  Check(part.Concurrent, 2, y + L + (C - K) / 2);
  Enable(part.Concurrent, IsMultiItemSearchType(type));
  const int y2 = y + L + C + G;
  Check(part.DotAll, 0, y2);
  Check(part.WholeWords, 0, y2);
  if (!IsRegexSearchType(type)) Hide({part.DotAll});
  if (!IsLiteralSearchType(type)) Hide({part.WholeWords});
  Check(part.CaseSensitive, 1, y2);
  // The sectioning part has no such check, and its null name must not reach Put, which builds a
  // string from it.
  if (part.CaseAdaptive) Check(part.CaseAdaptive, 2, y2);
  int y3 = y2 + K + G;
  if (IsDelimitedSearchType(type)) {
    Labelled(part.PrefixLabel, part.PrefixCombo, 0, y3);
    Labelled(part.ItemLabel, part.ItemCombo, 1, y3);
    if (third) Labelled(part.ThirdLabel, part.ThirdCombo, 2, y3);
    else Hide({part.ThirdLabel, part.ThirdCombo});
    y3 += L + C + G;
  } else {
    Hide({part.PrefixLabel, part.PrefixCombo, part.ItemLabel, part.ItemCombo, part.ThirdLabel,
          part.ThirdCombo});
  }
  Put(part.HistoryButton, 0, y3, M.HistoryButton, L);
  // The top is taken after any delimiter row, so the caller's list starts level with the search
  // label and not beside the delimiters.
  return {y3, TextBox(part.TextLabel, part.TextBox, y3)};
}

int TLayoutBuilder::PlaceExtra(int y) {
  const int L = M.L, C = M.C, G = M.G;
  // The controls that go away together when extra processing is off or not allowed. The check box
  // that turns it on is left out, because it must stay reachable.
  static const std::initializer_list<const char*> kExtra = {
      "LabelExtraSearchType", "ComboExtraSearchType", "CheckExtraConcurrent", "CheckExtraDotAll",
      "CheckExtraWholeWords", "CheckExtraCaseSensitive", "CheckExtraCaseAdaptive",
      "LabelExtraPrefixDelimiter", "ComboExtraPrefixDelimiter", "LabelExtraSearchDelimiter",
      "ComboExtraSearchDelimiter", "LabelExtraReplaceDelimiter", "ComboExtraReplaceDelimiter",
      "ListExtra", "LabelExtraText", "BtnHistoryExtraText", "EditExtraText", "LabelExtraReplace",
      "EditExtraReplace"};
  if (!A.AllowsExtraProcessing()) {
    Hide({"CheckExtraProcessing", "Bevel2"});
    Hide(kExtra);
    return y;
  }
  Check("CheckExtraProcessing", 0, y);
  int top;
  if (A.ExtraEnabled) {
    const TSearchType type = A.ExtraSearchType;
    const TPartRows rows = PlaceSearchPart(kExtraPart, type, y, true);
    int bottom = rows.TextBottom;
    top = bottom + G;
    if (!IsDelimitedSearchType(type)) {
      bottom = TextBox("LabelExtraReplace", "EditExtraReplace", top);
      top = bottom + G;
    } else {
      Hide({"LabelExtraReplace", "EditExtraReplace"});
    }
    // Placed last, since its height depends on whether the replacement box extended the bottom.
    if (IsListSearchType(type))
      Put("ListExtra", M.Column(0), rows.ListTop, M.W, bottom - rows.ListTop);
    else
      Hide({"ListExtra"});
  } else {
    // Keeps the height of the search type row although only the check box is in it, as
    // ComputeFixedHeight counts it.
    top = y + L + C + G;
    Hide(kExtra);
  }
  Put("Bevel2", 0, top, 0, 2);
  return top + G;
}

int TLayoutBuilder::PlaceSections(int y) {
  const int L = M.L, C = M.C, G = M.G;
  Labelled("LabelSectionType", "ComboSectionType", 0, y);
  static const std::initializer_list<const char*> kSearch = {
      "LabelSectionSearchType", "ComboSectionSearchType", "CheckSectionConcurrent",
      "CheckSectionDotAll", "CheckSectionWholeWords", "CheckSectionCaseSensitive",
      "LabelSectionPrefixDelimiter", "ComboSectionPrefixDelimiter", "LabelSectionDelimiter",
      "ComboSectionDelimiter", "LabelSectionCollectDelimiter", "ComboSectionCollectDelimiter",
      "ListSection", "LabelSectionText", "BtnHistorySectionText", "EditSectionText",
      "LabelSectionCollect", "EditSectionCollect"};
  const TSectionType section = A.SectionType;
  // These three types are the ones that search for their sections; they must match the cases in
  // ComputeFixedHeight that count a sectioning box.
  if (section != scSplit && section != scSection && section != scSectionCollect) {
    Hide(kSearch);
    return y + L + C + G;
  }
  const TSearchType type = A.SectionSearchType;
  const bool collect = section == scSectionCollect;
  // The search type goes to column 1 of the same row as the section type placed above, so y is not
  // advanced in between.
  const TPartRows rows = PlaceSearchPart(kSectionPart, type, y, collect);
  y = rows.TextBottom + G;
  if (collect && !IsDelimitedSearchType(type))
    y = TextBox("LabelSectionCollect", "EditSectionCollect", y) + G;
  else
    Hide({"LabelSectionCollect", "EditSectionCollect"});
  if (IsListSearchType(type))
    Put("ListSection", M.Column(0), rows.ListTop, M.W, y - G - rows.ListTop);
  else
    Hide({"ListSection"});
  return y;
}

int TLayoutBuilder::PlaceSectionOptions(int y) {
  const int K = M.K, G = M.G;
  const bool wholeFile = A.SectionType == scWholeFile || A.SectionType == scWholeFileCountLines;
  const bool multi = IsMultiItemSearchType(A.SearchType);
  if (A.ActionType != atFind) {
    // Tells the user of the layout which wording the invert check needs: 0 for actions other than
    // atFind, 1 for atFind with one item and 2 with several.
    R.InvertResultsHint = 0;
    if (wholeFile) {
      Hide({"CheckWholeSections", "CheckReplaceSections", "CheckInvertResults", "CheckSectionFindAll"});
      return y;
    }
    Check("CheckWholeSections", 0, y);
    Check("CheckReplaceSections", 1, y);
    Check("CheckInvertResults", 0, y + K + G);
    if (multi) Check("CheckSectionFindAll", 1, y + K + G);
    else Hide({"CheckSectionFindAll"});
    return y + 2 * (K + G);
  }
  Hide({"CheckReplaceSections"});
  // For atFind the whole sections check has a row of its own above the invert check; without
  // sections that row is dropped and the invert check moves up.
  if (!wholeFile) {
    Check("CheckWholeSections", 0, y);
    y += K + G;
  } else {
    Hide({"CheckWholeSections"});
  }
  R.InvertResultsHint = multi ? 2 : 1;
  Check("CheckInvertResults", 0, y);
  if (multi && !wholeFile) Check("CheckSectionFindAll", 1, y);
  else Hide({"CheckSectionFindAll"});
  return y + K + G;
}

int TLayoutBuilder::PlaceTarget(int y) {
  const int L = M.L, C = M.C, G = M.G;
  static const std::initializer_list<const char*> kOutput = {
      "LabelTargetFormat", "ComboTargetFormat", "LabelTargetLineBreakStyle",
      "ComboTargetLineBreakStyle", "LabelTargetDelimiter", "ComboTargetDelimiter"};
  static const std::initializer_list<const char*> kBackup = {
      "LabelBackupType", "ComboBackupType", "LabelBackupDest", "ComboBackupDest",
      "LabelBackupLocation", "ComboBackupLocation", "BtnBackupLocation"};
  if (!A.HasTargetOptions()) {
    Hide({"LabelTargetType", "ComboTargetType", "LabelTargetDest", "ComboTargetDest",
          "LabelTargetLocation", "ComboTargetLocation", "BtnTargetLocation", "Bevel4"});
    Hide(kOutput);
    Hide(kBackup);
    return y;
  }
  Labelled("LabelTargetType", "ComboTargetType", 0, y);
  Labelled("LabelTargetDest", "ComboTargetDest", 1, y);
  Labelled("LabelTargetLocation", "ComboTargetLocation", 2, y);
  // Only the top and the size are final here; the left edge depends on the pane's width and is set
  // in PlaceHorizontally.
  Put("BtnTargetLocation", 0, y + L, M.B, C);
  y += L + C + G;
  if (A.HasOutputFile()) {
    Labelled("LabelTargetFormat", "ComboTargetFormat", 0, y);
    Labelled("LabelTargetLineBreakStyle", "ComboTargetLineBreakStyle", 1, y);
    Labelled("LabelTargetDelimiter", "ComboTargetDelimiter", 2, y);
    y += L + C + G;
  } else {
    Hide(kOutput);
  }
  if (A.HasTargetFiles()) {
    Labelled("LabelBackupType", "ComboBackupType", 0, y);
    Labelled("LabelBackupDest", "ComboBackupDest", 1, y);
    Labelled("LabelBackupLocation", "ComboBackupLocation", 2, y);
    Put("BtnBackupLocation", 0, y + L, M.B, C);
    y += L + C + G;
  } else {
    Hide(kBackup);
  }
  Put("Bevel4", 0, y, 0, 2);
  return y + G;
}

// Runs after all vertical placement, because the bottom of the comments box decides whether a
// vertical scroll bar narrows the rest. It changes left edges and widths only, so the tops and
// heights it reads stay valid.
void TLayoutBuilder::PlaceHorizontally() {
  const TControlPlace& comments = R.Places["EditComments"];
  const int V = comments.Top + comments.Height >= PaneH ? M.VScrollBar : 0;
  // Skips names without an entry instead of creating one, and a negative width keeps the width
  // already set. Hidden controls are moved too, which does not show them.
  auto setX = [&](const std::string& name, int x, int w) {
    auto it = R.Places.find(name);
    if (it == R.Places.end()) return;
    it->second.Left = x;
    if (w >= 0) it->second.Width = w;
  };
  struct TPartBoxes {
    bool List;
    const char* Label;
    const char* Button;
    std::initializer_list<const char*> Boxes;
  };
  const bool mainList = IsListSearchType(A.SearchType);
  const bool single = A.SingleReplacementApplies();
  const TPartBoxes parts[] = {
      {mainList, "LabelSearchText", "BtnHistorySearchText", {"EditSearchText"}},
      {IsListSearchType(A.ExtraSearchType), "LabelExtraText", "BtnHistoryExtraText",
       {"EditExtraText", "LabelExtraReplace", "EditExtraReplace"}},
      {IsListSearchType(A.SectionSearchType), "LabelSectionText", "BtnHistorySectionText",
       {"EditSectionText", "LabelSectionCollect", "EditSectionCollect"}},
  };
  auto columnFor = [&](bool list, int& x, int& w) {
    // Beside a list the boxes start after its column. With PaneW 700, M.M 10, M.W 200 and V 0, x
    // is 220 and w 470; without a list they are 10 and 680. Both end at 690. The width never drops
    // below M.W.
    if (list) {
      x = 2 * M.M + M.W;
      w = std::max(PaneW - 3 * M.M - V - M.W, M.W);
    } else {
      x = M.M;
      w = std::max(PaneW - 2 * M.M - V, M.W);
    }
  };
  for (const TPartBoxes& part : parts) {
    int x, w;
    columnFor(part.List, x, w);
    setX(part.Label, x, -1);
    setX(part.Button, x + M.W - M.HistoryButton, -1);
    for (const char* box : part.Boxes) setX(box, x, w);
  }
  int x, w;
  // A single replacement uses the full width even beside a list search, as the list ends above it.
  columnFor(mainList && !single, x, w);
  for (const char* name : {"LabelReplaceText", "LabelCollectText", "EditReplaceText",
                           "LabelReplaceText2", "EditReplaceText2", "LabelReplaceText3",
                           "EditReplaceText3"})
    setX(name, x, name[0] == 'E' ? w : -1);
  setX("LabelComments", M.M, -1);
  setX("EditComments", M.M, std::max(PaneW - 2 * M.M - V, M.W));
  for (const char* bevel : {"Bevel1", "Bevel2", "Bevel3", "Bevel4"}) setX(bevel, 0, PaneW - V);
  // The width left for the third column, combo box and button together. With the numbers above it
  // is 700 - 400 - 40 = 260, and the button's right edge falls at 430 + 260 = 690, in line with
  // the text boxes.
  const int wl = PaneW - 2 * M.W - 4 * M.M - V >= M.W ? PaneW - 2 * M.W - 4 * M.M - V : M.W;
  for (const char* combo : {"ComboTargetLocation", "ComboBackupLocation"})
    setX(combo, M.Column(2), wl - M.B);
  for (const char* button : {"BtnTargetLocation", "BtnBackupLocation"})
    setX(button, 2 * M.W + 3 * M.M + wl - M.B, -1);
  // At least as wide as the three columns, so a narrow pane scrolls sideways instead of cutting
  // them off: 700 gives 700, but 600 gives 640.
  R.ContentWidth = std::max(PaneW - V, 3 * (M.M + M.W) + M.M);
  R.ContentHeight = comments.Top + comments.Height + M.G;
}

TActionLayout TLayoutBuilder::Build() {
  // Has to come first, as the box height it finds is used by each block with a text box.
  ComputeFixedHeight();
  PlaceTop();
  int y = PlaceActionTypeRow(M.T0());
  y = PlaceMain(y);
  y = PlaceExtra(y);
  y = PlaceSections(y);
  y = PlaceSectionOptions(y);
  Put("Bevel3", 0, y, 0, 2);
  y += M.G;
  y = PlaceTarget(y);
  Label("LabelComments", 0, y);
  Put("EditComments", M.M, y + M.L, 0, H);
  PlaceHorizontally();
  // R is a member, so it would be copied without the explicit move. The builder holds no usable
  // layout afterwards.
  return std::move(R);
}

}  // namespace

// Throws for a name the layout has never met, so a misspelled control name shows up at once; a
// hidden control still returns its entry.
const TControlPlace& TActionLayout::operator[](const std::string& name) const {
  auto it = Places.find(name);
  if (it == Places.end()) throw std::out_of_range("no place for " + name);
  return it->second;
}

// Unlike the index operator, treats an unknown name as not shown.
bool TActionLayout::Shown(const std::string& name) const {
  auto it = Places.find(name);
  return it != Places.end() && it->second.Visible;
}

// The builder lives only for this expression, so its references to the arguments cannot outlast
// them, and the result owns its places.
TActionLayout ComputeActionLayout(const TScandroftAction& action, const TActionMeasures& m,
                                  int paneWidth, int paneHeight) {
  return TLayoutBuilder(action, m, paneWidth, paneHeight).Build();
}

}  // namespace scandroft
