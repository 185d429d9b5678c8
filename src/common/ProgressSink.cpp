#include "common/ProgressSink.h"

namespace {

class TSilentProgress final : public IProgress {
 public:
  void OpenProgress(const std::string&, int32_t, bool) override {}
  void UpdateProgress(bool, int32_t) override {}
  void CloseProgress() override {}
};

class TSilentProgress2Level final : public IProgress2Level {
 public:
  void OpenProgress1(const std::string&, int32_t, bool) override {}
  void OpenProgress2(const std::string&, int32_t, bool) override {}
  void UpdateProgress1(bool, int32_t) override {}
  void UpdateProgress2(bool, int32_t) override {}
  void CloseProgress1() override {}
  void CloseProgress2(bool) override {}
  void SetCaption2(const std::string&) override {}
};

TSilentProgress SilentProgress;
TSilentProgress2Level SilentProgress2Level;
IProgress* CurProgress = &SilentProgress;
IProgress2Level* CurProgress2Level = &SilentProgress2Level;

}  // namespace

IProgress& ProgressForm() { return *CurProgress; }
IProgress2Level& Progress2LevelForm() { return *CurProgress2Level; }
void SetProgressForm(IProgress* Sink) { CurProgress = Sink ? Sink : &SilentProgress; }
void SetProgress2LevelForm(IProgress2Level* Sink) { CurProgress2Level = Sink ? Sink : &SilentProgress2Level; }
