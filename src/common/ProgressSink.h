#pragma once
// What long operations report their progress to. The main program installs the real progress
// windows; without them (tests, tools) a silent sink is in place, so callers never check.
#include <cstdint>
#include <string>

class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void OpenProgress(const std::string& ProgrssStr, int32_t Max, bool CancelIsVisible) = 0;
  virtual void UpdateProgress(bool DoProcessMessages, int32_t Amount) = 0;
  virtual void CloseProgress() = 0;
};

class IProgress2Level {
 public:
  virtual ~IProgress2Level() = default;
  virtual void OpenProgress1(const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) = 0;
  virtual void OpenProgress2(const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) = 0;
  virtual void UpdateProgress1(bool DoProcessMessages, int32_t Amount) = 0;
  virtual void UpdateProgress2(bool DoProcessMessages, int32_t Amount) = 0;
  virtual void CloseProgress1() = 0;
  virtual void CloseProgress2(bool AutoIncProgress1) = 0;
  virtual void SetCaption2(const std::string& ProgressStr) = 0;
};

// The installed sinks; never null. Passing nullptr puts the silent sink back.
IProgress& ProgressForm();
IProgress2Level& Progress2LevelForm();
void SetProgressForm(IProgress* Sink);
void SetProgress2LevelForm(IProgress2Level* Sink);
