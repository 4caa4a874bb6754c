// The data side of the worker protocol. (Worker support lands next.)
#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/worker_lock.h"

namespace scandroft {

void TVXEditorData::BeginUpdate(std::int64_t) { ++updateCount_; }
void TVXEditorData::EndUpdate(std::int64_t) { --updateCount_; }
std::size_t TVXEditorData::WorkerCount() { return workers_ ? workers_->size() : 0; }
void TVXEditorData::StopWorkers() {}

}  // namespace scandroft
