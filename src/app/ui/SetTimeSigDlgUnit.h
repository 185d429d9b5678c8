#pragma once
// The time-signature dialog: a small modal box, opened where the user right-clicked the audio
// panel, in which the user picks a time signature and the first and last bar it applies to.
// One instance is made at program start and reused for every call.
#include <QDialog>
#include <QPoint>
#include <cstdint>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TTextSlider;

class TSetTimeSigDlg : public QDialog {
 public:
  // Becomes SetTimeSigDlg when none exists yet.
  explicit TSetTimeSigDlg(QWidget* Parent = nullptr);
  ~TSetTimeSigDlg() override;

  void FormCreate();
  // The lists keep the chosen meter within 2..6 over 4 and 2..12 over 8.
  void TimeSigNumComboChange();
  void TimeSigDenomComboChange();

  QLabel *BeginBarTSDummy = nullptr, *EndBarTSDummy = nullptr;  // the sliders' placeholders
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
  QLabel* TimeSigLabel = nullptr;
  QComboBox* TimeSigNumCombo = nullptr;    // "2".."12": item index = numerator - 2
  QLabel* TimeSigSlashLabel = nullptr;
  QComboBox* TimeSigDenomCombo = nullptr;  // "4", "8": item index = denominator / 4 - 1
  QLabel* FineTuneLabel = nullptr;
  QLabel* Label1 = nullptr;
  QFrame* Bevel1 = nullptr;
  TTextSlider *BeginBarTS = nullptr, *EndBarTS = nullptr;  // first and last bar, as shown (number + 1)

 private:
  void BuildControls();
};

extern TSetTimeSigDlg* SetTimeSigDlg;

// Opens the dialog, its frame centred on the screen point MouseClickPt and kept 4 pixels inside
// the screen, with the proposed meter and bars (shown numbers); the bar sliders offer
// MinBar .. MinBar + 2000. On OK the chosen values are written back and the result is True;
// Cancel or closing leaves them unchanged and gives False. The dialog does not keep the first
// bar at or before the last.
bool RunSetTimeSigDlg(QPoint MouseClickPt, int32_t& TSNum, int32_t& TSDen, int32_t& StartBar, int32_t& EndBar,
                      int32_t MinBar);
