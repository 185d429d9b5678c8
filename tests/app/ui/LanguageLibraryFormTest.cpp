// The main window and the time-signature dialog with a translator's language library loaded:
// their captions, hints and menu texts come from the library, converted from its code page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <fstream>
#include <memory>

#include "app/FakeAudioBackend.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/Language.h"
#include "support/LanguageLibrary.h"

namespace {

class LanguageLibraryForms : public testing::Test {
 protected:
  void SetUp() override { ClearFormTestGlobals(); }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearFormTestGlobals();
    ClearLanguageState();
  }

  // The program folder holds the library and the settings file that chooses it.
  TTempProgramFolder Dir;
  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
};

TEST_F(LanguageLibraryForms, TheMainWindowAndTheTimeSignatureDialogShowTheLibrarysTexts) {
  ASSERT_TRUE(BuildLanguageLibrary(Dir.File("MRD2^G.DLL"), {
                                                             {15317, u"Quorvel auf Deutsch"},
                                                             {15325, u"Abspielen"},
                                                             {15424, u"Wiedergabe an/aus"},
                                                             {4505, u"Hilfe"},
                                                             {15503, u"Akkord \u00E4ndern"},
                                                             {15461, u"Taktart w\u00E4hlen"},
                                                             {15463, u"bis"},
                                                             {4026, u"Abbrechen"},
                                                         }));
  std::ofstream(Dir.File("Language.Ini")) << "LANGUAGE=German\n";

  const auto Form = std::make_unique<TAudioToMidiForm>();
  EXPECT_EQ(Form->windowTitle().toStdString(), "Quorvel auf Deutsch");
  EXPECT_EQ(Form->PlayButton->text().toStdString(), "Abspielen");
  EXPECT_EQ(Form->PlayButton->toolTip().toStdString(), "Wiedergabe an/aus");
  EXPECT_EQ(Form->HelpBtn->text().toStdString(), "Hilfe");
  EXPECT_EQ(Form->Help_MI->title().toStdString(), "&Hilfe");
  EXPECT_EQ(Form->CSRtClickMenu_EditChord_MI->text().toStdString(), "Akkord \u00E4ndern");
  // Texts the library does not hold are the program's own.
  EXPECT_EQ(Form->StopButton->text().toStdString(), "Stop");

  const auto Dlg = std::make_unique<TSetTimeSigDlg>();
  EXPECT_EQ(Dlg->windowTitle().toStdString(), "Taktart w\u00E4hlen");
  EXPECT_EQ(Dlg->Label1->text().toStdString(), "bis");
  EXPECT_EQ(Dlg->CancelBtn->text().toStdString(), "Abbrechen");
  EXPECT_EQ(Dlg->FineTuneLabel->text().toStdString(), "Set Bars:");
}

}  // namespace
