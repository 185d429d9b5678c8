#pragma once
// The real message boxes behind Platform::MessageBoxes(): QMessageBox without icon, parented to
// the active window. A Yes/No box, as on Windows, answers only through its two buttons: Esc and
// the close box leave it open.
#include "platform/MessageBoxes.h"

namespace Platform {

class TQtMessageBoxes final : public IMessageBoxes {
 public:
  void ShowOk(const std::string& Text, const std::string& Caption) override;
  bool AskYesNo(const std::string& Text, const std::string& Caption) override;
  void Beep() override;
};

// Makes the Qt boxes the installed ones (the program calls it once at start).
void InstallQtMessageBoxes();

}  // namespace Platform
