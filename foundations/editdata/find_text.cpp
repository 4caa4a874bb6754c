// Literal search in editor data. (The search engine lands next.)
#include "foundations/editdata/editor_data.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {
[[noreturn]] void NotYet() { throw EInvalidOperation("Literal search is not available yet"); }
}  // namespace

bool TVXEditorData::MatchTextAt(WideStringView, TVXDataCursor&, std::int64_t) { NotYet(); }
bool TVXEditorData::MatchTextAtIgnoreCase(WideStringView, TVXDataCursor&, std::int64_t) { NotYet(); }
bool TVXEditorData::EqualsText(WideStringView) { NotYet(); }
std::int64_t TVXEditorData::FindText(WideStringView, TVXDataCursor&, std::int64_t) { NotYet(); }
std::int64_t TVXEditorData::FindTextIgnoreCase(WideStringView, TVXDataCursor&, std::int64_t) { NotYet(); }
bool TVXEditorData::FindTextFrom(WideStringView, std::int64_t&, std::int64_t, std::int64_t,
                                 std::int64_t&) { NotYet(); }
bool TVXEditorData::FindTextFromIgnoreCase(WideStringView, std::int64_t&, std::int64_t,
                                           std::int64_t, std::int64_t&) { NotYet(); }
std::int32_t TVXEditorData::FindAnyText(std::span<const WideString>, TVXDataCursor&, std::int64_t,
                                        std::int64_t&) { NotYet(); }
std::int32_t TVXEditorData::FindAnyTextIgnoreCase(std::span<const WideString>, TVXDataCursor&,
                                                  std::int64_t, std::int64_t&) { NotYet(); }

}  // namespace scandroft
