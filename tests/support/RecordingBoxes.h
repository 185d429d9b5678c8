#pragma once
// Message boxes that keep the texts of the OK boxes shown and answer every question No; the
// test installs them with Platform::SetMessageBoxes.
#include <string>
#include <vector>

#include "platform/MessageBoxes.h"

class TRecordingBoxes final : public Platform::IMessageBoxes {
 public:
  std::vector<std::string> Texts;
  void ShowOk(const std::string& Text, const std::string&) override { Texts.push_back(Text); }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void Beep() override {}
};
