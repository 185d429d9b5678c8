#include "app/ui/SetTimeSigDlgUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "app/ui/AudioToMidiForm.h"
#include "app/ui/DialogSetup.h"
#include "common/Language.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/LanguageFont.h"
#include "common/ui/TextSlider2.h"
#include "common/ui/WidgetMake.h"
#include "platform/ui/OwnedWindow.h"

TSetTimeSigDlg* SetTimeSigDlg = nullptr;

namespace {

constexpr int32_t NumeratorOverFourLimit = 6;
constexpr int32_t BarSliderSpan = 2000;

QFont SansSerif(int PixelHeight) {
  QFont F(QStringLiteral("MS Sans Serif"));
  F.setPixelSize(PixelHeight);
  return F;
}

QLabel* MakeSliderPlaceholder(QWidget* Parent, const char* Name, int Left) {
  auto* L = Make<QLabel>(Parent, Name, Left, 22, 33, 14);
  L->setAlignment(Qt::AlignCenter);
  QPalette P = L->palette();
  P.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
  L->setPalette(P);
  L->setAutoFillBackground(true);
  L->setCursor(Qt::PointingHandCursor);
  L->setFont(SansSerif(11));
  return L;
}

QComboBox* MakeList(QWidget* Parent, const char* Name, int Left, const QStringList& Items) {
  auto* C = Make<QComboBox>(Parent, Name, Left, 50, 39, 21);
  C->addItems(Items);
  C->setEditable(false);
  C->setCursor(Qt::PointingHandCursor);
  C->setFocusPolicy(Qt::ClickFocus);  // not reached by Tab
  return C;
}

// A slider in the placeholder's place, with its look.
TTextSlider* SliderInPlaceOf(QLabel* Dummy, const char* Name) {
  auto* S = new TTextSlider(Dummy->parentWidget());
  S->setObjectName(QString::fromLatin1(Name));
  S->setCursor(Dummy->cursor());
  S->move(Dummy->pos());
  S->SetTheWidth(Dummy->width());
  S->SetTheHeight(Dummy->height());
  S->setAlignment(Dummy->alignment());
  S->setPalette(Dummy->palette());
  S->setAutoFillBackground(Dummy->autoFillBackground());
  S->setFont(Dummy->font());
  S->setWordWrap(Dummy->wordWrap());
  S->show();
  return S;
}

void SetSliderRange(TTextSlider& S, int32_t Min, int32_t Max, int32_t Val) {
  // A bound that meets the other pushes it, so the side that moves away goes first.
  if (Min > S.GetMax()) {
    S.SetMax(Max);
    S.SetMin(Min);
  } else {
    S.SetMin(Min);
    S.SetMax(Max);
  }
  S.SetVal(Val);
}

}  // namespace

TSetTimeSigDlg::TSetTimeSigDlg(QWidget* Parent) : QDialog(Parent) {
  BuildControls();
  FormCreate();
  if (!SetTimeSigDlg) SetTimeSigDlg = this;
}

TSetTimeSigDlg::~TSetTimeSigDlg() {
  if (SetTimeSigDlg == this) SetTimeSigDlg = nullptr;
}

void TSetTimeSigDlg::BuildControls() {
  SetUpFixedDialog(*this, "SetTimeSigDlg", 266, 133);

  Bevel1 = Make<QFrame>(this, "Bevel1", 8, 8, 241, 77);
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  FineTuneLabel = Make<QLabel>(this, "FineTuneLabel", 13, 20, 76, 13);
  FineTuneLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  BeginBarTSDummy = MakeSliderPlaceholder(this, "BeginBarTSDummy", 96);
  Label1 = Make<QLabel>(this, "Label1", 136, 21, 45, 13);
  Label1->setAlignment(Qt::AlignCenter);
  EndBarTSDummy = MakeSliderPlaceholder(this, "EndBarTSDummy", 186);
  TimeSigLabel = Make<QLabel>(this, "TimeSigLabel", 13, 53, 104, 13);
  TimeSigLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QStringList Numerators;
  for (int N = 2; N <= 12; ++N) Numerators << QString::number(N);
  TimeSigNumCombo = MakeList(this, "TimeSigNumCombo", 123, Numerators);
  TimeSigNumCombo->setMaxVisibleItems(11);
  TimeSigSlashLabel = Make<QLabel>(this, "TimeSigSlashLabel", 154, 42, 28, 38);
  TimeSigSlashLabel->setFont(SansSerif(32));
  TimeSigSlashLabel->setText(QStringLiteral(" / "));
  TimeSigDenomCombo = MakeList(this, "TimeSigDenomCombo", 176, {QStringLiteral("4"), QStringLiteral("8")});
  // The lists lie under the slash label in the design; they stay reachable above it.
  TimeSigNumCombo->raise();
  TimeSigDenomCombo->raise();

  OKBtn = MakeAcceptButton(*this, "OKBtn", 49, 98, 75, 21);
  CancelBtn = MakeRejectButton(*this, "CancelBtn", 148, 98, 75, 21);
  // Only the user's choices run the list rules; setting an item from code does not.
  connect(TimeSigNumCombo, &QComboBox::activated, this, [this] { TimeSigNumComboChange(); });
  connect(TimeSigDenomCombo, &QComboBox::activated, this, [this] { TimeSigDenomComboChange(); });
}

void TSetTimeSigDlg::FormCreate() {
  ApplyLanguageFont(this);
  setWindowTitle(T(15461));
  FineTuneLabel->setText(T(15462));
  Label1->setText(T(15463));
  TimeSigLabel->setText(T(15464));
  OKBtn->setText(T(4025));
  CancelBtn->setText(T(4026));

  BeginBarTSDummy->hide();
  BeginBarTSDummy->setEnabled(false);
  EndBarTSDummy->hide();
  EndBarTSDummy->setEnabled(false);
  BeginBarTS = SliderInPlaceOf(BeginBarTSDummy, "BeginBarTS");
  EndBarTS = SliderInPlaceOf(EndBarTSDummy, "EndBarTS");
  OKBtn->setFocus();
}

void TSetTimeSigDlg::TimeSigNumComboChange() {
  if (TimeSigNumCombo->currentIndex() + 2 > NumeratorOverFourLimit && TimeSigDenomCombo->currentIndex() == 0)
    TimeSigDenomCombo->setCurrentIndex(1);
}

void TSetTimeSigDlg::TimeSigDenomComboChange() {
  if (TimeSigDenomCombo->currentIndex() == 0 && TimeSigNumCombo->currentIndex() + 2 > NumeratorOverFourLimit)
    TimeSigNumCombo->setCurrentIndex(4 - 2);
}

bool RunSetTimeSigDlg(QPoint MouseClickPt, int32_t& TSNum, int32_t& TSDen, int32_t& StartBar, int32_t& EndBar,
                      int32_t MinBar) {
  if (!SetTimeSigDlg) {
    try {
      new TSetTimeSigDlg;
    } catch (const std::exception&) {
      return false;
    }
  }
  TSetTimeSigDlg& D = *SetTimeSigDlg;
  PlaceFrameCentredOn(D, MouseClickPt, QApplication::activeWindow());
  Platform::ShowOver(D, AudioToMidiForm);

  // A meter no bar can hold is shown as the nearest one the lists allow, so OK never hands back
  // a bar of more than twelve eighths or a denominator of 0.
  const int NumIdx = std::clamp(TSNum - 2, 0, D.TimeSigNumCombo->count() - 1);
  D.TimeSigNumCombo->setCurrentIndex(NumIdx);
  D.TimeSigDenomCombo->setCurrentIndex(TSDen > 4 || NumIdx + 2 > NumeratorOverFourLimit ? 1 : 0);
  SetSliderRange(*D.BeginBarTS, MinBar, MinBar + BarSliderSpan, StartBar);
  SetSliderRange(*D.EndBarTS, MinBar, MinBar + BarSliderSpan, EndBar);
  // Every showing starts on OK, so Enter accepts unless the user moves on.
  D.OKBtn->setFocus();

  if (D.exec() != QDialog::Accepted) return false;
  StartBar = D.BeginBarTS->GetVal();
  EndBar = D.EndBarTS->GetVal();
  TSNum = D.TimeSigNumCombo->currentIndex() + 2;
  TSDen = (D.TimeSigDenomCombo->currentIndex() + 1) * 4;
  return true;
}
