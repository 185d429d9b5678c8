#pragma once
// Real Windows resource libraries for tests: a STRINGTABLE script compiled with the MinGW
// resource compiler and linked into a DLL, as a translator's language library would be.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Builds DllPath holding Texts (UTF-16 strings under their ids). False when a tool fails; the
// tools' complaints go to stderr.
bool BuildLanguageLibrary(const std::string& DllPath, const std::map<uint16_t, std::u16string>& Texts);

// A library without any resources: a well-formed PE file with nothing to translate.
bool BuildLibraryWithoutResources(const std::string& DllPath);

// A library, built byte by byte, whose string resources repeat their directory entries, as a
// crafted file can: Types entries of the string type all name one directory of Blocks entries,
// all for the block of ids 15056..15071, each naming one directory of Languages entries. Its
// first language holds FirstLanguageText under 15070, the others OtherLanguageText. One more
// string-type entry after those names a block of ids 0..15 holding LaterTypeText under id 0.
// Read entry by entry, the string tables cost Types x Blocks x Languages.
std::vector<uint8_t> RepeatedEntryLibrary(uint32_t Types, uint32_t Blocks, uint32_t Languages);
inline constexpr char16_t FirstLanguageText[] = u"Fortschritt";
inline constexpr char16_t OtherLanguageText[] = u"Progreso";
inline constexpr char16_t LaterTypeText[] = u"Zweiter Typ";
