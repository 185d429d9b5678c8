#include "app/TempoText.h"

#include <cmath>
#include <cstdio>

std::string TempoText(double X) {
  if (std::isnan(X)) return "NAN";
  if (std::isinf(X)) return X > 0 ? "INF" : "-INF";
  char Buf[400];
  std::snprintf(Buf, sizeof Buf, "%.3f", X);
  std::string S(Buf);
  // Optional digits: the fraction loses its trailing zeros, then the point when nothing is left.
  while (!S.empty() && S.back() == '0') S.pop_back();
  if (!S.empty() && S.back() == '.') S.pop_back();
  const bool Negative = !S.empty() && S.front() == '-';
  std::string Digits = Negative ? S.substr(1) : S;
  // An integer part of zero has no digits.
  if (Digits.size() >= 1 && Digits[0] == '0') Digits.erase(0, 1);
  if (Digits.empty()) return "";
  return Negative ? "-" + Digits : Digits;
}
