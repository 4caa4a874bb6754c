/*
 * Turns the statuses of chosen actions into lines of text and applies such lines to another copy
 * of the history. Reading has two passes: the first parses the whole text, the second looks up
 * each action by id and sets its statuses. Both directions rely on the files of an action having
 * the same order on both sides, because only their number is compared.
 */
#include "model/undo/undo_statuses.h"

#include <charconv>

#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_status.h"

namespace scandroft {

namespace {

// Must name the highest file status. Each status takes one character, so values above 9 would not
// fit the format.
constexpr int kLastFileStatus = usfUndone;

struct TStatusLine {
  std::int32_t Id = 0;
  UndoStatusAction Status = usaFully;
  bool Unchecked = false;
  // A view into the text being applied, valid only as long as that text is.
  std::string_view Files;
};

// Cuts the field before the first space off the line. "12 fully 0 08" gives "12" and leaves "fully
// 0 08"; an empty field, as two spaces in a row make, fails.
bool NextField(std::string_view& line, std::string_view& field) {
  const std::size_t space = line.find(' ');
  field = line.substr(0, space);
  line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  return !field.empty();
}

bool ParseLine(std::string_view line, TStatusLine& parsed) {
  std::string_view id, status, unchecked;
  if (!NextField(line, id) || !NextField(line, status) || !NextField(line, unchecked)) return false;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), parsed.Id);
  // The number has to fill the field: "12x" stops at the x and is refused.
  if (error != std::errc() || end != id.data() + id.size()) return false;
  try {
    parsed.Status = StrToUndoStatusAction(status);
  } catch (...) {
    return false;
  }
  if (unchecked != "0" && unchecked != "1") return false;
  parsed.Unchecked = unchecked == "1";
  // An action without files ends its line after UNCHECKED.
  parsed.Files = line;
  // Checked here so that the later cast from digit to status stays within the enum.
  for (char c : parsed.Files)
    if (c < '0' || c > '0' + kLastFileStatus) return false;
  return true;
}

}  // namespace

std::string UndoStatusesText(const TScandroftUndo& history, const std::vector<std::int32_t>& ids) {
  std::string text;
  for (std::int32_t id : ids) {
    const TUndoAction* action = history.FindAction(id);
    if (!action) continue;
    text += std::to_string(id);
    text += ' ';
    text += StoredName(action->Status);
    text += action->Unchecked ? " 1 " : " 0 ";
    const std::size_t start = text.size();
    text.resize(start + static_cast<std::size_t>(action->FileCount()));
    for (int i = 0; i < action->FileCount(); ++i)
      text[start + static_cast<std::size_t>(i)] = static_cast<char>('0' + action->Files(i).Status);
    text += '\n';
  }
  return text;
}

int ApplyUndoStatusesText(TScandroftUndo& history, std::string_view text) {
  // All lines are read before any is taken: a broken text changes nothing.
  std::vector<TStatusLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A last line without its newline counts as cut short.
    if (end == std::string_view::npos) return -1;
    TStatusLine parsed;
    if (!ParseLine(text.substr(0, end), parsed)) return -1;
    lines.push_back(parsed);
    text.remove_prefix(end + 1);
  }
  int applied = 0;
  for (const TStatusLine& line : lines) {
    TUndoAction* action = history.FindAction(line.Id);
    if (!action) continue;
    // Without its files (not asked for yet) an action takes its own status.
    const std::size_t files =
        static_cast<std::size_t>(action->HasFiles() ? action->FileCount() : action->OmittedFiles);
    // With three files here and "08" in the line, the digits could not be matched to files, so the
    // action keeps its old statuses.
    if (files != line.Files.size()) continue;
    action->Status = line.Status;
    action->Unchecked = line.Unchecked;
    for (int i = 0; i < action->FileCount(); ++i)
      action->Files(i).Status = static_cast<UndoStatusFile>(line.Files[static_cast<std::size_t>(i)] - '0');
    // Counts lines taken, even when they set what was already there; for an id listed twice both
    // count and the later one wins.
    ++applied;
  }
  return applied;
}

}  // namespace scandroft
