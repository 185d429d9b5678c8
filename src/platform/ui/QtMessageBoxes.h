#pragma once
// The real message boxes behind Platform::MessageBoxes(): QMessageBox without icon. A Yes/No
// box, as on Windows, answers only through its two buttons: Esc and the close box leave it open.
#include <functional>

#include "platform/MessageBoxes.h"

class QWidget;

namespace Platform {

class TQtMessageBoxes final : public IMessageBoxes {
 public:
  // Owner names, as each box opens, the window the box belongs to and stands above; without
  // Owner, or when it names none, the box is a window of its own. A box minimised while it asks
  // comes back when the window it belongs to is activated.
  explicit TQtMessageBoxes(std::function<QWidget*()> Owner = {}) : Owner(std::move(Owner)) {}

  void ShowOk(const std::string& Text, const std::string& Caption) override;
  bool AskYesNo(const std::string& Text, const std::string& Caption) override;
  void Beep() override;

 private:
  QWidget* OwnerNow() const { return Owner ? Owner() : nullptr; }
  std::function<QWidget*()> Owner;
};

// Makes Qt boxes that belong to the window Owner names the installed ones (the program calls it
// once at start).
void InstallQtMessageBoxes(std::function<QWidget*()> Owner = {});

}  // namespace Platform
