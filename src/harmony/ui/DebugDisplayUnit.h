#pragma once
// The developer's chord-analysis dump window: type a bar number as shown, press Analyze, and the
// memo lists what the bar chord recognition worked out for that bar. Its texts are fixed English
// texts. Made once by the start routine and shown, not modal, by the main window's developer
// button.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TDebugDisplayForm : public QWidget {
 public:
  // Becomes DebugDisplayForm when none exists yet.
  explicit TDebugDisplayForm(QWidget* Parent = nullptr);
  ~TDebugDisplayForm() override;

  // The input row at the bottom, the memo filling the rest.
  void FormResize();
  // The dump of the bar typed in Edit1.
  void Button1Click();

  QPlainTextEdit* DebugMemo = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
};

extern TDebugDisplayForm* DebugDisplayForm;
