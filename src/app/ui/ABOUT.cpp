#include "app/ui/ABOUT.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <memory>

#include "app/ui/AudioToMidiForm.h"
#include "app/ui/DialogSetup.h"
#include "app/ui/ProgramIcon.h"
#include "common/Language.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/LanguageFont.h"
#include "common/ui/WidgetMake.h"
#include "platform/ui/OwnedWindow.h"

TAboutBox* AboutBox = nullptr;

namespace {

// Numbered texts may break lines with CR LF; a label breaks them at LF.
QString LabelText(uint16_t Id) { return T(Id).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QLabel* CentredLabel(QWidget* Parent, const char* Name, int Top, int Height) {
  auto* L = Make<QLabel>(Parent, Name, 48, Top, 399, Height);
  L->setAlignment(Qt::AlignCenter);
  return L;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* Parent) : QDialog(Parent) {
  BuildControls();
  FormCreate();
  if (!AboutBox) AboutBox = this;
}

TAboutBox::~TAboutBox() {
  if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::BuildControls() {
  SetUpFixedDialog(*this, "AboutBox", 511, 245);

  Label1 = Make<QLabel>(this, "Label1", 8, 168, 495, 36);
  Label1->setWordWrap(true);
  Label1->setText(QStringLiteral(
      "Some of the audio conversion in this program uses the libsndfile library, which is licensed under the "
      "GNU LGPL. The library's licence text is in the program's folder."));

  Panel1 = Make<QFrame>(this, "Panel1", 8, 8, 495, 152);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  Panel1->setLineWidth(2);
  ProgramIcon = Make<QLabel>(Panel1, "ProgramIcon", 8, 8, 32, 32);
  ProductName = CentredLabel(Panel1, "ProductName", 8, 40);
  Version = CentredLabel(Panel1, "Version", 56, 20);
  Copyright = CentredLabel(Panel1, "Copyright", 84, 20);
  Comments = CentredLabel(Panel1, "Comments", 112, 32);
  Comments->setWordWrap(true);

  OKButton = MakeAcceptButton(*this, "OKButton", 218, 212, 75, 25);
  OKButton->setText(QStringLiteral("OK"));
}

void TAboutBox::FormCreate() {
  ApplyLanguageFont(this);
  setWindowTitle(LabelText(15456));
  Version->setText(LabelText(15457) + QLatin1Char(' ') + QString::fromStdString(GetAppVersionString()));
  ProductName->setText(LabelText(15486));
  Comments->setText(LabelText(15459));
  Copyright->setText(LabelText(15460));
  // The program's own icon, as its windows show it.
  ProgramIcon->setPixmap(::ProgramIcon().pixmap(32, 32));
}

void ShowAboutBox() {
  std::unique_ptr<TAboutBox> Own;
  if (!AboutBox) Own = std::make_unique<TAboutBox>();
  TAboutBox& Box = Own ? *Own : *AboutBox;
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    PlaceFrameCentredOn(Box, CentreOf(Screen->geometry()), QApplication::activeWindow());
  Platform::ShowOver(Box, AudioToMidiForm);
  Box.exec();
}
