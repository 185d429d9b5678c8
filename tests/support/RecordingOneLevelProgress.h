#pragma once
// A one-level progress sink that records every call, installed as ProgressForm() for its life.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ProgressSink.h"

class TRecordingOneLevelProgress final : public IProgress {
 public:
  struct TCall {
    enum TKind { Open, Update, Close } Kind;
    std::string Text;       // of an open
    int32_t Value = 0;      // Max of an open, Amount of an update
    bool Flag = false;      // CancelIsVisible of an open, DoProcessMessages of an update
    bool operator==(const TCall&) const = default;
  };
  std::vector<TCall> Calls;
  // Runs at every call, after it is recorded (to look at the program's state meanwhile).
  std::function<void(const TCall&)> OnCall;

  TRecordingOneLevelProgress() { SetProgressForm(this); }
  ~TRecordingOneLevelProgress() override { SetProgressForm(nullptr); }
  TRecordingOneLevelProgress(const TRecordingOneLevelProgress&) = delete;
  TRecordingOneLevelProgress& operator=(const TRecordingOneLevelProgress&) = delete;

  void OpenProgress(const std::string& S, int32_t Max, bool Cancel) override { Add({TCall::Open, S, Max, Cancel}); }
  void UpdateProgress(bool Msgs, int32_t Amount) override { Add({TCall::Update, {}, Amount, Msgs}); }
  void CloseProgress() override { Add({TCall::Close, {}, 0, false}); }

  // The amounts of the updates, in order.
  std::vector<int32_t> Updates() const {
    std::vector<int32_t> Out;
    for (const TCall& C : Calls)
      if (C.Kind == TCall::Update) Out.push_back(C.Value);
    return Out;
  }

 private:
  void Add(const TCall& C) {
    Calls.push_back(C);
    if (OnCall) OnCall(C);
  }
};
