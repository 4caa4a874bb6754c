/*
 * Paints the dialogs' pictures at run time with QPainter, each function returning a finished
 * pixmap of the size asked for. The emblems, the signature's curves and the header's fonts scale
 * with that size, while the header's margins and close square are fixed in pixels. The header
 * takes its emblem from RegexToolPicture, and the pictures share the three colours below.
 */
#include "ui/qt/info_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/regex_tool/product_info.h"

namespace scandroft {

namespace {
const QColor kDeep(0x1f, 0x3a, 0x5f);
const QColor kLight(0x4a, 0x7f, 0xb5);
const QColor kAccent(0xf2, 0xa5, 0x3a);
}  // namespace

QPixmap InfoHeaderPicture(int width, int height, const QString& title, const QString& subtitle) {
  QPixmap pixmap(width, height);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, width, height);
  band.setColorAt(0, kDeep);
  band.setColorAt(1, kLight);
  p.fillRect(pixmap.rect(), band);
  // Centres the 64 pixel emblem vertically, at 16 for a height of 96. It ends at x 80, so the
  // texts start at 96 and stop short of the close square.
  p.drawPixmap(16, (height - 64) / 2, RegexToolPicture(64));
  QFont big = p.font();
  big.setPixelSize(height / 3);
  big.setBold(true);
  p.setFont(big);
  p.setPen(Qt::white);
  p.drawText(QRect(96, 8, width - 96 - kCloseSquareSize, height / 2), Qt::AlignLeft | Qt::AlignBottom, title);
  QFont small = p.font();
  small.setPixelSize(height / 6);
  small.setBold(false);
  p.setFont(small);
  p.setPen(QColor(0xdd, 0xe8, 0xf4));
  p.drawText(QRect(96, height / 2 + 12, width - 96 - kCloseSquareSize, height / 2 - 12),
             Qt::AlignLeft | Qt::AlignTop, subtitle);
  // The close square: a cross in the top-right 40 x 40 pixels.
  const QRect square(width - kCloseSquareSize, 0, kCloseSquareSize, kCloseSquareSize);
  p.fillRect(square.adjusted(6, 6, -6, -6), QColor(255, 255, 255, 40));
  p.setPen(QPen(Qt::white, 2.5));
  // A QRect's bottom-right lies one pixel inside its width, so in a 40 pixel square this stroke
  // runs from 14 to 25 both ways.
  p.drawLine(square.topLeft() + QPoint(14, 14), square.bottomRight() - QPoint(14, 14));
  p.drawLine(square.topRight() + QPoint(-14, 14), square.bottomLeft() + QPoint(14, -14));
  return pixmap;
}

QPixmap InfoFooterPicture(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter p(&pixmap);
  QLinearGradient band(0, 0, width, 0);
  band.setColorAt(0, kLight);
  band.setColorAt(1, kDeep);
  p.fillRect(pixmap.rect(), band);
  p.fillRect(QRect(0, 0, width, 2), kAccent);
  return pixmap;
}

QPixmap SignaturePicture(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kDeep, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // A flowing hand-written stroke: loops along a baseline.
  QPainterPath path(QPointF(4, height * 0.7));
  // Six equal curves fill the width less 4 pixels at either side: a width of 128 gives steps of
  // 20.
  const double step = (width - 8) / 6.0;
  for (int i = 0; i < 6; ++i) {
    const double x = 4 + i * step;
    // Each curve starts where the last one ended. The first control point pulls it up and the
    // second down, which makes the wave.
    path.cubicTo(x + step * 0.3, height * 0.1, x + step * 0.6, height * 0.95, x + step, height * 0.55);
  }
  p.drawPath(path);
  p.drawLine(QPointF(width * 0.15, height * 0.85), QPointF(width * 0.9, height * 0.8));
  return pixmap;
}

QPixmap TextEditorPicture(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's content is undefined, so it is cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF page(size * 0.15, size * 0.08, size * 0.6, size * 0.8);
  p.setPen(QPen(kDeep, size / 40.0));
  p.setBrush(Qt::white);
  p.drawRoundedRect(page, size / 20.0, size / 20.0);
  p.setPen(QPen(kLight, size / 30.0));
  for (int i = 0; i < 6; ++i) {
    const double y = page.top() + page.height() * (0.18 + i * 0.12);
    const double right = page.right() - page.width() * (i % 3 == 2 ? 0.4 : 0.15);
    p.drawLine(QPointF(page.left() + page.width() * 0.15, y), QPointF(right, y));
  }
  // The quill.
  QPainterPath quill(QPointF(size * 0.92, size * 0.1));
  // The first curve runs down to the nib and the second returns to the start, closing the outline
  // for the brush.
  quill.cubicTo(size * 0.7, size * 0.2, size * 0.55, size * 0.5, size * 0.5, size * 0.75);
  quill.cubicTo(size * 0.65, size * 0.55, size * 0.85, size * 0.4, size * 0.92, size * 0.1);
  p.setPen(QPen(kDeep, size / 60.0));
  p.setBrush(kAccent);
  p.drawPath(quill);
  return pixmap;
}

QPixmap RegexToolPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, size / 12.0));
  p.setBrush(QColor(255, 255, 255, 50));
  const QRectF lens(size * 0.08, size * 0.08, size * 0.58, size * 0.58);
  p.drawEllipse(lens);
  p.setPen(QPen(kAccent, size / 8.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(size * 0.6, size * 0.6), QPointF(size * 0.9, size * 0.9));
  QFont font = p.font();
  // Pixel sizes are whole numbers: a size of 64 gives 16.64, cut to 16.
  font.setPixelSize(static_cast<int>(size * 0.26));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(lens, Qt::AlignCenter, ".*");
  return pixmap;
}

}  // namespace scandroft
