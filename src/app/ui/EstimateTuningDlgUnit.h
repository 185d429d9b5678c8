#pragma once
// The dialog that presents a tuning estimate: how many cents sharp or flat the examined bar was
// found, the confidence on a five-step scale, and fixed advice on getting a better estimate. It
// computes nothing. One instance is made at program start and reused for every estimate.
#include <QDialog>
#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TEstimateTuningDlgForm : public QDialog {
 public:
  // Becomes EstimateTuningDlgForm when none exists yet.
  explicit TEstimateTuningDlgForm(QWidget* Parent = nullptr);
  ~TEstimateTuningDlgForm() override;

  void FormCreate();

  QPushButton* AcceptTuningBtn = nullptr;  // default button: OK
  QPushButton* CancelBtn = nullptr;        // also Esc
  QGroupBox* ConfidenceGroupBox = nullptr;
  QProgressBar* ConfidenceBar = nullptr;   // 0..4, one step per grade
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
  QPlainTextEdit* ConfidenceMemo = nullptr;

 private:
  void BuildControls();
};

extern TEstimateTuningDlgForm* EstimateTuningDlgForm;

// The memo's text: the result line and the five advice paragraphs, each followed by two CR LF
// line breaks. BarNum is the bar as the user sees it; Cents of 0 or more read as sharp.
std::string EstimateTuningMemoText(int32_t BarNum, int32_t Cents);

// Shows the estimate modally, centred on the main window; True when the user accepted it with
// AcceptTuningBtn, False for Cancel, Esc or the close box. Confidence is the grade 0..4.
bool RunEstimateTuningDlg(int32_t BarNum, int32_t Cents, int32_t Confidence);
