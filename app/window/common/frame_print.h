// The window's one print preview, made on first use and kept.
#pragma once

namespace scandroft {

class TFormScandroft;
class TVXEditorPrintPreview;

TVXEditorPrintPreview& SharedPrintPreview(TFormScandroft& form);

}  // namespace scandroft
