// Conversions that the base editor data needs from the buffered family and
// the encoders, which build on it. They are reached through hooks that those
// modules install at start-up (InitFoundations), so the base does not depend
// on its own variants.
#pragma once

#include <memory>

#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

struct TVXDataServices {
  // Text encoded in a data format; characters the format cannot hold become
  // "?" and set ConversionLostCharacters.
  AnsiString (*EncodeText)(WideStringView text, TVXDataFormat format) = nullptr;
  // A new editable data object holding bytes read in a format.
  std::unique_ptr<TVXEditorData> (*CreateFromBytes)(const AnsiString& bytes,
                                                     TVXDataFormat format) = nullptr;
};

// The installed hooks. Set them only during start-up, before any thread
// other than the main one runs.
TVXDataServices& DataServices();

// Call the hooks; raise EInvalidOperation when none is installed.
AnsiString EncodeTextInFormat(WideStringView text, TVXDataFormat format);
std::unique_ptr<TVXEditorData> CreateDataFromBytes(const AnsiString& bytes, TVXDataFormat format);

}  // namespace scandroft
