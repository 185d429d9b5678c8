#include "common/ui/FramePlacement.h"

#include <gtest/gtest.h>

namespace {

// The screens are odd-sized and start off 0, 0, so a half pixel rounded the wrong way or a screen
// taken to start at 0, 0 shows.
TEST(FramePlacement, CentreOfRoundsHalvesTowardTheTopLeft) {
  const struct {
    QRect R;
    QPoint Want;
  } Cases[] = {
      {QRect(0, 0, 1280, 1024), {640, 512}},
      {QRect(1920, -300, 1280, 1024), {2560, 212}},
      {QRect(-1281, 200, 1281, 1023), {-641, 711}},  // the middle is -640.5, 711.5
      {QRect(-5, -3, 5, 7), {-3, 0}},
      {QRect(7, 9, 2, 2), {8, 10}},
      {QRect(10, 20, 1, 1), {10, 20}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.R.x() << "," << C.R.y() << " " << C.R.width() << "x" << C.R.height());
    EXPECT_EQ(CentreOf(C.R), C.Want);
  }
}

TEST(FramePlacement, CentredFrameKeepsFourPixelsInsideTheScreen) {
  // Left of another screen and lower: its pixels run from -1281 to -1 across and 200 to 1222 down.
  const QRect Left(-1281, 200, 1281, 1023);
  // Right of another screen and higher, of even size.
  const QRect Right(1920, -300, 1280, 1024);
  const QSize Frame(301, 151);
  const struct {
    const char* What;
    QRect Screen;
    QPoint Centre;
    QSize Frame;
    QPoint Want;
  } Cases[] = {
      {"centred, odd screen", Left, {-641, 711}, Frame, {-791, 636}},
      // 2560 - 150, not 1920 + (1280 - 301) / 2: the frame's half is rounded on its own.
      {"centred, even screen", Right, {2560, 212}, Frame, {2410, 137}},
      {"even frame", Right, {2560, 212}, {300, 150}, {2410, 137}},
      {"left edge, exactly 4 in", Left, {-1127, 711}, Frame, {-1277, 636}},
      {"left edge, 3 in", Left, {-1128, 711}, Frame, {-1277, 636}},
      {"right edge, exactly 4 in", Left, {-155, 711}, Frame, {-305, 636}},
      {"right edge, 3 in", Left, {-154, 711}, Frame, {-305, 636}},
      {"top edge, exactly 4 in", Left, {-641, 279}, Frame, {-791, 204}},
      {"top edge, 3 in", Left, {-641, 278}, Frame, {-791, 204}},
      {"bottom edge, exactly 4 in", Left, {-641, 1143}, Frame, {-791, 1068}},
      {"bottom edge, 3 in", Left, {-641, 1144}, Frame, {-791, 1068}},
      {"right edge of the raised screen", Right, {3190, 212}, Frame, {3200 - 4 - 301, 137}},
      {"top edge of the raised screen", Right, {2560, -290}, Frame, {2410, -296}},
      {"far off the screen's top-right", Left, {5000, -5000}, Frame, {-305, 204}},
      {"far off the screen's bottom-left", Left, {-5000, 5000}, Frame, {-1277, 1068}},
      // Too big to keep 4 pixels from both edges: its top-left, with the title bar, stays in.
      {"larger than the screen", Left, {-641, 711}, {1300, 1100}, {-1277, 204}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(CentredFrameTopLeft(C.Centre, C.Frame, C.Screen), C.Want);
  }
}

}  // namespace
