/*
 * Turns each object handed to the listener into an event plus an owned pointer, and prints the
 * events as one line for tests to compare.
 */
#include "tests/foundations/editdata/recording_listener.h"

namespace scandroft::testing {

void RecordingListener::Keep(const char* kind, std::unique_ptr<TVXEditorData> data,
                             std::int64_t position) {
  Event e;
  e.Kind = kind;
  e.Position = position;
  // The raw pointer stays usable because the object itself moves into Owned; null data leaves Text
  // empty.
  e.Object = data.get();
  if (data) data->GetAllText(e.Text);
  Events.push_back(std::move(e));
  Owned.push_back(std::move(data));
}

std::string RecordingListener::Summary() const {
  std::string out;
  for (const Event& e : Events) {
    if (!out.empty()) out += ' ';
    out += e.Kind;
    if (e.Kind == "deleted" || e.Kind == "inserted" || e.Kind == "appended") {
      if (e.Position >= 0) out += '@' + std::to_string(e.Position);
      out += ':';
      for (WideChar c : e.Text) out += c < 0x80 ? char(c) : '?';
    }
  }
  return out;
}

}  // namespace scandroft::testing
