#include "common/ui/TextSliderEdit2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <charconv>

#include "common/Language.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/WidgetMake.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/OwnedWindow.h"

TTextSliderEditDlg* TextSliderEditDlg = nullptr;

namespace {

QPushButton* NewGlyphButton(QWidget* Parent, const char* Name, QStyle::StandardPixmap Glyph, int Left,
                            const QString& Caption) {
  auto* b = Make<QPushButton>(Parent, Name, Left, 8, 30, 25);
  b->setIcon(Parent->style()->standardIcon(Glyph));
  b->setText(Caption);
  // A focused button takes Enter; OK, the default, takes it while no other button has the focus.
  b->setAutoDefault(true);
  return b;
}

// Blanks and control characters, as trimmed from both ends of the typed text.
bool IsTrimmed(QChar C) { return C.unicode() <= 0x20; }

}  // namespace

TTextSliderEditDlg::TTextSliderEditDlg(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
  setObjectName("TextSliderEditDlg");
  setWindowTitle("Enter Value");
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setFixedSize(187, 41);

  Edit1 = Make<QLineEdit>(this, "Edit1", 8, 8, 56, 21);
  QFont plain = font;
  plain.setBold(false);
  Edit1->setFont(plain);

  OKBitBtn = NewGlyphButton(this, "OKBitBtn", QStyle::SP_DialogOkButton, 74, "OK");
  OKBitBtn->setDefault(true);
  CancelBitBtn = NewGlyphButton(this, "CancelBitBtn", QStyle::SP_DialogCancelButton, 110, "Cancel");
  HelpBitBtn = NewGlyphButton(this, "HelpBitBtn", QStyle::SP_DialogHelpButton, 146, "&Help");
  HelpBitBtn->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
  setTabOrder(Edit1, OKBitBtn);
  setTabOrder(OKBitBtn, CancelBitBtn);
  setTabOrder(CancelBitBtn, HelpBitBtn);
  Edit1->setFocus();

  connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
  connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
}

void TTextSliderEditDlg::showEvent(QShowEvent* E) {
  QDialog::showEvent(E);
  activateWindow();
  raise();
  Edit1->setEnabled(true);
  OKBitBtn->setEnabled(true);
  CancelBitBtn->setEnabled(true);
  HelpBitBtn->setEnabled(true);
  Edit1->setFocus();
}

void TTextSliderEditDlg::OKBitBtnClick() {
  FakeModalResult = 1;
  close();
}

void TTextSliderEditDlg::CancelBitBtnClick() {
  FakeModalResult = 2;
  close();
}

void TTextSliderEditDlg::closeEvent(QCloseEvent* E) {
  if (FakeModalResult == 1 && !ValidateEdit1Text()) {
    // Only this OK press was refused: the close box or Esc still close without a check.
    FakeModalResult = 0;
    E->ignore();
    return;
  }
  QDialog::closeEvent(E);
}

void TTextSliderEditDlg::keyPressEvent(QKeyEvent* E) {
  // Esc presses Cancel, so it goes the same way as the button.
  if (E->key() == Qt::Key_Escape && E->modifiers() == Qt::NoModifier) {
    CancelBitBtn->click();
    E->accept();
    return;
  }
  QDialog::keyPressEvent(E);
}

bool TTextSliderEditDlg::ValidateEdit1Text() {
  const QString raw = Edit1->text();
  qsizetype b = 0, e = raw.size();
  while (b < e && IsTrimmed(raw[b])) ++b;
  while (e > b && IsTrimmed(raw[e - 1])) --e;
  const QString text = raw.mid(b, e - b);

  bool valid = true;
  for (qsizetype i = 0; i < text.size() && valid; ++i) {
    const QChar c = text[i];
    valid = c == ' ' || (c >= '0' && c <= '9') || (c == '-' && i == 0);
  }
  int32_t number = 0;
  if (valid) {
    // The decimal conversion refuses an empty text, a lone "-", an inner blank and anything
    // outside the 32-bit range.
    const std::string s = text.toStdString();
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number);
    valid = !s.empty() && ec == std::errc() && end == s.data() + s.size();
  }

  auto refuse = [this](const std::string& Message) {
    Platform::MessageBoxes().Beep();
    Platform::MessageBoxes().ShowOk(Message, MSGPC(30));
    Edit1->setFocus();
    Edit1->selectAll();
    return false;
  };
  if (!valid) return refuse(PC(31));
  if (number < TheMinVal || number > TheMaxVal)
    return refuse(PS(32) + " " + PS(33) + " " + std::to_string(TheMinVal) + " " + PS(34) + " " +
                  std::to_string(TheMaxVal) + ".");
  TheVal = number;
  return true;
}

int32_t RunTheSliderEditDlg(QWidget* AOwner, int32_t AHelpContext, int32_t Val, int32_t Min, int32_t Max,
                            const std::string& CaptionStr) {
  TTextSliderEditDlg* dlg = new TTextSliderEditDlg(AOwner);
  TextSliderEditDlg = dlg;
  dlg->HelpContext = AHelpContext;
  if (AHelpContext == 0) {
    dlg->HelpBitBtn->hide();
    dlg->setFixedSize(dlg->CancelBitBtn->geometry().right() + 1 + 8, dlg->height());
  }
  dlg->OKBitBtn->setText(QString());
  dlg->CancelBitBtn->setText(QString());
  dlg->HelpBitBtn->setText(QString());
  dlg->FakeModalResult = 0;
  dlg->TheVal = Val;
  dlg->TheMinVal = Min;
  dlg->TheMaxVal = Max;
  dlg->setWindowTitle(QString::fromStdString(CaptionStr));
  dlg->Edit1->setText(QString::number(dlg->TheVal));
  dlg->Edit1->selectAll();

  // Centred on the owner, its frame kept 4 pixels inside the screen.
  const QPoint c = AOwner ? AOwner->mapToGlobal(QPoint(AOwner->width() / 2, AOwner->height() / 2)) : QPoint();
  PlaceFrameCentredOn(*dlg, c, AOwner);
  // Minimised, it would leave the owner blocked and the program looking hung.
  Platform::BringBackWhenOwnerActivated(*dlg, AOwner);

  try {
    dlg->exec();
  } catch (...) {
    // Whatever went wrong while the box was up, the caller gets the value as it stood.
  }
  const int32_t result = dlg->TheVal;  // Val unless a good number was accepted
  delete dlg;
  TextSliderEditDlg = nullptr;
  return result;
}
