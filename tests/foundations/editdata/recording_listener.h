// A listener that records every notification, for tests of editor data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundations/editdata/editor_data.h"

namespace scandroft::testing {

class RecordingListener : public IVXLinearEditor {
 public:
  struct Event {
    std::string Kind;            // "changed", "reset", "deleted", ...
    std::int64_t Position = -1;  // for deleted / inserted
    WideString Text;             // content of the handed-over object
    TVXEditorData* Object = nullptr;
  };

  bool CanModify() override { return true; }
  void NotifyDataChanged() override { Note("changed"); }
  void DataReset() override { Note("reset"); }
  void DataResetting() override { Note("resetting"); }
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override {
    Keep("deleted", std::move(removed), position);
  }
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override {
    Keep("inserted", std::move(inserted), position);
  }
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override {
    Keep("appended", std::move(inserted), -1);
  }

  // "deleted@4:cd changed" style summary of the events.
  std::string Summary() const;

  std::vector<Event> Events;
  std::vector<std::unique_ptr<TVXEditorData>> Owned;  // what was handed over

 private:
  void Note(const char* kind) {
    Event e;
    e.Kind = kind;
    Events.push_back(std::move(e));
  }
  void Keep(const char* kind, std::unique_ptr<TVXEditorData> data, std::int64_t position);
};

}  // namespace scandroft::testing
