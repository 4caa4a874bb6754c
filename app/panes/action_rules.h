// The action pane's small rules, without a window: how delimiters show in
// their boxes, how the three search parts keep one kind (text or bytes),
// the target encodings of the format box, which location the target and
// backup boxes edit with the text and history each kind keeps, and which
// "%name%" texts the boxes colour as placeholders.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "model/types/enums.h"
#include "platform/strings.h"

namespace scandroft {

class TPathExtracter;
class TScandroftAction;

// ---- Delimiters: named choices in the boxes, matched in any case ----
// Prefix: "" "None", CR LF "Line break", tab "Tab".
std::string DelimiterToCombo(const std::string& value);
std::string DelimiterFromCombo(const std::string& text);
// Search (pair) delimiter: "" "Line break" (items one per line), tab "Tab".
std::string SearchDelimiterToCombo(const std::string& value);
std::string SearchDelimiterFromCombo(const std::string& text);
// Between items of an output file: CR LF "Line break", tab "Tab".
std::string TargetDelimiterToCombo(const std::string& value);
std::string TargetDelimiterFromCombo(const std::string& text);

// ---- Search types of the three parts (predicates: model/types/enums.h) ----
// other brought to the kind (text or bytes) of changed, keeping its shape
// (single, list, delimited); text always becomes the regex form. Unchanged
// when the kinds agree.
TSearchType ConvertSearchKind(TSearchType changed, TSearchType other);

// ---- Target encodings of the format box ----
// Index 0 keeps the original encoding; 1 to 56 the encodings in box order.
constexpr int kTargetFormatCount = 56;
std::span<const TVXDataFormat> TargetFormats();
// Searched from the end; an encoding the box does not list gives 0.
int TargetFormatToIndex(TVXDataFormat format);
// An index outside 0..56 gives 0.
TVXDataFormat IndexToTargetFormat(int index);

// ---- Location kinds of the target and backup boxes ----
// 0 nothing (box cleared, disabled), 1 folder, 2 zip archive, 3 path with
// placeholders, 4 single file (target only).
int TargetLocationKind(const TScandroftAction& action);
int BackupLocationKind(const TScandroftAction& action);
// Whether the destination box applies (enabled).
bool TargetDestApplies(const TScandroftAction& action);
bool BackupDestApplies(const TScandroftAction& action);

// What a location box shows.
struct TLocationBoxState {
  std::string Text;
  std::vector<std::string> Items;
  bool Enabled = false;
};

// One location box edits one kind at a time; each kind keeps its last text
// and drop-down items, so switching kinds brings back what the user had.
template <int Kinds>
class TLocationMemory {
 public:
  int Kind = -1;  // -1 until the first switch, which always sets the box
  std::array<std::string, Kinds> Texts;
  std::array<std::vector<std::string>, Kinds> Histories;

  // Keeps the box's text and items for the current kind, then switches to
  // newKind. True when the kind changed: the box then shows the new kind's
  // text and items (kind 0: cleared and disabled).
  bool Switch(int newKind, TLocationBoxState& box) {
    if (Kind >= 1 && Kind <= Kinds) {
      Texts[Kind - 1] = box.Text;
      Histories[Kind - 1] = box.Items;
    }
    if (newKind == Kind) return false;
    Kind = newKind;
    if (Kind >= 1 && Kind <= Kinds) {
      box.Items = Histories[Kind - 1];
      box.Text = Texts[Kind - 1];
      box.Enabled = true;
    } else {
      box.Items.clear();
      box.Text.clear();
      box.Enabled = false;
    }
    return true;
  }
};

using TTargetLocationMemory = TLocationMemory<4>;
using TBackupLocationMemory = TLocationMemory<3>;

// ---- Placeholders in the boxes ----
// Whether text ("%...%", options after a colon) is coloured as a
// placeholder: only while expandPlaceholders, its options parse, and its
// name is a match, section or line placeholder or a path placeholder.
bool IsBoxPlaceholder(const WideString& text, bool expandPlaceholders,
                      const TPathExtracter& pathExtracter);

}  // namespace scandroft
