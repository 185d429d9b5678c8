#pragma once
// Tempo values as the user reads them: up to three decimals, no trailing zeros.
#include <string>

// X in the format "###.###": rounded to three decimals, trailing zeros and a bare decimal
// point dropped, no leading zero before the point (0.5 reads ".5"), and 0 reads as the empty
// text. Infinite and NaN values read "INF", "-INF" and "NAN".
std::string TempoText(double X);
