#include "app/Help.h"

#include <gtest/gtest.h>

#include "app/RecordingShell.h"

namespace {

TEST(WebAddress, OnlyAnAddressBeginningWithWwwAndLackingTheSchemeGetsIt) {
  const struct {
    const char* In;
    const char* Want;
  } Cases[] = {
      {"www.norvane.com/quorvel", "http://www.norvane.com/quorvel"},
      {"WWW.norvane.com", "http://WWW.norvane.com"},
      {"wWw.x", "http://wWw.x"},
      {"http://www.norvane.com", "http://www.norvane.com"},
      {"HTTP://www.norvane.com", "HTTP://www.norvane.com"},
      {"www.x/?back=Http://y", "www.x/?back=Http://y"},  // "HTTP://" anywhere counts
      {"https://www.norvane.com", "https://www.norvane.com"},
      {"norvane.com/www", "norvane.com/www"},
      {"/opt/quorvel/Quorvel_Manual.pdf", "/opt/quorvel/Quorvel_Manual.pdf"},
      {"ww.x", "ww.x"},
      {"", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(WebAddressToOpen(C.In), C.Want) << C.In;
}

TEST(BrowseTo, TriesTheDefaultHandlerThenEachNamedBrowserInTurn) {
  TRecordingShell Shell;
  using TCall = TRecordingShell::TCall;
  const std::string Url = "http://www.norvane.com/v";

  EXPECT_TRUE(BrowseTo("www.norvane.com/v"));
  EXPECT_EQ(Shell.Calls, (std::vector<TCall>{{"", {Url}}}));

  Shell.Calls.clear();
  Shell.DocumentsOpen = false;
  Shell.StartablePrograms = {"firefox"};
  EXPECT_TRUE(BrowseTo(Url));
  EXPECT_EQ(Shell.Calls, (std::vector<TCall>{{"", {Url}}, {"x-www-browser", {Url}}, {"firefox", {Url}}}));

  Shell.Calls.clear();
  Shell.StartablePrograms = {"x-www-browser", "firefox"};
  EXPECT_TRUE(BrowseTo(Url));
  EXPECT_EQ(Shell.Calls, (std::vector<TCall>{{"", {Url}}, {"x-www-browser", {Url}}}));

  Shell.Calls.clear();
  Shell.StartablePrograms.clear();
  EXPECT_FALSE(BrowseTo(Url));
  EXPECT_EQ(Shell.Calls.size(), 3u);

  // An address with blanks or quotes reaches the browser as one argument, exactly.
  Shell.Calls.clear();
  const std::string Odd = "http://x/a b\"; rm -rf ~";
  BrowseTo(Odd);
  EXPECT_EQ(Shell.Calls.back(), (TCall{"firefox", {Odd}}));
}

}  // namespace
