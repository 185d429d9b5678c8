#pragma once
// Text helpers for splitting typed text at a separator and comparing names regardless of case.
#include <string>

// The part of SS behind the first CC; all of SS when CC does not occur.
std::string After(char CC, const std::string& SS);
// The part of SS in front of the first CC; all of SS when CC does not occur.
std::string Before(char CC, const std::string& SS);
// True when A and B are equal once both are upper-cased. Texts are UTF-8; the letters of the
// Western code page (ASCII and the accented Latin letters) compare without regard to case.
bool StringsEqual(const std::string& A, const std::string& B);
