#pragma once
// The small modal box in which the value of a TTextSlider is typed.
#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

class TTextSliderEditDlg final : public QDialog {
 public:
  explicit TTextSliderEditDlg(QWidget* AOwner);

  // Checks the typed text; on a bad character or a number outside TheMinVal..TheMaxVal it beeps,
  // says so in a message box and selects the text again. A good number goes to TheVal.
  bool ValidateEdit1Text();

  void OKBitBtnClick();
  void CancelBitBtnClick();

  QLineEdit* Edit1;
  QPushButton* OKBitBtn;
  QPushButton* CancelBitBtn;
  QPushButton* HelpBitBtn;
  int32_t TheMinVal = 0;
  int32_t TheMaxVal = 0;
  int32_t TheVal = 0;
  // 0 none, 1 OK pressed, 2 Cancel pressed.
  int32_t FakeModalResult = 0;
  int32_t HelpContext = 0;

 protected:
  void showEvent(QShowEvent* E) override;
  void closeEvent(QCloseEvent* E) override;
  void keyPressEvent(QKeyEvent* E) override;
};

// The dialog while one is open, else null.
extern TTextSliderEditDlg* TextSliderEditDlg;

// Shows the box centred on AOwner and returns the accepted value, or Val when the user cancelled
// or closed it. The box is kept 4 pixels inside the screen.
int32_t RunTheSliderEditDlg(QWidget* AOwner, int32_t AHelpContext, int32_t Val, int32_t Min, int32_t Max,
                            const std::string& CaptionStr);
