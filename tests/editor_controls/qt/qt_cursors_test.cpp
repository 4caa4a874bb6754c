// The mouse cursors of the editor views: every kind a model asks for, and
// the cursor numbers colours carry, as the Qt cursor shown.
#include <gtest/gtest.h>

#include <QCursor>

#include "editor_controls/qt/qt_cursors.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_model_support.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft {
namespace {

TEST(QtCursorsTest, EveryKindHasItsQtShape) {
  test::TestApp();
  const struct {
    TCursorKind Kind;
    Qt::CursorShape Shape;
  } cases[] = {
      {crDefault, Qt::IBeamCursor},        {crArrow, Qt::ArrowCursor},
      {crIBeam, Qt::IBeamCursor},          {crHandPoint, Qt::PointingHandCursor},
      {crMiddleScroll, Qt::BitmapCursor},  {crMiddleScrollUp, Qt::BitmapCursor},
      {crMiddleScrollDown, Qt::BitmapCursor}, {crNoDrop, Qt::ForbiddenCursor},
      {crDragMove, Qt::DragMoveCursor},    {crDragCopy, Qt::DragCopyCursor},
      {crSizeWE, Qt::SizeHorCursor},       {crSizeNS, Qt::SizeVerCursor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    EXPECT_EQ(CursorFor(c.Kind).shape(), c.Shape);
  }
}

// Tokens with an action carry -21; the fold boxes ask for the hand
// directly (fold_actions_test).
TEST(QtCursorsTest, AColoursCursorNumberReachesTheView) {
  test::TestApp();
  const struct {
    std::int16_t Number;
    TCursorKind Kind;
    Qt::CursorShape Shape;
  } cases[] = {
      {crSyntaxHandPoint, crHandPoint, Qt::PointingHandCursor},
      {0, crDefault, Qt::IBeamCursor},
      {-2, crArrow, Qt::ArrowCursor},
      {-4, crIBeam, Qt::IBeamCursor},
      {-7, crSizeNS, Qt::SizeVerCursor},
      {-9, crSizeWE, Qt::SizeHorCursor},
      {-13, crNoDrop, Qt::ForbiddenCursor},
      {5, crDefault, Qt::IBeamCursor},   // numbers of unknown cursors
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    EXPECT_EQ(CursorKindOf(c.Number), c.Kind);
    EXPECT_EQ(CursorFor(CursorKindOf(c.Number)).shape(), c.Shape);
  }
}

}  // namespace
}  // namespace scandroft
