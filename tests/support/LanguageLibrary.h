#pragma once
// Real Windows resource libraries for tests: a STRINGTABLE script compiled with the MinGW
// resource compiler and linked into a DLL, as a translator's language library would be.
#include <cstdint>
#include <map>
#include <string>

// Builds DllPath holding Texts (UTF-16 strings under their ids). False when a tool fails; the
// tools' complaints go to stderr.
bool BuildLanguageLibrary(const std::string& DllPath, const std::map<uint16_t, std::u16string>& Texts);

// A library without any resources: a well-formed PE file with nothing to translate.
bool BuildLibraryWithoutResources(const std::string& DllPath);
