#pragma once
// The program's folders and the file-system services it asks the system for. Folder texts end
// in '/' where Windows paths kept a trailing backslash. Windows file
// names are matched without regard to ASCII letter case within their folder.
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// The folder of the running executable (from /proc/self/exe), ending in '/'; "" when it cannot
// be read. An override set by SetProgramFolder takes its place.
std::string ProgramFolder();
// Makes ProgramFolder report Folder (a '/' is appended when missing); "" puts the real one back.
// For tests and tools that run the program's logic from another place.
void SetProgramFolder(const std::string& Folder);

// The folder above Folder (which ends in '/'), ending in '/'. The root has no folder above it,
// so the parent of "/" is "/" itself; a relative folder without a '/' above it gives "".
std::string ParentFolder(const std::string& Folder);

// The settings folder that stands in for the Windows folder: $QUORVEL_SYSTEM_DIR, else
// "/etc/quorvel/"; always ending in '/'.
std::string SystemFolder();

// Makes Folder the current directory; a trailing '/' is dropped except from the root.
// False (errno set) on failure.
bool SetCurrentDir(const std::string& Folder);

// The path of the regular file in Folder whose name equals Name without regard to ASCII letter
// case (an exact match first, else the first such file in name order); nullopt when there is none.
// Folder is taken as it stands and may be "" for the current directory.
std::optional<std::string> FindFileNoCase(const std::string& Folder, const std::string& Name);
// Path split at its last '/' and looked up with FindFileNoCase.
std::optional<std::string> ResolveFileNoCase(const std::string& Path);

// Free bytes of the drive holding the current directory available to this user; nullopt when
// the query fails.
std::optional<uint64_t> FreeSpaceOfCurrentDrive();
// Replaces the free-space query (for tests); nullptr puts statvfs back.
using TFreeSpaceQuery = std::optional<uint64_t> (*)();
void SetFreeSpaceQuery(TFreeSpaceQuery Query);

}  // namespace Platform
