#pragma once
// Message boxes that record what the program shows instead of showing it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/Language.h"
#include "platform/MessageBoxes.h"

// The captions of the questions asked, in order.
inline std::vector<std::string> CaptionsOf(const std::vector<std::pair<std::string, std::string>>& Asked) {
  std::vector<std::string> C;
  for (const auto& Q : Asked) C.push_back(Q.second);
  return C;
}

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
    if (OnAsk) OnAsk();
    return Answer;
  }
  void Beep() override { ++Beeps; }
  std::vector<std::string> AskedCaptions() const { return CaptionsOf(Asked); }

  std::vector<std::pair<std::string, std::string>> Shown;  // text, caption
  std::vector<std::pair<std::string, std::string>> Asked;
  bool Answer = false;
  int Beeps = 0;
  std::function<void()> OnShow;  // runs while a box would be open
  std::function<void()> OnAsk;   // runs while a question would be open
};

// Answers each question by its caption from a script (No once the script is used up) and
// records every box.
class TScriptedBoxes final : public Platform::IMessageBoxes {
 public:
  TScriptedBoxes() { Platform::SetMessageBoxes(this); }
  ~TScriptedBoxes() override { Platform::SetMessageBoxes(nullptr); }
  void ShowOk(const std::string& Text, const std::string& Caption) override { Shown.emplace_back(Text, Caption); }
  bool AskYesNo(const std::string& Text, const std::string& Caption) override {
    Asked.emplace_back(Text, Caption);
    auto& Script = Answers[Caption];
    if (Script.empty()) return false;
    const bool A = Script.front();
    Script.pop_front();
    return A;
  }
  void Beep() override {}
  void Answer(uint16_t CaptionId, bool Yes) { Answers[PS(CaptionId)].push_back(Yes); }
  // Drops the script and what was shown so far.
  void Forget() {
    Answers.clear();
    Shown.clear();
    Asked.clear();
  }
  std::vector<std::string> AskedCaptions() const { return CaptionsOf(Asked); }

  std::vector<std::pair<std::string, std::string>> Shown, Asked;  // text, caption

 private:
  std::map<std::string, std::deque<bool>> Answers;
};

// The captions of the closing questions, as the scripts above answer them by caption.
inline std::string OKOrCancel() { return PS(15370); }
inline std::string AreYouSure() { return PS(15398); }
