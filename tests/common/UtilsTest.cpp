#include "common/Utils.h"

#include <gtest/gtest.h>

namespace {

TEST(AfterBefore, SplitAtTheFirstSeparator) {
  struct Case {
    const char* Text;
    const char* WantAfter;
    const char* WantBefore;
  };
  const Case cases[] = {
      {"C7/E", "E", "C7"},          // separator in the middle
      {"Cmaj7", "Cmaj7", "Cmaj7"},  // no separator: the whole text both ways
      {"Am/", "", "Am"},            // separator last
      {"/G", "G", ""},              // separator first
      {"A/B/C", "B/C", "A"},        // only the first one counts
      {"/", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(After('/', c.Text), c.WantAfter) << c.Text;
    EXPECT_EQ(Before('/', c.Text), c.WantBefore) << c.Text;
  }
}

TEST(StringsEqual, IgnoresLetterCaseOnly) {
  struct Case {
    const char* A;
    const char* B;
    bool Want;
  };
  const Case cases[] = {
      {"maj7", "MAJ7", true},
      {"Sus4", "sUS4", true},
      {"", "", true},
      {"dim", "dim ", false},  // a trailing blank counts
      {"dim", "di", false},
      {"", "x", false},
      {"m7b5", "m7#5", false},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},  // été / ÉTÉ
      {"\xC5\x93uvre", "\xC5\x92UVRE", true},            // œuvre / ŒUVRE
      {"\xC3\xB7", "\xC3\x97", false},                   // ÷ and × are not a letter pair
      {"@", "`", false},                                 // neighbours of the letters stay apart
      {"[", "{", false},
      {"\xFF", "\xDF", false},  // stray bytes compare exactly
      {"\xC3", "\xC3", true},
  };
  for (const Case& c : cases) EXPECT_EQ(StringsEqual(c.A, c.B), c.Want) << c.A << " vs " << c.B;
}

}  // namespace
