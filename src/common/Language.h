#pragma once
// Numbered message strings, the interface-language settings and the program's version text.
// Every caption, hint and message of the user's windows is fetched through PS, PC or MSGPC.
// Only the user-interface thread uses this module.
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {
class TPeStringTable;
}

// The four version bytes of the program.
struct TVersionRec {
  uint8_t RecVersion;
  uint8_t RecMinorVersion;
  uint8_t RecRelease;
  uint8_t RecBuild;
};

inline constexpr int LanguageSlotCount = 27;
// The slot of the Japanese interface, the one language with a window-font rule.
inline constexpr int32_t JapaneseLanguageSlot = 10;
// Capacity of PChr and PChr2, terminator included.
inline constexpr std::size_t LanguageBufSize = 1024;

// Selected language slot 0..26; 0 is English without a language library.
extern int32_t XLanguage;
// Names matched against "LANGUAGE=" lines; each carries one trailing NUL that takes part in
// every comparison. Slot k stands for the letter with code 64 + k.
extern std::string LanguageNames[LanguageSlotCount];
// The loaded language library, null when none is loaded. Read as data, never executed.
extern std::unique_ptr<Platform::TPeStringTable> HResourceDLL;
// Window font of the Japanese interface from "fontname.ini" (name in the ANSI code page).
extern std::string XFontName;
extern int32_t XFontSize;
// Folders, each ending in '/'.
extern std::string WindowsPath;
extern std::string BootupPath;
extern std::string BootupParentPath;
// The folder in which "Language.Ini" was found (or last looked for).
extern std::string ConfigPath;
// Result buffers: PChr of PS and PC, PChr2 of MSGPC. NUL-terminated UTF-8.
extern char PChr[LanguageBufSize];
extern char PChr2[LanguageBufSize];
// Cache of GetAppVersionString.
extern std::string AppVersionString;

// Sets up the folders, makes the program's folder current, fills the language slots and reads
// the language files. Throws std::system_error when the current directory cannot be set.
bool StartupStuff();
// Finds and reads "Language.Ini" and "fontname.ini" and loads the language library.
void ReadLanguageIniFile();

// The text of string ID (UTF-8); empty when no table holds it.
std::string PS(uint16_t ID);
// The text of string ID in PChr; valid until the next PS or PC call.
const char* PC(uint16_t ID);
// The text of string ID in PChr2; valid until the next MSGPC call.
const char* MSGPC(uint16_t ID);

TVersionRec GetAppVersionInfoRec();
// "a.b.c.d", built once.
std::string GetAppVersionString();

// Puts the module back into its state at program start (for tests).
void ClearLanguageState();
