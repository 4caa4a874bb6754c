/*
 * Shows a colour as a swatch on a button and lets the user change it in a pop-up that is created
 * at the first click and then reused. The pop-up stores no colour itself: it reads the button's
 * colour when painting and filling its spin boxes, and writes every choice back through
 * SetSelectedColor before calling OnChange. Colours stay TColor values until something is drawn,
 * when ResolveColor replaces the default marker and looks up system colours. The two classes also
 * share FCloseTime, which the pop-up sets on hiding and the button checks before opening it again.
 */
#include "ui/qt/color_button.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>

#include "editor_controls/qt/qt_canvas.h"
#include "editor_controls/qt/qt_colors.h"
#include "editor_controls/qt/qt_errors.h"
#include "ui/controls/color_palette.h"

namespace scandroft {

namespace {

constexpr int kSwatchWidth = 18;
constexpr int kSwatchHeight = 13;
// How long after the palette has hidden a click on the button is still taken as the one that
// closed it.
constexpr auto kReopenGuard = std::chrono::milliseconds(200);

// Splits a plain colour, lowest byte first: 0xFF8000 gives 0x00, 0x80, 0xFF, with red in the low
// byte. The top byte is dropped, so markers and system colours must go through ResolveColor
// instead.
TRgb BytesOf(TColor color) {
  return {std::uint8_t(color), std::uint8_t(color >> 8), std::uint8_t(color >> 16)};
}

// A sunken frame two pixels wide around r: shadow top-left, light
// bottom-right.
void DrawSunkenFrame(QPainter& painter, const QRect& r, const QPalette& palette) {
  const QColor shadow = palette.color(QPalette::Dark);
  const QColor light = palette.color(QPalette::Light);
  for (int i = 0; i < 2; ++i) {
    const QRect f = r.adjusted(i, i, -i - 1, -i - 1);
    painter.setPen(shadow);
    painter.drawLine(f.topLeft(), f.topRight());
    painter.drawLine(f.topLeft(), f.bottomLeft());
    // The light lines come second and so own the bottom-left and top-right corner pixels that both
    // colours touch.
    painter.setPen(light);
    painter.drawLine(f.bottomLeft(), f.bottomRight());
    painter.drawLine(f.topRight(), f.bottomRight());
  }
}

// A cell's two-pixel outline in the contrast colour, drawn inside
// (left, top)-(right, bottom).
void DrawSelection(QPainter& painter, int left, int top, int right, int bottom, TRgb fill) {
  // A QRect built from two points includes both of them, hence the -1 to leave out right and
  // bottom.
  painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), ToQColor(fill));
  painter.setPen(QPen(ToQColor(BytesOf(ContrastColor(fill))), 2, Qt::SolidLine, Qt::SquareCap,
                      Qt::MiterJoin));
  // Without a brush the rectangle draws its outline alone and leaves the fill just painted.
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 2, bottom - top - 2));
}

}  // namespace

// ---- The palette window ----

TColorButtonForm::TColorButtonForm(TColorButton& button)
    : QWidget(&button, Qt::Popup | Qt::FramelessWindowHint), FButton(button) {
  setObjectName("ColorButtonForm");
  // Qt does not erase the background of such a widget, so paintEvent has to cover the whole of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(button.font());
  setFixedSize(kPaletteWidth, kPaletteHeight);
  setFocusPolicy(Qt::StrongFocus);
  const int quarter = kPaletteWidth / 4;
  // Spin is a reference to the member pointer, so the loop below both creates the boxes and stores
  // them in SpinRed, SpinGreen and SpinBlue.
  const struct {
    QSpinBox*& Spin;
    const char* Name;
    const char* Back;
  } spins[] = {{SpinRed, "SpinRed", "#ffc0c0"},
               {SpinGreen, "SpinGreen", "#c0ffc0"},
               {SpinBlue, "SpinBlue", "#c0c0ff"}};
  int left = 0;
  for (const auto& s : spins) {
    s.Spin = new QSpinBox(this);
    s.Spin->setObjectName(s.Name);
    s.Spin->setRange(0, 255);
    // The arrows move in steps of 16 and stop at the range's ends: up from 240 gives 255, down
    // from there 239. Typing still reaches every value.
    s.Spin->setSingleStep(16);
    s.Spin->setGeometry(left, kPaletteGridSize, quarter, kPaletteHeight - kPaletteGridSize);
    QPalette palette = s.Spin->palette();
    palette.setColor(QPalette::Base, QColor(s.Back));
    palette.setColor(QPalette::Text, Qt::black);
    s.Spin->setPalette(palette);
    // valueChanged also fires when the program sets a value, which is why SpinChange checks
    // FUpdating.
    connect(s.Spin, &QSpinBox::valueChanged, this, [this] { GuardQtEvent([&] { SpinChange(); }); });
    left += quarter;
  }
}

// The button is changed before OnChange runs, so the handler reads the new colour from it. The
// spin boxes are filled afterwards and so show whatever colour the handler left.
void TColorButtonForm::SelectColor(TColor color) {
  FButton.SetSelectedColor(color);
  if (FButton.OnChange) FButton.OnChange();
  UpdateSpins();
  update();
}

void TColorButtonForm::UpdateSpins() {
  // Without this flag the setValue calls would each count as user input: the selection, perhaps
  // clDefault or a system colour, would be replaced by one built from the spin boxes, with
  // OnChange fired for half-updated values.
  FUpdating = true;
  const TRgb rgb = FButton.GetColor();
  SpinRed->setValue(rgb.R);
  SpinGreen->setValue(rgb.G);
  SpinBlue->setValue(rgb.B);
  FUpdating = false;
}

// The spin boxes already show what the user entered, so they are not written back here.
void TColorButtonForm::SpinChange() {
  if (FUpdating) return;
  FButton.SetSelectedColor(
      PaletteSpinColor(SpinRed->value(), SpinGreen->value(), SpinBlue->value()));
  if (FButton.OnChange) FButton.OnChange();
  update();
}

void TColorButtonForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The colour may have been set from outside while the palette was hidden, and SetSelectedColor
  // does not touch the spin boxes.
  UpdateSpins();
  // The focus goes to the window rather than a spin box, so that the arrow keys and D reach
  // keyPressEvent.
  setFocus(Qt::PopupFocusReason);
}

void TColorButtonForm::hideEvent(QHideEvent* event) {
  // Set on every hide, by key, pick or outside click. If the outside click was on the button, its
  // clicked signal follows within this time and Click ignores it.
  FButton.FCloseTime = std::chrono::steady_clock::now() + kReopenGuard;
  QWidget::hideEvent(event);
}

void TColorButtonForm::paintEvent(QPaintEvent*) {
  GuardQtEvent([&] {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    DrawSunkenFrame(painter, QRect(0, 0, kPaletteGridSize, kPaletteGridSize), palette());
    const TColor selected = FButton.SelectedColor();
    for (int cell = 0; cell < static_cast<int>(ColorPalette.size()); ++cell) {
      const int left = PaletteCellLeft(cell);
      const int top = PaletteCellTop(cell);
      const TRgb fill = BytesOf(ColorPalette[cell]);
      // Compares the TColor values themselves: a system colour that merely looks like a cell's
      // colour does not mark that cell.
      if (ColorPalette[cell] == selected)
        DrawSelection(painter, left + 1, top + 1, left + kPaletteCellSize, top + kPaletteCellSize,
                      fill);
      else
        painter.fillRect(left, top, kPaletteCellSize, kPaletteCellSize, ToQColor(fill));
    }
    // The cell starts at three quarters of the width and takes the rest, including any pixels lost
    // to the division, so it reaches the right edge.
    const QRect cell(kPaletteWidth * 3 / 4, kPaletteGridSize, kPaletteWidth - kPaletteWidth * 3 / 4,
                     kPaletteHeight - kPaletteGridSize);
    DrawSunkenFrame(painter, cell, palette());
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    const TRgb fill = FButton.ResolveColor(FButton.DefaultColor());
    const bool isDefault = selected == clDefault;
    // QRect's right() and bottom() are the last pixels inside, while DrawSelection wants the first
    // ones beyond, hence the +1.
    if (isDefault)
      DrawSelection(painter, inner.left() + 1, inner.top() + 1, inner.right() + 1,
                    inner.bottom() + 1, fill);
    else
      painter.fillRect(inner, ToQColor(fill));
    // Shrinking stops at about 5 points. A font sized in pixels reports a point size of -1, so the
    // loop ends at once and leaves it alone.
    QFont font = painter.font();
    font.setUnderline(isDefault);
    // The cell is a quarter of the palette: a large system font gets
    // smaller here rather than cut.
    while (QFontMetrics(font).horizontalAdvance("Default") > inner.width() - 4 && font.pointSizeF() > 5)
      font.setPointSizeF(font.pointSizeF() - 0.5);
    painter.setFont(font);
    painter.setPen(ToQColor(BytesOf(ContrastColor(fill))));
    painter.drawText(inner, Qt::AlignCenter, "Default");
  });
}

void TColorButtonForm::Click(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const TPaletteHit hit = PaletteHitTest(at.x(), at.y(), width());
  // A hit on no cell keeps the palette open, so a drag can go on until it reaches one.
  if (hit.Kind == TPaletteHit::phNothing) return;
  SelectColor(hit.Kind == TPaletteHit::phDefault ? clDefault : ColorPalette[hit.Cell]);
  hide();
}

void TColorButtonForm::mousePressEvent(QMouseEvent* event) {
  // A press outside reaches a pop-up too: Qt's way of closing it.
  if (!rect().contains(event->position().toPoint())) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (event->button() == Qt::LeftButton) GuardQtEvent([&] { Click(event); });
}

// With the left button held, moving onto a cell picks it just as a press would.
void TColorButtonForm::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) GuardQtEvent([&] { Click(event); });
}

void TColorButtonForm::keyPressEvent(QKeyEvent* event) {
  GuardQtEvent([&] {
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
      case Qt::Key_D: SelectColor(clDefault); return;
      // Picks made by key have already been applied to the button, so Escape closes the palette
      // without taking them back.
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape: hide(); return;
      case Qt::Key_Left: dx = -1; break;
      case Qt::Key_Right: dx = 1; break;
      case Qt::Key_Up: dy = -1; break;
      case Qt::Key_Down: dy = 1; break;
      default: return;
    }
    // The arrows start from the grid cell nearest to the current colour, so they also work when
    // that colour, mixed with the spin boxes, is not in the grid.
    const int cell = MovePaletteCell(NearestPaletteCell(BytesOf(FButton.SelectedColor())), dx, dy);
    if (cell >= 0) SelectColor(ColorPalette[cell]);
  });
}

// ---- The button ----

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent) {
  setIconSize(QSize(kSwatchWidth, kSwatchHeight));
  connect(this, &QPushButton::clicked, this, [this] { GuardQtEvent([&] { Click(); }); });
  UpdateGlyph();
}

TColorButton::~TColorButton() = default;

// The swatch depends on the default only while the marker is selected, but an open palette shows
// the default colour in its own cell regardless.
void TColorButton::SetDefaultColor(TColor color) {
  FDefaultColor = color;
  if (FSelectedColor == clDefault) UpdateGlyph();
  if (FPalette) FPalette->update();
}

void TColorButton::SetSelectedColor(TColor color) {
  FSelectedColor = color;
  UpdateGlyph();
  if (FPalette) FPalette->update();
}

// The marker is replaced first, so a default that is itself a system colour is still looked up in
// the button's palette.
TRgb TColorButton::ResolveColor(TColor color) const {
  const TQtSystemColors system(palette());
  return ColorToRgb(color == clDefault ? FDefaultColor : color, TRgb{}, &system);
}

TRgb TColorButton::GetColor() const { return ResolveColor(FSelectedColor); }

void TColorButton::UpdateGlyph() {
  const TQtSystemColors system(palette());
  QPixmap swatch(kSwatchWidth, kSwatchHeight);
  swatch.fill(ToQColor(GetColor()));
  {
    // The block ends the painter before the pixmap is handed to the icon; a pixmap should not be
    // copied while it is being painted on.
    QPainter painter(&swatch);
    painter.setPen(ToQColor(ColorToRgb(clBtnText, TRgb{}, &system)));
    // A one-pixel outline covers one pixel more than the width and height given, so 17 by 12
    // frames the whole 18 by 13 swatch.
    painter.drawRect(0, 0, kSwatchWidth - 1, kSwatchHeight - 1);
  }
  QPixmap disabled(kSwatchWidth, kSwatchHeight);
  // The disabled icon is an empty grey frame, so a disabled button shows no colour.
  disabled.fill(Qt::transparent);
  {
    QPainter painter(&disabled);
    painter.setPen(ToQColor(ColorToRgb(clGrayText, TRgb{}, &system)));
    painter.drawRect(0, 0, kSwatchWidth - 1, kSwatchHeight - 1);
  }
  QIcon icon;
  icon.addPixmap(swatch, QIcon::Normal);
  icon.addPixmap(disabled, QIcon::Disabled);
  setIcon(icon);
}

void TColorButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // System colours and the frame colour are baked into the icon's pixmaps and have to be drawn
  // again when the palette changes.
  if (event->type() == QEvent::PaletteChange) GuardQtEvent([&] { UpdateGlyph(); });
}

void TColorButton::Click() {
  // The button is the palette's parent, so Qt owns and deletes it.
  if (!FPalette) FPalette = new TColorButtonForm(*this);
  if (FPalette->isVisible()) {
    FPalette->hide();
    return;
  }
  // A steady clock is used, so setting the system time cannot lengthen or cut the guard.
  if (std::chrono::steady_clock::now() <= FCloseTime) return;
  PlacePalette();
  FPalette->show();
}

void TColorButton::PlacePalette() {
  const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
  QScreen* screen = window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
  // Without a screen to ask, a huge area stands in and the palette simply stays below the button.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  QPoint at = bottomLeft;
  // Past the right edge the palette is aligned with the button's right side instead. On a screen
  // 1920 wide, a palette 200 wide under a button from 1800 to 1860 would end at 2000, so it moves
  // to 1660. The next test likewise puts it above the button when there is no room below.
  if (at.x() + FPalette->width() >= area.right() + 1)
    at.setX(mapToGlobal(QPoint(width(), 0)).x() - FPalette->width());
  if (at.y() + FPalette->height() >= area.bottom() + 1)
    at.setY(mapToGlobal(QPoint(0, 0)).y() - FPalette->height());
  FPalette->move(at);
}

}  // namespace scandroft
