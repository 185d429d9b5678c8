#include "common/ui/Progress.h"

#include <QApplication>
#include <QCloseEvent>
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

int32_t ProgressAmt = 0;

TProgressForm::TProgressForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName("ProgressForm");
  setWindowTitle("Progress");
  setModal(false);
  QFont font("MS Sans Serif");
  font.setPixelSize(13);
  setFont(font);
  setFixedSize(395, 172);

  ProgressFileLabel = Make<QLabel>(this, "ProgressFileLabel", 8, 8, 377, 73);
  ProgressFileLabel->setWordWrap(true);
  ProgressFileLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A font of its own, which the window's font rule leaves alone.
  QFont labelFont("MS Sans Serif");
  labelFont.setPixelSize(11);
  ProgressFileLabel->setFont(labelFont);

  AbortButton = Make<QPushButton>(this, "AbortButton", 152, 136, 89, 21);
  AbortButton->setText("Cancel");
  AbortButton->setAutoDefault(true);  // takes Enter while it has the focus
  AbortButton->hide();
  connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });

  ProgressBar1 = Make<QProgressBar>(this, "ProgressBar1", 8, 99, 377, 20);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  // Its frame centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    PlaceFrameCentredOn(*this, CentreOf(screen->geometry()), nullptr);

  FormCreate();
  SetProgressForm(this);
}

TProgressForm::~TProgressForm() {
  if (&ProgressForm() == static_cast<IProgress*>(this)) SetProgressForm(nullptr);
}

void TProgressForm::FormCreate() {
  ApplyLanguageFont(this);
  setWindowTitle(T(15070));
  AbortButton->setText(T(15057));
}

void TProgressForm::OpenProgress(const std::string& ProgrssStr, int32_t Max, bool CancelIsVisible) {
  AbortButton->setVisible(CancelIsVisible);
  // Shown normally even when the user minimised it the last time: the whole-song analysis runs
  // no window events, so nothing could bring it back while the work goes on.
  Platform::ShowOver(*this, Owner, Platform::TComeBack::InPlace);
  show();
  raise();
  activateWindow();
  WantToAbort = false;
  ProgressBar1->setMaximum(Max > 0 ? Max : 100);
  ProgressBar1->setValue(0);
  ProgressAmt = 0;
  ProgressFileLabel->setText(QString::fromStdString(ProgrssStr));
  repaint();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

void TProgressForm::UpdateProgress(bool DoProcessMessages, int32_t Amount) {
  if (Amount <= 0)
    ++ProgressAmt;
  else
    ProgressAmt = Amount;
  SetBarPos(ProgressBar1, ProgressAmt);
  if (DoProcessMessages) QCoreApplication::processEvents();
}

void TProgressForm::CloseProgress() { hide(); }

void TProgressForm::AbortButtonClick() { WantToAbort = true; }

void TProgressForm::keyPressEvent(QKeyEvent* E) {
  // Esc must not hide the window in the middle of the work it reports on.
  if (E->key() == Qt::Key_Escape) {
    E->accept();
    return;
  }
  QDialog::keyPressEvent(E);
}

void TProgressForm::closeEvent(QCloseEvent* E) {
  // A window manager may give the window a close button all the same; the work it reports on
  // goes on, so the window stays.
  E->ignore();
}
