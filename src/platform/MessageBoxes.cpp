#include "platform/MessageBoxes.h"

#include <cstdio>

namespace Platform {
namespace {

class TConsoleMessageBoxes final : public IMessageBoxes {
 public:
  void ShowOk(const std::string& Text, const std::string& Caption) override {
    std::fprintf(stderr, "%s: %s\n", Caption.c_str(), Text.c_str());
  }
  bool AskYesNo(const std::string& Text, const std::string& Caption) override {
    std::fprintf(stderr, "%s: %s [No]\n", Caption.c_str(), Text.c_str());
    return false;
  }
  void Beep() override {}
};

TConsoleMessageBoxes ConsoleBoxes;
IMessageBoxes* Current = &ConsoleBoxes;

}  // namespace

IMessageBoxes& MessageBoxes() { return *Current; }
void SetMessageBoxes(IMessageBoxes* Boxes) { Current = Boxes ? Boxes : &ConsoleBoxes; }

}  // namespace Platform
