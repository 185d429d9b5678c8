#pragma once
// A multi-line text box that keeps Enter while it has the focus, as the desktop's does. Qt's
// passes Enter on when the box is read-only, and in a dialog the default button would take it.
#include <QKeyEvent>
#include <QPlainTextEdit>

class TMemo final : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* E) override {
    if (isReadOnly() && (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter)) {
      E->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(E);
  }
};
