#pragma once
// The about box: the product, the version of the running program, the credit and copyright
// lines, and a note on the audio-file library's licence. Made once at program start.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
 public:
  // Becomes AboutBox when none exists yet.
  explicit TAboutBox(QWidget* Parent = nullptr);
  ~TAboutBox() override;

  void FormCreate();

  QLabel* Label1 = nullptr;  // the note on the audio-file library
  QFrame* Panel1 = nullptr;
  QLabel* ProgramIcon = nullptr;
  QLabel *ProductName = nullptr, *Version = nullptr, *Copyright = nullptr, *Comments = nullptr;
  QPushButton* OKButton = nullptr;

 private:
  void BuildControls();
};

extern TAboutBox* AboutBox;

// Shows the about box modally (one is made for the call should none exist).
void ShowAboutBox();
