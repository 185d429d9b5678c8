#pragma once
// Opening the manual and web pages for the Help commands.
#include <array>
#include <string>
#include <string_view>

// Tried in turn with the address as their argument when no handler opens a web address.
inline constexpr std::array<std::string_view, 2> FallbackWebBrowsers = {"x-www-browser", "firefox"};

// The address as it is opened: one that begins with "WWW" and does not contain "HTTP://" (both
// in any letter case) gets "http://" in front; every other text is kept as it is.
std::string WebAddressToOpen(const std::string& URL);

// Opens the address with its default handler, else starts each fallback browser with it until
// one starts. True when something took it; the caller tells the user nothing either way.
bool BrowseTo(const std::string& URL);
