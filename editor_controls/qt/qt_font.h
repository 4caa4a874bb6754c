// Fonts of the editor views in Qt: the QFont a TFontSpec names, the
// measurer of the width cache over it, and the settings' font record on a
// QFont.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QFont>

#include "editor_controls/font_data.h"
#include "editor_model/font_metrics.h"

class QFontMetricsF;
class QPaintDevice;

namespace scandroft {

// The font without kerning or shaping, so that advances add up exactly.
QFont EditorQFont(const TFontSpec& spec);
// The font in one of the styles a canvas or a width table asks for.
QFont StyledQFont(const QFont& base, TFontStyles style);

class TQtFontMetrics final : public IFontMetrics {
 public:
  // Measures for device (a printer) when given, else for the screen; the
  // device must outlive this object.
  explicit TQtFontMetrics(const QFont& font, const QPaintDevice* device = nullptr);
  ~TQtFontMetrics() override;

  TFontKey Key() const override;
  int CharWidth(WideChar ch, TFontStyles style) override;
  int CharOverhang(WideChar ch, TFontStyles style) override;
  int TextHeight(WideStringView sample, TFontStyles style) override;

 private:
  const QFontMetricsF& Metrics(TFontStyles style);

  QFont FFont;
  const QPaintDevice* FDevice;
  // Bold and italic select the measurer; underline and strike-out do not
  // change widths.
  std::array<std::unique_ptr<QFontMetricsF>, 4> FMetrics;
};

// A font that settings are read into and written from: the QFont a control
// draws with, the notification that tells the control, and what a QFont has
// no place for (the character set, a size given as a cell height), so that
// the record reads back as it was stored.
class TQtFont {
 public:
  const QFont& Font() const { return FFont; }
  // A change from elsewhere (a font dialog): the kept size and character set
  // no longer describe the font and are dropped; notifies once.
  void SetFont(const QFont& font);

  // Called once after every change.
  std::function<void()> OnChange;

 private:
  friend void FontDataToFont(const TVXFontData& data, TQtFont& font);
  friend void FontToFontData(const TQtFont& font, TVXFontData& data);

  void Changed() const;

  QFont FFont;
  std::uint8_t FCharset = 0;
  // The record's Size when it was a cell height (negative), else 0.
  std::int32_t FCellHeight = 0;
};

// Name, pitch (as the fixed-pitch hint; fpDefault leaves it unset), size
// (points; a negative cell height as that many points, since Qt sizes fonts
// by their em; 0 leaves it), style; the character set is kept, not applied.
// One notification for the whole change.
void FontDataToFont(const TVXFontData& data, TQtFont& font);
// The record of the font; what FontDataToFont kept comes back as given.
void FontToFontData(const TQtFont& font, TVXFontData& data);

}  // namespace scandroft
