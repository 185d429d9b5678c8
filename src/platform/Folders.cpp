#include "platform/Folders.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Platform {
namespace {

std::string ProgramFolderOverride;
TFreeSpaceQuery FreeSpaceQuery = nullptr;

std::string WithTrailingSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/') Folder += '/';
  return Folder;
}

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool EqualNoCase(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char X, char Y) { return AsciiUpper(X) == AsciiUpper(Y); });
}

bool IsRegularFile(const std::string& Path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Path, ec);
}

std::optional<uint64_t> StatvfsFreeSpace() {
  struct statvfs st {};
  if (statvfs(".", &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

}  // namespace

std::string ProgramFolder() {
  if (!ProgramFolderOverride.empty()) return ProgramFolderOverride;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return WithTrailingSlash(exe.parent_path().string());
}

void SetProgramFolder(const std::string& Folder) {
  ProgramFolderOverride = Folder.empty() ? std::string() : WithTrailingSlash(Folder);
}

std::string ParentFolder(const std::string& Folder) {
  std::string f = Folder;
  if (!f.empty() && f.back() == '/') f.pop_back();
  // Without this the root's parent would come out empty, a path relative to wherever the
  // current directory happens to be.
  if (f.empty()) return Folder.empty() ? std::string() : std::string("/");
  const std::size_t slash = f.rfind('/');
  if (slash == std::string::npos) return "";
  return f.substr(0, slash + 1);
}

std::string SystemFolder() {
  const char* dir = std::getenv("QUORVEL_SYSTEM_DIR");
  return WithTrailingSlash((dir && *dir) ? dir : "/etc/quorvel");
}

bool SetCurrentDir(const std::string& Folder) {
  std::string f = Folder;
  if (f.size() > 1 && f.back() == '/') f.pop_back();
  return chdir(f.c_str()) == 0;
}

std::optional<std::string> FindFileNoCase(const std::string& Folder, const std::string& Name) {
  if (Name.empty() || Name.find('/') != std::string::npos) return std::nullopt;
  const std::string exact = Folder + Name;
  if (IsRegularFile(exact)) return exact;
  std::error_code ec;
  std::filesystem::directory_iterator it(Folder.empty() ? "." : Folder, ec);
  std::vector<std::string> matches;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string entryName = it->path().filename().string();
    if (EqualNoCase(entryName, Name) && IsRegularFile(Folder + entryName)) matches.push_back(entryName);
  }
  if (matches.empty()) return std::nullopt;
  return Folder + *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> ResolveFileNoCase(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return FindFileNoCase("", Path);
  return FindFileNoCase(Path.substr(0, slash + 1), Path.substr(slash + 1));
}

std::optional<uint64_t> FreeSpaceOfCurrentDrive() { return FreeSpaceQuery ? FreeSpaceQuery() : StatvfsFreeSpace(); }

void SetFreeSpaceQuery(TFreeSpaceQuery Query) { FreeSpaceQuery = Query; }

}  // namespace Platform
