#include "tests/foundations/editdata/recording_listener.h"

namespace scandroft::testing {

void RecordingListener::Keep(const char* kind, std::unique_ptr<TVXEditorData> data,
                             std::int64_t position) {
  Event e;
  e.kind = kind;
  e.position = position;
  e.object = data.get();
  if (data) data->GetAllText(e.text);
  events.push_back(std::move(e));
  owned.push_back(std::move(data));
}

std::string RecordingListener::Summary() const {
  std::string out;
  for (const Event& e : events) {
    if (!out.empty()) out += ' ';
    out += e.kind;
    if (e.kind == "deleted" || e.kind == "inserted" || e.kind == "appended") {
      if (e.position >= 0) out += '@' + std::to_string(e.position);
      out += ':';
      for (WideChar c : e.text) out += c < 0x80 ? char(c) : '?';
    }
  }
  return out;
}

}  // namespace scandroft::testing
