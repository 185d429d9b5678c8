#pragma once
// The program icon's features at 32 pixels, as drawn: the checks the window tests share.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

inline void ExpectProgramIconPixels(const QImage& Shown) {
  const QImage Icon = Shown.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(Icon.size(), QSize(32, 32));
  EXPECT_EQ(QColor(Icon.pixel(11, 16)), QColor(0xFF, 0x2A, 0x2A));  // the playback marker
  EXPECT_EQ(QColor(Icon.pixel(4, 12)), QColor(0x4C, 0xE0, 0x4C));   // the waveform
  EXPECT_EQ(QColor(Icon.pixel(20, 25)), QColor(0xFF, 0xD2, 0x1E));  // the bar ruler
  EXPECT_EQ(qAlpha(Icon.pixel(0, 0)), 0);                           // a rounded corner
}
