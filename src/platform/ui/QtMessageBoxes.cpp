#include "platform/ui/QtMessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <optional>

#include "platform/ui/OwnedWindow.h"

namespace Platform {
namespace {

// A question that only its buttons answer.
class TYesNoBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* E) override {
    if (E->key() == Qt::Key_Escape) {
      E->accept();
      return;
    }
    QMessageBox::keyPressEvent(E);
  }
  void closeEvent(QCloseEvent* E) override { E->ignore(); }
};

}  // namespace

// A message shows its characters: names and typed text in it are never taken as markup.
void TQtMessageBoxes::ShowOk(const std::string& Text, const std::string& Caption) {
  QWidget* Over = OwnerNow();
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(Caption), QString::fromStdString(Text),
                  QMessageBox::Ok, Over);
  box.setTextFormat(Qt::PlainText);
  BringBackWhenOwnerActivated(box, Over);
  box.exec();
}

bool TQtMessageBoxes::AskYesNo(const std::string& Text, const std::string& Caption) {
  QWidget* Over = OwnerNow();
  TYesNoBox box(QMessageBox::NoIcon, QString::fromStdString(Caption), QString::fromStdString(Text),
                QMessageBox::Yes | QMessageBox::No, Over);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  BringBackWhenOwnerActivated(box, Over);
  return box.exec() == QMessageBox::Yes;
}

void TQtMessageBoxes::Beep() { QApplication::beep(); }

void InstallQtMessageBoxes(std::function<QWidget*()> Owner) {
  static std::optional<TQtMessageBoxes> Boxes;
  Boxes.emplace(std::move(Owner));
  SetMessageBoxes(&*Boxes);
}

}  // namespace Platform
