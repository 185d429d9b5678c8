#include "support/LanguageLibrary.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

// Runs a tool with an argument list (no shell) and waits for it.
bool Run(std::vector<std::string> Args) {
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A wide string literal of the resource script; every unit outside printable ASCII is escaped.
std::string RcLiteral(const std::u16string& Text) {
  std::string out = "L\"";
  for (const char16_t u : Text) {
    if (u == u'"') {
      out += "\"\"";
    } else if (u == u'\\') {
      out += "\\\\";
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%04x", static_cast<unsigned>(u));
      out += buf;
    }
  }
  return out + "\"";
}

bool Link(const std::string& Object, const std::string& DllPath) {
  return Run({"i686-w64-mingw32-ld", "--dll", "-e", "0", "-s", "-o", DllPath, Object});
}

}  // namespace

bool BuildLanguageLibrary(const std::string& DllPath, const std::map<uint16_t, std::u16string>& Texts) {
  const TTempDir work;
  const std::string rc = work.File("s.rc"), obj = work.File("s.o");
  {
    std::ofstream script(rc, std::ios::binary);
    script << "STRINGTABLE\nBEGIN\n";
    for (const auto& [id, text] : Texts) script << "  " << id << ", " << RcLiteral(text) << "\n";
    script << "END\n";
    if (!script) return false;
  }
  return Run({"i686-w64-mingw32-windres", "--preprocessor=cpp", rc, "-O", "coff", "-o", obj}) && Link(obj, DllPath);
}

bool BuildLibraryWithoutResources(const std::string& DllPath) {
  const TTempDir work;
  const std::string src = work.File("e.s"), obj = work.File("e.o");
  {
    std::ofstream s(src, std::ios::binary);
    s << ".data\n.long 0\n";
    if (!s) return false;
  }
  return Run({"i686-w64-mingw32-as", "-o", obj, src}) && Link(obj, DllPath);
}
