#include "app/Help.h"

#include "platform/Shell.h"

namespace {

std::string AsciiUpper(std::string S) {
  for (char& C : S)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

}  // namespace

std::string WebAddressToOpen(const std::string& URL) {
  const std::string Upper = AsciiUpper(URL);
  if (Upper.find("HTTP://") == std::string::npos && Upper.rfind("WWW", 0) == 0) return "http://" + URL;
  return URL;
}

bool BrowseTo(const std::string& URL) {
  const std::string Address = WebAddressToOpen(URL);
  Platform::IShell& Shell = Platform::Shell();
  if (Shell.OpenDocument(Address)) return true;
  for (std::string_view Browser : FallbackWebBrowsers)
    if (Shell.StartProgram(std::string(Browser), {Address})) return true;
  return false;
}
