#pragma once
// The frame and the button pair the program's fixed-size dialogs share.
#include <QDialog>
#include <QPushButton>

#include "common/ui/WidgetMake.h"

// A fixed-size dialog with a title bar and close box, kept above the main window.
inline void SetUpFixedDialog(QDialog& D, const char* Name, int Width, int Height) {
  D.setObjectName(QString::fromLatin1(Name));
  D.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  D.setFixedSize(Width, Height);
}

// The default button accepts the dialog. It takes Enter while it has the focus, and while no
// other button has it.
inline QPushButton* MakeAcceptButton(QDialog& D, const char* Name, int Left, int Top, int Width, int Height) {
  auto* B = Make<QPushButton>(&D, Name, Left, Top, Width, Height);
  B->setDefault(true);
  B->setAutoDefault(true);
  QObject::connect(B, &QPushButton::clicked, &D, &QDialog::accept);
  return B;
}

// The cancel button rejects the dialog, as Esc does. Like every push button of a dialog, it takes
// Enter while it has the focus.
inline QPushButton* MakeRejectButton(QDialog& D, const char* Name, int Left, int Top, int Width, int Height) {
  auto* B = Make<QPushButton>(&D, Name, Left, Top, Width, Height);
  B->setAutoDefault(true);
  QObject::connect(B, &QPushButton::clicked, &D, &QDialog::reject);
  return B;
}
