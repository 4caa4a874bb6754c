/*
 * Gives each cursor kind the views know a Qt cursor: a standard shape where Qt has one, a painted
 * 32 x 32 pixmap for middle-button scrolling. One drawing routine serves the scroll cursors and
 * the anchor, which differ in the arrows asked for and in the ring.
 */
#include "editor_controls/qt/qt_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace scandroft {

namespace {

constexpr int kSize = 32;

enum TArrows : unsigned { arUp = 1, arDown = 2 };

// A triangle pointing up (dir -1) or down (dir 1) whose tip lies at tipY.
QPolygonF Arrow(qreal tipY, int dir) {
  // The base lies 5 pixels from the tip towards the centre: Arrow(5, -1) has its tip at (16, 5)
  // and its base from (11, 10) to (21, 10).
  const qreal c = kSize / 2.0;
  return QPolygonF({QPointF(c, tipY), QPointF(c - 5, tipY - 5 * dir), QPointF(c + 5, tipY - 5 * dir)});
}

// Dark shapes with a light rim, readable on any background.
QPixmap DrawScrollMark(unsigned arrows, bool ring) {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap has undefined pixels, so it is cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(kSize / 2.0, kSize / 2.0);
  if (ring) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre, 13.0, 13.0);
  }
  QPainterPath shapes;
  shapes.addEllipse(centre, 2.5, 2.5);
  if (arrows & arUp) shapes.addPolygon(Arrow(5, -1));
  if (arrows & arDown) shapes.addPolygon(Arrow(kSize - 5, 1));
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(20, 20, 20));
  p.drawPath(shapes);
  return pixmap;
}

QCursor ScrollCursor(unsigned arrows) {
  return QCursor(DrawScrollMark(arrows, false), kSize / 2, kSize / 2);
}

}  // namespace

const QPixmap& MiddleScrollAnchorPixmap() {
  // Drawn at the first call, because a QPixmap needs the application object to exist.
  static const QPixmap anchor = DrawScrollMark(arUp | arDown, true);
  return anchor;
}

QCursor CursorFor(TCursorKind kind) {
  switch (kind) {
    case crArrow: return Qt::ArrowCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crMiddleScroll: return ScrollCursor(arUp | arDown);
    case crMiddleScrollUp: return ScrollCursor(arUp);
    case crMiddleScrollDown: return ScrollCursor(arDown);
    case crNoDrop: return Qt::ForbiddenCursor;
    case crDragMove: return Qt::DragMoveCursor;
    case crDragCopy: return Qt::DragCopyCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crDefault:
    case crIBeam: break;
  }
  return Qt::IBeamCursor;
}

}  // namespace scandroft
