#pragma once
// The two-level progress window used while a song is opened: row 1 counts the loading steps, row
// 2 the progress inside one step. Created once at start, it installs itself as the program's
// IProgress2Level. The window is shown by either open and hidden when its last open row closes.
#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "common/ProgressSink.h"

class QFrame;
class QLabel;
class QPushButton;
class QProgressBar;

class TProgress2LevelForm final : public QDialog, public IProgress2Level {
 public:
  explicit TProgress2LevelForm(QWidget* Parent = nullptr);
  ~TProgress2LevelForm() override;

  void OpenProgress1(const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) override;
  void OpenProgress2(const std::string& ProgressStr, int32_t Max, bool CancelIsVisible) override;
  // Both always process pending window messages; DoProcessMessages is not consulted.
  void UpdateProgress1(bool DoProcessMessages, int32_t Amount) override;
  void UpdateProgress2(bool DoProcessMessages, int32_t Amount) override;
  void CloseProgress1() override;
  // With AutoIncProgress1 and row 2 open, row 1 steps by one first.
  void CloseProgress2(bool AutoIncProgress1) override;
  void SetCaption2(const std::string& ProgressStr) override;

  void AbortButtonClick();
  // The window it opens over, which the window system keeps it with (the main window).
  void SetOwner(QWidget* Window) { Owner = Window; }

  QLabel* ProgressFileLabel2;
  QPushButton* AbortButton;
  QProgressBar* ProgressBar2;
  QProgressBar* ProgressBar1;
  QLabel* ProgressFileLabel1;
  QFrame* Bevel1;
  QFrame* Bevel2;
  bool WantToAbort = false;
  bool Progress1IsOpen = false;
  bool Progress2IsOpen = false;
  int32_t ProgressAmt1 = 0;
  int32_t ProgressAmt2 = 0;

 protected:
  void keyPressEvent(QKeyEvent* E) override;
  void closeEvent(QCloseEvent* E) override;

 private:
  void FormCreate();
  void OpenRow(QLabel* Label, QProgressBar* Bar, QFrame* Bevel, int32_t& Amt, bool& IsOpen,
               const std::string& ProgressStr, int32_t Max, bool CancelIsVisible);
  static void StepRow(QProgressBar* Bar, int32_t& Amt, int32_t Amount);
  QPointer<QWidget> Owner;
};
