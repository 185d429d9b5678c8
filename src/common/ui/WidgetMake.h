#pragma once
// Small helpers the windows share to lay out their controls at design positions and to caption
// them with the program's numbered texts.
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <type_traits>

#include "common/Language.h"

// A child control of type TW named Name at the given design rectangle. A label shows its text
// as it stands, as a static text does: Qt would guess markup in a file name or a title.
template <typename TW>
TW* Make(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
  auto* W = new TW(Parent);
  W->setObjectName(QString::fromLatin1(Name));
  W->setGeometry(Left, Top, Width, Height);
  if constexpr (std::is_base_of_v<QLabel, TW>) W->setTextFormat(Qt::PlainText);
  return W;
}

// The window system's bar keeps its position inside its range; Qt's would ignore such a value.
inline void SetBarPos(QProgressBar* Bar, int32_t Pos) { Bar->setValue(qBound(Bar->minimum(), Pos, Bar->maximum())); }

// The numbered text Id of the current language, as Qt text.
inline QString T(uint16_t Id) { return QString::fromStdString(PS(Id)); }
