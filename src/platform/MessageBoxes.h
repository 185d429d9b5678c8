#pragma once
// Message boxes and the system beep as code below the windows sees them. The program installs
// the real dialogs; tests install a scripted fake; the default writes to stderr and answers No.
#include <string>

namespace Platform {

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  // A plain OK box without icon.
  virtual void ShowOk(const std::string& Text, const std::string& Caption) = 0;
  // A Yes/No box without icon; true for Yes. Esc and the close box do not answer it.
  virtual bool AskYesNo(const std::string& Text, const std::string& Caption) = 0;
  virtual void Beep() = 0;
};

IMessageBoxes& MessageBoxes();
// nullptr puts the default back.
void SetMessageBoxes(IMessageBoxes* Boxes);

}  // namespace Platform
