#include "common/ui/Progress2Level.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "common/Language.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/LanguageFont.h"
#include "common/ui/WidgetMake.h"
#include "platform/ui/OwnedWindow.h"

namespace {

QFrame* NewBevel(QWidget* Parent, const char* Name, int Top) {
  auto* bevel = Make<QFrame>(Parent, Name, 4, Top, 385, 66);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  return bevel;
}

QLabel* NewRowLabel(QWidget* Parent, const char* Name, int Top) {
  auto* label = Make<QLabel>(Parent, Name, 8, Top, 377, 33);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QProgressBar* NewRowBar(QWidget* Parent, const char* Name, int Top) {
  auto* bar = Make<QProgressBar>(Parent, Name, 8, Top, 377, 17);
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  bar->setValue(0);
  return bar;
}

}  // namespace

TProgress2LevelForm::TProgress2LevelForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName("Progress2LevelForm");
  setWindowTitle("Progress");
  setModal(false);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(396, 183);

  // Bevels first, so the labels and bars lie on top of them.
  Bevel1 = NewBevel(this, "Bevel1", 4);
  Bevel2 = NewBevel(this, "Bevel2", 78);
  ProgressFileLabel1 = NewRowLabel(this, "ProgressFileLabel1", 8);
  ProgressBar1 = NewRowBar(this, "ProgressBar1", 45);
  ProgressFileLabel2 = NewRowLabel(this, "ProgressFileLabel2", 82);
  ProgressBar2 = NewRowBar(this, "ProgressBar2", 119);

  AbortButton = Make<QPushButton>(this, "AbortButton", 152, 150, 89, 21);
  AbortButton->setText("Cancel");
  AbortButton->setAutoDefault(true);  // takes Enter while it has the focus
  connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });

  // Its frame centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    PlaceFrameCentredOn(*this, CentreOf(screen->geometry()), nullptr);

  FormCreate();
  SetProgress2LevelForm(this);
}

TProgress2LevelForm::~TProgress2LevelForm() {
  if (&Progress2LevelForm() == static_cast<IProgress2Level*>(this)) SetProgress2LevelForm(nullptr);
}

void TProgress2LevelForm::FormCreate() {
  ApplyLanguageFont(this);
  setWindowTitle(T(15070));
  AbortButton->setText(T(15057));
  Progress1IsOpen = false;
  Progress2IsOpen = false;
}

void TProgress2LevelForm::OpenRow(QLabel* Label, QProgressBar* Bar, QFrame* Bevel, int32_t& Amt, bool& IsOpen,
                                  const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) {
  AbortButton->setVisible(CancelIsVisible);
  // Shown normally even when the user minimised it the last time, and not activated.
  Platform::ShowOver(*this, Owner, Platform::TComeBack::InPlace);
  show();
  QCoreApplication::processEvents();
  WantToAbort = false;
  Bar->setMaximum(Max > 0 ? Max : 100);
  Bar->setValue(0);
  Amt = 0;
  Label->setText(QString::fromStdString(ProgressStr));
  IsOpen = true;
  Bar->show();
  Label->show();
  Bevel->show();
  repaint();
  QCoreApplication::processEvents();
}

void TProgress2LevelForm::OpenProgress1(const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) {
  OpenRow(ProgressFileLabel1, ProgressBar1, Bevel1, ProgressAmt1, Progress1IsOpen, ProgressStr, Max,
          CancelIsVisible);
}

void TProgress2LevelForm::OpenProgress2(const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) {
  OpenRow(ProgressFileLabel2, ProgressBar2, Bevel2, ProgressAmt2, Progress2IsOpen, ProgressStr, Max,
          CancelIsVisible);
}

void TProgress2LevelForm::StepRow(QProgressBar* Bar, int32_t& Amt, int32_t Amount) {
  if (Amount <= 0)
    ++Amt;
  else
    Amt = Amount;
  SetBarPos(Bar, Amt);
  QCoreApplication::processEvents();
}

void TProgress2LevelForm::UpdateProgress1(bool, int32_t Amount) { StepRow(ProgressBar1, ProgressAmt1, Amount); }

void TProgress2LevelForm::UpdateProgress2(bool, int32_t Amount) { StepRow(ProgressBar2, ProgressAmt2, Amount); }

void TProgress2LevelForm::CloseProgress1() {
  Progress1IsOpen = false;
  ProgressBar1->hide();
  ProgressFileLabel1->hide();
  Bevel1->hide();
  if (Progress2IsOpen) return;
  QCoreApplication::processEvents();
  hide();
}

void TProgress2LevelForm::CloseProgress2(bool AutoIncProgress1) {
  if (Progress2IsOpen && AutoIncProgress1) UpdateProgress1(true, 0);
  Progress2IsOpen = false;
  ProgressBar2->hide();
  ProgressFileLabel2->hide();
  Bevel2->hide();
  if (Progress1IsOpen) return;
  QCoreApplication::processEvents();
  hide();
}

void TProgress2LevelForm::SetCaption2(const std::string& ProgressStr) {
  ProgressFileLabel2->setText(QString::fromStdString(ProgressStr));
  ProgressFileLabel2->repaint();
}

void TProgress2LevelForm::AbortButtonClick() { WantToAbort = true; }

void TProgress2LevelForm::keyPressEvent(QKeyEvent* E) {
  // Esc presses the Cancel button when it is shown, and never hides the window itself.
  if (E->key() == Qt::Key_Escape) {
    if (AbortButton->isVisible() && AbortButton->isEnabled()) AbortButton->click();
    E->accept();
    return;
  }
  QDialog::keyPressEvent(E);
}

void TProgress2LevelForm::closeEvent(QCloseEvent* E) {
  // A window manager may give the window a close button all the same; the work it reports on
  // goes on, so the window stays.
  E->ignore();
}
