#pragma once
// Colours are 0x00BBGGRR values, blue in the high byte: 0xFF0000 is blue, 0x0000FF red.
#include <QColor>
#include <cstdint>

namespace Platform {

// The top byte is ignored.
QColor ToQColor(uint32_t Color);
// Back to 0x00BBGGRR (alpha dropped).
uint32_t FromQColor(const QColor& Color);

}  // namespace Platform
