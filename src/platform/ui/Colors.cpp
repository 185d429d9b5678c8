#include "platform/ui/Colors.h"

namespace Platform {

QColor ToQColor(uint32_t Color) {
  return QColor(static_cast<int>(Color & 0xFFu), static_cast<int>((Color >> 8) & 0xFFu),
                static_cast<int>((Color >> 16) & 0xFFu));
}

uint32_t FromQColor(const QColor& Color) {
  const QRgb rgb = Color.rgb();
  return static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
         (static_cast<uint32_t>(qBlue(rgb)) << 16);
}

}  // namespace Platform
