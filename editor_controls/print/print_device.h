// What the editor's printing draws and measures through: a printer (or a PDF
// file, or a test double) as a device of pixels, and the window a print
// preview is shown in.
//
// Device coordinates are device pixels. The sheet runs from (0, 0) to Paper;
// Printable is the part of it the device can mark, in sheet coordinates. A
// page canvas has its origin at Printable's top-left corner, as a printer's
// drawing context has, so the printer moves what it draws by that corner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_model/canvas.h"
#include "editor_model/font_metrics.h"
#include "editor_model/geometry.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

// A print job could not be started or finished (no printer, an output file
// that cannot be written).
class EPrintError : public Exception {
 public:
  using Exception::Exception;
};

struct TPrintMetrics {
  int DpiX = 0;  // pixels per inch across
  int DpiY = 0;  // pixels per inch down
  TSize Paper;
  TRect Printable;
  friend bool operator==(const TPrintMetrics&, const TPrintMetrics&) = default;
};

class IPrintDevice {
 public:
  virtual ~IPrintDevice() = default;

  virtual TPrintMetrics Metrics() const = 0;
  // The font families a user may choose for printing.
  virtual std::vector<std::string> FontNames() const = 0;
  // Page canvases draw in `font` from now on (their styles come per call);
  // the result measures it on the device, in device pixels.
  virtual std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) = 0;

  // A job: BeginDoc, pages separated by NewPage, then EndDoc, or Abort at
  // any point after BeginDoc (what was printed is dropped where the device
  // can). BeginDoc and EndDoc raise EPrintError when the job cannot start
  // or be completed.
  virtual void BeginDoc(const WideString& title) = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  virtual void Abort() = 0;
  // The current page; valid from BeginDoc to EndDoc or Abort.
  virtual ICanvas& PageCanvas() = 0;
};

// Mouse cursors over the preview.
enum class TPreviewCursor { Default, SizeWE, SizeNS };

// The window that shows a printer's preview. It calls the printer's Paint
// with a canvas in the printer's PreviewFont and hands on mouse events, in
// its own pixels with the sheet's corner at (0, 0).
class IPrintPreviewHost {
 public:
  virtual ~IPrintPreviewHost() = default;
  // The whole preview is to be painted again.
  virtual void Invalidate() = 0;
  // The preview's size: the sheet at the zoom, with its shadow.
  virtual void SetPreviewSize(TSize size) = 0;
  virtual void SetCursor(TPreviewCursor cursor) = 0;
  // A small hint window holding text, its top-left corner at `at`
  // (preview pixels); a later call replaces it.
  virtual void ShowHint(const WideString& text, TPoint at) = 0;
  virtual void HideHint() = 0;
};

}  // namespace scandroft
