#pragma once
// Message boxes that record what the program shows instead of showing it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBoxes.h"

class TRecordingMessageBoxes final : public Platform::IMessageBoxes {
 public:
  TRecordingMessageBoxes() { Platform::SetMessageBoxes(this); }
  ~TRecordingMessageBoxes() override { Platform::SetMessageBoxes(nullptr); }

  void ShowOk(const std::string& Text, const std::string& Caption) override {
    Shown.emplace_back(Text, Caption);
    if (OnShow) OnShow();
  }
  bool AskYesNo(const std::string& Text, const std::string& Caption) override {
    Asked.emplace_back(Text, Caption);
    return Answer;
  }
  void Beep() override { ++Beeps; }

  std::vector<std::pair<std::string, std::string>> Shown;  // text, caption
  std::vector<std::pair<std::string, std::string>> Asked;
  bool Answer = false;
  int Beeps = 0;
  std::function<void()> OnShow;  // runs while a box would be open
};
