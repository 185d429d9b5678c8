#include "platform/Shell.h"

#include <cstdio>

namespace Platform {
namespace {

class TConsoleShell final : public IShell {
 public:
  bool OpenDocument(const std::string& FileOrAddress) override {
    std::fprintf(stderr, "Not opened (no desktop): %s\n", FileOrAddress.c_str());
    return false;
  }
  bool StartProgram(const std::string& Program, const std::vector<std::string>&) override {
    std::fprintf(stderr, "Not started (no desktop): %s\n", Program.c_str());
    return false;
  }
};

TConsoleShell ConsoleShell;
IShell* Current = &ConsoleShell;

}  // namespace

IShell& Shell() { return *Current; }
void SetShell(IShell* NewShell) { Current = NewShell ? NewShell : &ConsoleShell; }

}  // namespace Platform
