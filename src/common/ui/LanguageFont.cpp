#include "common/ui/LanguageFont.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <limits>

#include "common/Language.h"
#include "platform/CodePage.h"

namespace {

// "ＭＳ Ｐゴシック", the proportional Gothic system font, as Shift-JIS bytes.
constexpr char JapaneseGothicSjis[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr int JapaneseDefaultPoints = 9;

}  // namespace

void ApplyLanguageFont(QWidget* Form) {
  if (!Form || XLanguage != JapaneseLanguageSlot) return;
  QFont font = Form->font();
  const std::string family =
      XFontName.empty() ? Platform::AnsiToUtf8(JapaneseGothicSjis, "CP932") : Platform::AnsiToUtf8(XFontName);
  font.setFamily(QString::fromStdString(family));
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  if (XFontSize > 0)
    font.setPointSize(XFontSize);
  else if (XFontSize < 0)  // a negative size is a character height in pixels, as in the window system
    font.setPixelSize(XFontSize == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                       : -XFontSize);
  else
    font.setPointSize(JapaneseDefaultPoints);
  Form->setFont(font);
}
