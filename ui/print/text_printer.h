// TTextPrinter: prints a list of plain-text lines through a print device,
// with margins in inches, tabs expanded, word wrap at blanks and hyphens,
// line spacing, and a header and footer whose macros give the date, time,
// page, page count and title.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor_model/font_metrics.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class IPrintDevice;

// No print device, or nothing to print, or a setting that leaves no room.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

enum TTextAlignment { txaLeftJustify, txaCenter, txaRightJustify, txaFull };
enum TLineSpacing { lsSingleSpace, lsSingleAndAHalf, lsDoubleSpace };

class TTextPrinter;
using TConfirmPrintEvent = std::function<void(TTextPrinter& sender, bool& abort, int pages)>;
// Before each page is drawn (1-based), with the page count.
using TPrintPageEvent = std::function<void(TTextPrinter& sender, int page, int pages)>;

class TTextPrinter {
 public:
  TTextPrinter();

  // The device printed on; not owned. Printing without one raises
  // "No printer found".
  IPrintDevice* Device = nullptr;

  TTextAlignment Alignment = txaLeftJustify;
  TFontSpec Font;
  WideString Header;
  WideString Footer;
  TTextAlignment HeaderAlign = txaCenter;
  TTextAlignment FooterAlign = txaCenter;
  TLineSpacing LineSpacing = lsSingleSpace;
  float MarginLeft = 1.0f;
  float MarginTop = 1.0f;
  float MarginRight = 1.0f;
  float MarginBottom = 1.0f;
  std::uint8_t TabSize = 8;
  bool WordWrap = true;
  TConfirmPrintEvent OnConfirm;
  TPrintPageEvent OnPrintPage;

  // The job is named ApplicationTitle + " - " + the title.
  WideString ApplicationTitle = u"Scandroft";
  // The clock of the date and time macros, and their formats (the
  // locale's short forms unless set).
  std::function<TDateTime()> Clock;
  std::string ShortDateFormat;
  std::string ShortTimeFormat;
  // What "%FD" and "%FT" print: the moment this printer was made.
  TDateTime FileDateTime = 0;

  // Prints lines as one job. Raises EPrinter for no device, no lines or a
  // setting that leaves no room (before anything reaches the device), and
  // EAbort when the print was aborted (by OnConfirm or AbortPrint); any
  // device error aborts the job and is raised again.
  void Print(const std::vector<WideString>& lines, const WideString& title);
  // Stops the print running now after the page being drawn (a progress
  // window's Cancel); what was printed is dropped where the device can.
  void AbortPrint() { FAborted = true; }
  bool Aborted() const { return FAborted; }

  // The pieces of Print, for the views and tests.
  static WideString ExpandTabs(WideStringView line, int tabSize);
  // Cuts line into printed lines no wider than printWidth by width (the
  // width of a text); a word that fits nowhere stays whole.
  static std::vector<WideString> WrapLine(WideStringView line, int printWidth,
                                          const std::function<int(WideStringView)>& width);
  // The header or footer with every macro but the page number expanded.
  WideString ExpandMacros(WideStringView text, int pages, WideStringView title) const;
  static WideString ExpandPageMacro(WideStringView text, int page);

 private:
  bool FAborted = false;
};

}  // namespace scandroft
