#pragma once
// The one-level progress window: one text and one bar for a long operation on the user-interface
// thread (the whole-song analysis, the tuning estimate). Created once at start, it installs itself
// as the program's IProgress and only shows, updates and hides afterwards.
#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "common/ProgressSink.h"

class QLabel;
class QPushButton;
class QProgressBar;

// The step counter of the one-level window; OpenProgress resets it.
extern int32_t ProgressAmt;

class TProgressForm final : public QDialog, public IProgress {
 public:
  explicit TProgressForm(QWidget* Parent = nullptr);
  ~TProgressForm() override;

  void OpenProgress(const std::string& ProgrssStr, int32_t Max, bool CancelIsVisible) override;
  void UpdateProgress(bool DoProcessMessages, int32_t Amount) override;
  void CloseProgress() override;

  void AbortButtonClick();
  // The window it opens over, which the window system keeps it with (the main window).
  void SetOwner(QWidget* Window) { Owner = Window; }

  QLabel* ProgressFileLabel;
  QPushButton* AbortButton;
  QProgressBar* ProgressBar1;
  // Set by the Cancel button, cleared by OpenProgress; the running work does not stop for it.
  bool WantToAbort = false;

 protected:
  void keyPressEvent(QKeyEvent* E) override;
  void closeEvent(QCloseEvent* E) override;

 private:
  void FormCreate();
  QPointer<QWidget> Owner;
};
