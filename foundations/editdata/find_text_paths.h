// The two paths behind TVXEditorData::FindText, for searches that choose
// one themselves (the regular-expression engine looks for a literal over
// the stored bytes first) and for comparing them.
#pragma once

#include <cstdint>
#include <memory>

#include "foundations/editdata/editor_data.h"

namespace scandroft::findtext {

struct TBytePlan;

// FindInBytes that keeps what it prepared for a text, a case mode and a
// format while they stay the same: a caller that looks for one text many
// times (the pattern engine, once per candidate) prepares it once. Not
// shared between threads.
class TBytesFinder {
 public:
  TBytesFinder();
  ~TBytesFinder();
  TBytesFinder(const TBytesFinder&) = delete;
  TBytesFinder& operator=(const TBytesFinder&) = delete;

  // As FindInBytes.
  bool Find(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit, bool ignoreCase,
            std::int64_t& found);

 private:
  std::unique_ptr<TBytePlan> FPlan;
  bool FUsable = false;  // whether FPlan applies to its key
  bool FKeyed = false;
  TVXDataFormat FFormat = dfBytes;
  WideString FText;
  bool FIgnoreCase = false;
};

// The search over stored bytes. Returns false, without moving the cursor,
// when it does not apply (then the character path runs); otherwise `found`
// and the cursor are as the character path would leave them.
bool FindInBytes(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor, std::int64_t limit,
                 bool ignoreCase, std::int64_t& found);
// The reference algorithm: one ReadNext / ReadPrevious per character.
std::int64_t FindByCharacters(TVXEditorData& d, WideStringView text, TVXDataCursor& cursor,
                              std::int64_t limit, bool ignoreCase);

}  // namespace scandroft::findtext
