#pragma once
// The program's own numbered strings: the English texts of every caption, hint and message.
#include <cstdint>

// The text of string ID (UTF-8), or nullptr when the program has no such string.
const char* OwnStringText(uint16_t ID);
