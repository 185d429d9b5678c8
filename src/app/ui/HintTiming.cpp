#include "app/ui/HintTiming.h"

#include <QApplication>
#include <QProxyStyle>

#include "app/ui/AudioToMidiForm.h"

namespace {

class THintTimingStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* ReturnData) const override {
    if (Hint == QStyle::SH_ToolTip_WakeUpDelay) return HintPauseMs;
    return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
  }
};

}  // namespace

void InstallHintTiming() {
  if (dynamic_cast<THintTimingStyle*>(QApplication::style())) return;
  QApplication::setStyle(new THintTimingStyle);
}
