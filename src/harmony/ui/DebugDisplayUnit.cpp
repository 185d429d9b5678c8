#include "harmony/ui/DebugDisplayUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "common/ui/WidgetMake.h"
#include "harmony/DebugDisplay.h"

TDebugDisplayForm* DebugDisplayForm = nullptr;

TDebugDisplayForm::TDebugDisplayForm(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setObjectName(QStringLiteral("DebugDisplayForm"));
  // Left open, it does not keep the program running once the main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("DebugDisplayForm"));
  QFont F(QStringLiteral("MS Sans Serif"));
  F.setPixelSize(11);
  setFont(F);
  resize(304, 224);
  move(5, 121);

  DebugMemo = Make<QPlainTextEdit>(this, "DebugMemo", 3, 39, 714, 509);
  DebugMemo->setReadOnly(true);
  DebugMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  DebugMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DebugMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DebugMemo->setFocusPolicy(Qt::ClickFocus);  // not reached by Tab
  DebugMemo->setPlainText(QStringLiteral("DebugMemo"));
  Label1 = Make<QLabel>(this, "Label1", 12, 8, 74, 14);
  Label1->setText(QStringLiteral("Bar to analyze="));
  Edit1 = Make<QLineEdit>(this, "Edit1", 91, 4, 54, 21);
  Button1 = Make<QPushButton>(this, "Button1", 178, 5, 75, 21);
  Button1->setText(QStringLiteral("Analyze"));
  Button1->setAutoDefault(true);  // takes Enter while it has the focus
  setTabOrder(Edit1, Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Edit1->setFocus();
  FormResize();

  if (!DebugDisplayForm) DebugDisplayForm = this;
}

TDebugDisplayForm::~TDebugDisplayForm() {
  if (DebugDisplayForm == this) DebugDisplayForm = nullptr;
}

void TDebugDisplayForm::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  FormResize();
}

void TDebugDisplayForm::FormResize() {
  const int RowCenter = height() - 16;
  DebugMemo->resize(width() - 8, height() - 64);
  for (QWidget* W : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Button1)})
    W->move(W->x(), RowCenter - W->height() / 2);
}

void TDebugDisplayForm::Button1Click() {
  DebugMemo->clear();
  for (const std::string& Line : BarAnalysisDump(Edit1->text().toStdString()))
    DebugMemo->appendPlainText(QString::fromStdString(Line));
}
