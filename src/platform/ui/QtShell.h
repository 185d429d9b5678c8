#pragma once
// The desktop's handlers behind Platform::Shell(): QDesktopServices for documents and web
// addresses, QProcess for named programs (an argument list, no command shell in between).
#include "platform/Shell.h"

namespace Platform {

class TQtShell final : public IShell {
 public:
  bool OpenDocument(const std::string& FileOrAddress) override;
  bool StartProgram(const std::string& Program, const std::vector<std::string>& Args) override;
};

// Makes the desktop's handlers the installed ones (the program calls it once at start).
void InstallQtShell();

}  // namespace Platform
