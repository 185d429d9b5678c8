#pragma once
// A main window on the desktop the tests run on, with the program's real message boxes belonging
// where the program's own do, and the two progress windows, for tests of how the window system
// shows the windows that open over it.
#include <gtest/gtest.h>

#include <QPointer>

#include "app/FakeAudioBackend.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EventLoop.h"
#include "app/ui/FormSongSetup.h"
#include "common/ui/MessageBoxOwner.h"
#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"
#include "harmony/ChordTemplates.h"
#include "platform/Folders.h"
#include "platform/ui/QtMessageBoxes.h"
#include "support/TempDir.h"
#include "support/ui/WindowFrame.h"

class TDesktopFormTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearFormTestGlobals();
    Platform::SetProgramFolder(Dir.Path().string());
    Platform::SetMessageBoxes(&Boxes);
  }
  void TearDown() override {
    CloseAndFreeForm(Form);
    Platform::SetMessageBoxes(nullptr);
    Platform::SetProgramFolder("");
    ClearFormTestGlobals();
  }

  // Makes the main window and shows it, framed by the window system and past its start-up pass.
  void ShowMainWindow() {
    AudioToMidiForm = new TAudioToMidiForm;
    Form = AudioToMidiForm;
    Form->show();
    ASSERT_TRUE(WaitUntilFramed(*Form)) << "the window system never framed the window";
    ASSERT_TRUE(RunEventLoopUntil([&] { return FirstFormShowWasDone && !NeedToOpenFileAtStartup; }));
  }

 public:
  TTempDir Dir;
  TFakeAudioBackend Fake;
  TAudioBackendInstall FakeInstalled{Fake};
  Platform::TQtMessageBoxes Boxes{[this] { return MessageBoxOwner(Form.data()); }};
  TProgressForm ProgressWindow;
  TProgress2LevelForm Progress2LevelWindow;
  QPointer<TAudioToMidiForm> Form;
};
