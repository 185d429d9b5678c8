#include "common/Language.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/StringTable.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/PeStringTable.h"
#include "platform/Version.h"

int32_t XLanguage = 0;
std::string LanguageNames[LanguageSlotCount];
std::unique_ptr<Platform::TPeStringTable> HResourceDLL;
std::string XFontName;
int32_t XFontSize = 0;
std::string WindowsPath;
std::string BootupPath;
std::string BootupParentPath;
std::string ConfigPath;
char PChr[LanguageBufSize];
char PChr2[LanguageBufSize];
std::string AppVersionString;

namespace {

// A loaded text holds at most this many bytes, so that it fits a buffer of 1023 characters
// with its terminator.
constexpr std::size_t LoadedTextMax = 1022;

struct TNamedSlot {
  int Slot;
  const char* Name;
};

constexpr TNamedSlot NamedSlots[] = {
    {1, "Arabic"},
    {3, "Chinese Traditional"},
    {4, "Danish"},
    {5, "English"},
    {6, "French"},
    {7, "German"},
    {8, "Finnish"},
    {9, "Italian"},
    {10, "Japanese"},
    {11, "Korean"},
    {12, "Chinese Simplified"},
    {15, "Norwegian"},
    {16, "Portugu\xEAs"},  // the Western code page's byte for the small e with circumflex
    {17, "Hindi"},
    {18, "Russian"},
    {19, "Spanish"},
    {20, "Polish"},
    {21, "Dutch"},
    {22, "Vietnamese"},
    {23, "Swedish"},
};

std::string AsciiUpper(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

// Drops blanks and control characters at both ends.
std::string TrimControls(const std::string& S) {
  std::size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

void FillLanguageNames() {
  for (std::string& name : LanguageNames) name.clear();
  LanguageNames[0] = "English";
  for (int k = 1; k < LanguageSlotCount; ++k) LanguageNames[k] = std::string(1, static_cast<char>(64 + k));
  for (const TNamedSlot& s : NamedSlots) LanguageNames[s.Slot] = s.Name;
  for (std::string& name : LanguageNames) name += '\0';
}

// Finds "Language.Ini" and sets ConfigPath; nullopt when there is none to read.
std::optional<std::string> FindLanguageIni() {
  const std::optional<uint64_t> free = Platform::FreeSpaceOfCurrentDrive();
  if (free && *free == 0) {
    ConfigPath = WindowsPath;
    return Platform::FindFileNoCase(WindowsPath, "Language.Ini");
  }
  if (auto p = Platform::FindFileNoCase(BootupPath, "Language.Ini")) {
    ConfigPath = BootupPath;
    return p;
  }
  if (auto p = Platform::FindFileNoCase(BootupParentPath, "Language.Ini")) {
    ConfigPath = BootupParentPath;
    return p;
  }
  ConfigPath = BootupPath;
  return std::nullopt;
}

// Reads one line ended by CR, LF or CR LF; false at the end of the file or on a read error.
bool ReadTextLine(std::FILE* F, std::string& Line) {
  Line.clear();
  int c = std::getc(F);
  if (c == EOF) return false;
  while (c != EOF && c != '\n' && c != '\r') {
    Line += static_cast<char>(c);
    c = std::getc(F);
  }
  if (c == '\r') {
    c = std::getc(F);
    if (c != '\n' && c != EOF) std::ungetc(c, F);
  }
  return !std::ferror(F);
}

// Reads the "LANGUAGE=" lines; false when the file cannot be opened or a read fails.
bool ReadLanguageLines(const std::string& Path) {
  std::FILE* f = std::fopen(Path.c_str(), "rb");
  if (!f) return false;
  std::string line;
  bool ok = true;
  while (ReadTextLine(f, line)) {
    if (line.size() < 9 || AsciiUpper(line.substr(0, 9)) != "LANGUAGE=") continue;
    const std::string name = TrimControls(AsciiUpper(line.substr(9))) + '\0';
    for (int k = 0; k < LanguageSlotCount; ++k) {
      if (name == AsciiUpper(LanguageNames[k])) {
        XLanguage = k;
        break;
      }
    }
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// The shared lookup of PS, PC and MSGPC: fills Buf and returns the full UTF-8 text.
std::string LoadText(uint16_t ID, char* Buf) {
  Buf[0] = '\0';
  if (HResourceDLL) {
    if (const std::optional<std::u16string> wide = HResourceDLL->Find(ID)) {
      // The library text as the system hands it to an 8-bit program, up to its first NUL.
      std::string ansi = Platform::Utf16ToAnsi(*wide, Platform::AnsiCodePage(), LoadedTextMax);
      ansi.resize(std::strlen(ansi.c_str()));
      if (!ansi.empty()) {
        std::string utf8 = Platform::AnsiToUtf8(ansi);
        // UTF-8 can be longer than the code-page text; never overrun the buffer, never split a character.
        const std::string_view fit = Platform::Utf8Prefix(utf8, LanguageBufSize - 1);
        std::memcpy(Buf, fit.data(), fit.size());
        Buf[fit.size()] = '\0';
        return utf8;
      }
    }
  }
  if (const char* own = OwnStringText(ID)) {
    const std::string_view fit = Platform::Utf8Prefix(own, LoadedTextMax);
    std::memcpy(Buf, fit.data(), fit.size());
    Buf[fit.size()] = '\0';
  }
  return Buf;
}

}  // namespace

bool StartupStuff() {
  WindowsPath = Platform::SystemFolder();
  BootupPath = Platform::ProgramFolder();
  BootupParentPath = Platform::ParentFolder(BootupPath);
  if (!Platform::SetCurrentDir(BootupPath))
    throw std::system_error(errno, std::generic_category(), "cannot make the program folder current: " + BootupPath);
  FillLanguageNames();
  XLanguage = 0;
  ReadLanguageIniFile();
  return true;
}

void ReadLanguageIniFile() {
  HResourceDLL.reset();
  XFontName.clear();
  XFontSize = 0;
  const std::optional<std::string> ini = FindLanguageIni();
  if (!ini) return;
  if (const auto fontIni = Platform::FindFileNoCase(ConfigPath, "fontname.ini")) {
    const Platform::TIniFile fonts(*fontIni);
    XFontName = fonts.ReadString("FONTNAME", "FontName", "");
    XFontSize = fonts.ReadInteger("FONTNAME", "FontSize", 0);
  }
  if (!ReadLanguageLines(*ini)) return;
  if (XLanguage == 0) return;
  const std::string dllName = std::string("MRD2^") + static_cast<char>(64 + XLanguage) + ".DLL";
  if (const auto dll = Platform::FindFileNoCase(ConfigPath, dllName)) HResourceDLL = Platform::TPeStringTable::LoadFromFile(*dll);
}

std::string PS(uint16_t ID) { return LoadText(ID, PChr); }

const char* PC(uint16_t ID) {
  LoadText(ID, PChr);
  return PChr;
}

const char* MSGPC(uint16_t ID) {
  LoadText(ID, PChr2);
  return PChr2;
}

TVersionRec GetAppVersionInfoRec() {
  // Only the low byte of each number fits the record.
  const Platform::TFileVersion v = Platform::ProgramFileVersion();
  return {static_cast<uint8_t>(v.Major & 0xFF), static_cast<uint8_t>(v.Minor & 0xFF),
          static_cast<uint8_t>(v.Release & 0xFF), static_cast<uint8_t>(v.Build & 0xFF)};
}

std::string GetAppVersionString() {
  if (AppVersionString.empty()) {
    const TVersionRec v = GetAppVersionInfoRec();
    AppVersionString = std::to_string(v.RecVersion) + "." + std::to_string(v.RecMinorVersion) + "." +
                       std::to_string(v.RecRelease) + "." + std::to_string(v.RecBuild);
  }
  return AppVersionString;
}

void ClearLanguageState() {
  XLanguage = 0;
  for (std::string& name : LanguageNames) name.clear();
  HResourceDLL.reset();
  XFontName.clear();
  XFontSize = 0;
  WindowsPath.clear();
  BootupPath.clear();
  BootupParentPath.clear();
  ConfigPath.clear();
  PChr[0] = '\0';
  PChr2[0] = '\0';
  AppVersionString.clear();
}
