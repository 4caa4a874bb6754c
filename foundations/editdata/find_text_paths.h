// The two paths behind TVXEditorData::FindText, for searches that choose
// one themselves (the regular-expression engine looks for a literal over
// the stored bytes first) and for comparing them.
#pragma once

#include <cstdint>

#include "foundations/editdata/editor_data.h"

namespace scandroft::findtext {

// The search over stored bytes. Returns false, without moving the cursor,
// when it does not apply (then the character path runs); otherwise `found`
// and the cursor are as the character path would leave them.
bool FindInBytes(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit,
                 bool ignoreCase, std::int64_t& found);
// The reference algorithm: one ReadNext / ReadPrevious per character.
std::int64_t FindByCharacters(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor,
                              std::int64_t limit, bool ignoreCase);

}  // namespace scandroft::findtext
