#pragma once
// A shell that records what the program asks it to open or start, answering as scripted.
#include <set>
#include <string>
#include <vector>

#include "platform/Shell.h"

class TRecordingShell final : public Platform::IShell {
 public:
  TRecordingShell() { Platform::SetShell(this); }
  ~TRecordingShell() override { Platform::SetShell(nullptr); }
  TRecordingShell(const TRecordingShell&) = delete;
  TRecordingShell& operator=(const TRecordingShell&) = delete;

  struct TCall {
    std::string Program;  // empty for a document opened with its default handler
    std::vector<std::string> Args;
    bool operator==(const TCall&) const = default;
  };
  std::vector<TCall> Calls;
  bool DocumentsOpen = true;             // whether the default handlers take what they are given
  std::set<std::string> StartablePrograms;

  bool OpenDocument(const std::string& FileOrAddress) override {
    Calls.push_back({{}, {FileOrAddress}});
    return DocumentsOpen;
  }
  bool StartProgram(const std::string& Program, const std::vector<std::string>& Args) override {
    Calls.push_back({Program, Args});
    return StartablePrograms.count(Program) > 0;
  }
};
