#include "app/ui/EstimateTuningDlgUnit.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <memory>

#include "app/ui/DialogSetup.h"
#include "app/ui/AudioToMidiForm.h"
#include "common/Language.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/LanguageFont.h"
#include "common/ui/Memo.h"
#include "common/ui/WidgetMake.h"
#include "platform/ui/OwnedWindow.h"

TEstimateTuningDlgForm* EstimateTuningDlgForm = nullptr;

namespace {

constexpr int32_t MaxConfidence = 4;

QLabel* GradeLabel(QWidget* Parent, const char* Name, int Left, int Width, Qt::Alignment Align) {
  auto* L = Make<QLabel>(Parent, Name, Left, 20, Width, 14);
  L->setAlignment(Align | Qt::AlignVCenter);
  return L;
}

}  // namespace

TEstimateTuningDlgForm::TEstimateTuningDlgForm(QWidget* Parent) : QDialog(Parent) {
  BuildControls();
  FormCreate();
  if (!EstimateTuningDlgForm) EstimateTuningDlgForm = this;
}

TEstimateTuningDlgForm::~TEstimateTuningDlgForm() {
  if (EstimateTuningDlgForm == this) EstimateTuningDlgForm = nullptr;
}

void TEstimateTuningDlgForm::BuildControls() {
  SetUpFixedDialog(*this, "EstimateTuningDlgForm", 447, 510);

  AcceptTuningBtn = MakeAcceptButton(*this, "AcceptTuningBtn", 8, 474, 200, 25);
  CancelBtn = MakeRejectButton(*this, "CancelBtn", 339, 474, 100, 25);

  ConfidenceGroupBox = Make<QGroupBox>(this, "ConfidenceGroupBox", 8, 8, 431, 81);
  // One grade name over each fifth of the bar's scale: grade k sits at k quarters of its width.
  constexpr int BarLeft = 16, BarWidth = 400, NameWidth = 100;
  ConfidenceBar = Make<QProgressBar>(ConfidenceGroupBox, "ConfidenceBar", BarLeft, 40, BarWidth, 25);
  ConfidenceBar->setRange(0, MaxConfidence);
  ConfidenceBar->setValue(0);
  ConfidenceBar->setTextVisible(false);
  const auto CentredAt = [&](int Grade) { return BarLeft + Grade * BarWidth / MaxConfidence - NameWidth / 2; };
  Label1 = GradeLabel(ConfidenceGroupBox, "Label1", BarLeft, NameWidth, Qt::AlignLeft);
  Label2 = GradeLabel(ConfidenceGroupBox, "Label2", CentredAt(1), NameWidth, Qt::AlignHCenter);
  Label3 = GradeLabel(ConfidenceGroupBox, "Label3", CentredAt(2), NameWidth, Qt::AlignHCenter);
  Label4 = GradeLabel(ConfidenceGroupBox, "Label4", CentredAt(3), NameWidth, Qt::AlignHCenter);
  Label5 = GradeLabel(ConfidenceGroupBox, "Label5", BarLeft + BarWidth - NameWidth, NameWidth, Qt::AlignRight);

  ConfidenceMemo = Make<TMemo>(this, "ConfidenceMemo", 8, 97, 431, 365);
  ConfidenceMemo->setReadOnly(true);
  ConfidenceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ConfidenceMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ConfidenceMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TEstimateTuningDlgForm::FormCreate() {
  ApplyLanguageFont(this);
  setWindowTitle(T(15448));
  CancelBtn->setText(T(15329));
  AcceptTuningBtn->setText(T(15449));
  ConfidenceGroupBox->setTitle(T(15450));
  Label1->setText(T(15451));
  Label2->setText(T(15452));
  Label3->setText(T(15453));
  Label4->setText(T(15454));
  Label5->setText(T(15455));
}

std::string EstimateTuningMemoText(int32_t BarNum, int32_t Cents) {
  const std::string Blank = " ";
  const std::string Breaks = "\r\n\r\n";
  std::string S = PS(15439) + Blank + std::to_string(BarNum) + Blank + PS(15440) + Blank +
                  std::to_string(std::llabs(static_cast<long long>(Cents))) + Blank + PS(4119) + Blank +
                  PS(Cents >= 0 ? 15441 : 15442) + Breaks;
  for (uint16_t Advice = 15443; Advice <= 15447; ++Advice) S += PS(Advice) + Breaks;
  return S;
}

bool RunEstimateTuningDlg(int32_t BarNum, int32_t Cents, int32_t Confidence) {
  // Made at start; should that have failed, one made for this estimate does the same.
  std::unique_ptr<TEstimateTuningDlgForm> Own;
  if (!EstimateTuningDlgForm) Own = std::make_unique<TEstimateTuningDlgForm>();
  TEstimateTuningDlgForm& D = Own ? *Own : *EstimateTuningDlgForm;

  D.ConfidenceBar->setValue(Confidence);
  // The memo breaks lines at LF; its text is otherwise exactly the message's.
  D.ConfidenceMemo->setPlainText(QString::fromStdString(EstimateTuningMemoText(BarNum, Cents)).replace("\r\n", "\n"));
  D.ConfidenceMemo->moveCursor(QTextCursor::Start);
  // Every showing starts on the accept button, the first control, so Enter accepts unless the
  // user moves on.
  D.AcceptTuningBtn->setFocus();

  QRect Over;
  if (AudioToMidiForm)
    Over = AudioToMidiForm->frameGeometry();
  else if (const QScreen* Screen = QGuiApplication::primaryScreen())
    Over = Screen->geometry();
  if (Over.isValid()) PlaceFrameCentredOn(D, CentreOf(Over), AudioToMidiForm);
  Platform::ShowOver(D, AudioToMidiForm);

  return D.exec() == QDialog::Accepted;
}
