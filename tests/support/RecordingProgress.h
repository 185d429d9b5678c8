#pragma once
// A two-level progress sink that records every call, for checking the texts and step counts
// that long operations report. Install it with TProgress2LevelInstall for the test's life.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ProgressSink.h"

struct TProgressCall {
  enum TKind { Open1, Open2, Update1, Update2, Close1, Close2, Caption2 } Kind;
  std::string Text;   // open and caption calls
  int32_t Value = 0;  // Max of an open, Amount of an update, AutoIncProgress1 of Close2
  bool operator==(const TProgressCall&) const = default;
};

class TRecordingProgress2Level final : public IProgress2Level {
 public:
  std::vector<TProgressCall> Calls;
  // Runs at every call, after it is recorded (to look at, or act on, the program's state meanwhile).
  std::function<void(const TProgressCall&)> OnCall;

  void OpenProgress1(const std::string& S, int32_t Max, bool) override { Add({TProgressCall::Open1, S, Max}); }
  void OpenProgress2(const std::string& S, int32_t Max, bool) override { Add({TProgressCall::Open2, S, Max}); }
  void UpdateProgress1(bool, int32_t Amount) override { Add({TProgressCall::Update1, {}, Amount}); }
  void UpdateProgress2(bool, int32_t Amount) override { Add({TProgressCall::Update2, {}, Amount}); }
  void CloseProgress1() override { Add({TProgressCall::Close1, {}, 0}); }
  void CloseProgress2(bool AutoInc) override { Add({TProgressCall::Close2, {}, AutoInc ? 1 : 0}); }
  void SetCaption2(const std::string& S) override { Add({TProgressCall::Caption2, S, 0}); }

  // The calls of one kind, in order.
  std::vector<TProgressCall> OfKind(TProgressCall::TKind Kind) const {
    std::vector<TProgressCall> Out;
    for (const TProgressCall& C : Calls)
      if (C.Kind == Kind) Out.push_back(C);
    return Out;
  }

 private:
  void Add(const TProgressCall& C) {
    Calls.push_back(C);
    if (OnCall) OnCall(C);
  }
};

class TProgress2LevelInstall {
 public:
  explicit TProgress2LevelInstall(IProgress2Level& Sink) { SetProgress2LevelForm(&Sink); }
  ~TProgress2LevelInstall() { SetProgress2LevelForm(nullptr); }
  TProgress2LevelInstall(const TProgress2LevelInstall&) = delete;
  TProgress2LevelInstall& operator=(const TProgress2LevelInstall&) = delete;
};
