// The main window's peripheral commands: the manual, the video tutorial, the about box and the
// developer button that shows the chord-analysis dump window.
#include <QAction>
#include <QPushButton>

#include "app/Help.h"
#include "app/ui/ABOUT.h"
#include "app/ui/AudioToMidiForm.h"
#include "harmony/ui/DebugDisplayUnit.h"
#include "platform/Shell.h"

void TAudioToMidiForm::VidHelpBtnClick() { BrowseTo(VidHelpURLName); }

// The manual has no fallback; a failure is not reported.
void TAudioToMidiForm::HelpBtnClick() { Platform::Shell().OpenDocument(HelpFileFName); }

void TAudioToMidiForm::Help_About_MIClick() { ShowAboutBox(); }

void TAudioToMidiForm::DebugDisplayButClick() {
  // Made by the start routine; without it one lives as long as this window.
  if (!DebugDisplayForm) new TDebugDisplayForm(this);
  DebugDisplayForm->show();
  DebugDisplayForm->raise();
  DebugDisplayForm->activateWindow();
}

void TAudioToMidiForm::InstallHelpAndTuning() {
  connect(VidHelpBtn, &QPushButton::clicked, this, [this] { VidHelpBtnClick(); });
  connect(Help_ShowVideoHelp_MI, &QAction::triggered, this, [this] { VidHelpBtnClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  connect(Help_ShowHelp_MI, &QAction::triggered, this, [this] { HelpBtnClick(); });
  connect(Help_About_MI, &QAction::triggered, this, [this] { Help_About_MIClick(); });
  connect(DebugDisplayBut, &QPushButton::clicked, this, [this] { DebugDisplayButClick(); });
  connect(AudRtClickMenu_EstimateTuning_MI, &QAction::triggered, this,
          [this] { AudRtClickMenu_EstimateTuning_MIClick(); });
}
