#pragma once
// Opening documents and web addresses with their default handlers, and starting a named program,
// as code below the windows sees them. The program installs the desktop's handlers; tests
// install a recording fake; the default only reports on stderr and opens nothing.
#include <string>
#include <vector>

namespace Platform {

class IShell {
 public:
  virtual ~IShell() = default;
  // A file path or a web address, opened by whatever the desktop has for it; True when a
  // handler took it.
  virtual bool OpenDocument(const std::string& FileOrAddress) = 0;
  // Starts Program (found on the search path) with Args as its arguments, never through a
  // command shell; True when it started.
  virtual bool StartProgram(const std::string& Program, const std::vector<std::string>& Args) = 0;
};

IShell& Shell();
// nullptr puts the default back.
void SetShell(IShell* NewShell);

}  // namespace Platform
