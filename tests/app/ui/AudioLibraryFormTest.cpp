// The audio library's failures as the main window meets them, with a scripted library that can
// refuse each call: every refusal is shown once with the library's own text, the window goes on
// (without sound when the library does not start), and it can always be closed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "common/Language.h"
#include "harmony/ChordTemplates.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Rate = 44100;

class AudioLibrary : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override { ClearFormTestGlobals(); }
  void TearDown() override {
    Close();
    Destroy();
  }

  // The window as the program makes and shows it.
  void Create() {
    Form = new TAudioToMidiForm;
    Form->show();
    QCoreApplication::processEvents();
    // The tests drive the follow step themselves.
    Form->IdleTimer->stop();
  }
  // A two-second song through the window's own opening (File > Open).
  bool OpenSong() {
    TAudioFixture Audio(Rate, 1, 2 * Rate);
    Audio.AddSine(0, 2 * Rate, 220.0, 0.3f);
    const std::string Path = Dir.File("song.wav");
    if (!WriteAudioFile(Path, Audio)) return false;
    InputName = Path;
    return Form->OpenWavInFile();
  }
  // The window gone and everything it left behind cleared, ready for the next Create.
  void Destroy() {
    delete Form.data();
    QCoreApplication::processEvents();
    ClearFormTestGlobals();
  }
  // Closing without the send-back question.
  void Close() {
    if (!Form || !Form->isVisible()) return;
    Form->QVLExchangeWasSaved = true;
    Form->close();
  }
  void Play() {
    QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
    ASSERT_EQ(PlayState.load(), 2);
    ASSERT_EQ(Fake.RunBufferAt(0.5), paContinue);
    Fake.Clock = 0.8;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> Texts;
    for (const auto& [Text, Caption] : Boxes.Shown) Texts.push_back(Text);
    return Texts;
  }
  QString Caption(uint16_t Id) const { return QString::fromStdString(PS(Id)); }

  TTempProgramFolder Dir;
  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
  TRecordingMessageBoxes Boxes;
  QPointer<TAudioToMidiForm> Form;
};

TEST_F(AudioLibrary, ALibraryThatDoesNotStartIsShownOnceAndTheWindowGoesOnWithoutSound) {
  Fake.InitializeErr = paUnanticipatedHostError;
  Create();
  EXPECT_EQ(Shown(), std::vector<std::string>{TFakeAudioBackend::ErrorTextOf(paUnanticipatedHostError)});
  EXPECT_EQ(Fake.InitializeCount, 1);
  EXPECT_FALSE(PA_Is_Initted);

  // A song opens and can be edited; no stream is ever opened and Play does nothing.
  ASSERT_TRUE(OpenSong());
  EXPECT_TRUE(Form->SongIsReady());
  EXPECT_EQ(Fake.OpenCount, 0);
  EXPECT_EQ(FPaStreamP, nullptr);
  EXPECT_FALSE(Form->PlayButton->isEnabled());
  Form->PlayButtonClick(Form->LocMarkerSpdBut);  // the play keys still reach it
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Fake.StartCount, 0);

  // Closing ends nothing that was not started, and says nothing more.
  Close();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Fake.CloseCount, 0);
  EXPECT_EQ(Fake.TerminateCount, 0);
  EXPECT_EQ(Boxes.Shown.size(), 1u);
}

TEST_F(AudioLibrary, AStreamThatFailsToCloseIsShownAndTheNextSongStillGetsOne) {
  Create();
  ASSERT_TRUE(OpenSong());
  ASSERT_EQ(Fake.OpenCount, 1);
  Fake.CloseErr = paInternalError;
  ASSERT_TRUE(OpenSong());
  EXPECT_EQ(Shown(), std::vector<std::string>{TFakeAudioBackend::ErrorTextOf(paInternalError)});
  EXPECT_EQ(Fake.CloseCount, 1);
  EXPECT_EQ(Fake.OpenCount, 2);
  EXPECT_TRUE(Fake.IsOpen);
  EXPECT_TRUE(Form->PlayButton->isEnabled());
  Fake.CloseErr = paNoError;
  Play();
  EXPECT_TRUE(Fake.IsRunning);
  EXPECT_EQ(Boxes.Shown.size(), 1u);
}

TEST_F(AudioLibrary, ErrorsOfClosingTheStreamAndEndingTheLibraryAreShownAndTheWindowCloses) {
  const struct {
    PaError Close, Terminate;
  } Cases[] = {{paInternalError, paNoError}, {paNoError, paInsufficientMemory}, {paInternalError, paInsufficientMemory}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Close << " " << C.Terminate);
    Create();
    ASSERT_TRUE(OpenSong());
    ASSERT_TRUE(Fake.IsOpen);
    Boxes.Shown.clear();
    const int Terminated = Fake.TerminateCount;
    Fake.CloseErr = C.Close;
    Fake.TerminateErr = C.Terminate;
    Close();
    EXPECT_FALSE(Form->isVisible());
    std::vector<std::string> Want;
    for (const PaError E : {C.Close, C.Terminate})
      if (E != paNoError) Want.push_back(TFakeAudioBackend::ErrorTextOf(E));
    EXPECT_EQ(Shown(), Want) << "the stream's error first, then the library's";
    // A failed close of the stream still ends the library.
    EXPECT_EQ(Fake.TerminateCount, Terminated + 1);
    EXPECT_FALSE(Fake.IsOpen);
    EXPECT_EQ(FPaStreamP, nullptr);
    EXPECT_FALSE(PA_Is_Initted);
    Destroy();
    Fake.CloseErr = Fake.TerminateErr = paNoError;
  }
}

// A stream the library would not stop may still be playing: the refusal is shown, the window
// pauses or stops all the same, and the next command that needs the stream stopped stops it
// first, so the song can be played again.
TEST_F(AudioLibrary, AStopThatFailsIsShownAndTriedAgainByTheNextCommand) {
  Create();
  ASSERT_TRUE(OpenSong());
  ASSERT_NO_FATAL_FAILURE(Play());
  const int32_t Heard = CalcRTSampLoc(*BeatMapStretch);
  Fake.StopErr = paTimedOut;
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);  // pause
  EXPECT_EQ(Shown(), std::vector<std::string>{TFakeAudioBackend::ErrorTextOf(paTimedOut)});
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_EQ(Form->PlayButton->text(), Caption(15325));
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Heard);
  ASSERT_TRUE(Fake.IsRunning);

  // Play: the stream is stopped first, then started again; while the stop is refused it is
  // not started, and the window stays paused.
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  EXPECT_EQ(Shown(), std::vector<std::string>(2, TFakeAudioBackend::ErrorTextOf(paTimedOut)));
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_EQ(Fake.StartCount, 1);
  Fake.StopErr = paNoError;
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_EQ(Form->PlayButton->text(), Caption(4432));
  EXPECT_EQ(Fake.StartCount, 2);
  EXPECT_TRUE(Fake.IsRunning);
  EXPECT_EQ(Boxes.Shown.size(), 2u);

  // Stop: stopped and rewound all the same; the next stop stops the stream.
  Fake.StopErr = paTimedOut;
  QTest::mouseClick(Form->StopButton, Qt::LeftButton);
  EXPECT_EQ(Boxes.Shown.size(), 3u);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), 0);
  ASSERT_TRUE(Fake.IsRunning);
  Fake.StopErr = paNoError;
  QTest::mouseClick(Form->StopButton, Qt::LeftButton);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_EQ(Boxes.Shown.size(), 3u);

  // Another song while the stream still would not stop (File > Open stops first, and that stop
  // is refused too): the old stream is closed, and the new song plays.
  ASSERT_NO_FATAL_FAILURE(Play());
  Fake.StopErr = paTimedOut;
  QTest::mouseClick(Form->PlayButton, Qt::LeftButton);
  Form->StopButtonClick();
  EXPECT_EQ(Boxes.Shown.size(), 5u);
  Fake.StopErr = paNoError;
  Boxes.Shown.clear();
  ASSERT_TRUE(OpenSong());
  ASSERT_NO_FATAL_FAILURE(Play());
  EXPECT_TRUE(Boxes.Shown.empty());

  // Closing with a stop that keeps failing shows the refusal and closes all the same.
  Fake.StopErr = paTimedOut;
  Close();
  EXPECT_FALSE(Form->isVisible());
  ASSERT_FALSE(Boxes.Shown.empty());
  for (const std::string& S : Shown()) EXPECT_EQ(S, TFakeAudioBackend::ErrorTextOf(paTimedOut));
  EXPECT_FALSE(Fake.IsOpen);
  EXPECT_FALSE(PA_Is_Initted);
}

// A stream that would not stop may still be rendering the old song when another song is opened:
// it is closed before the old song is freed, even when the new one cannot be read, so no buffer
// is ever filled from a freed song; the next song still gets a stream and plays.
TEST_F(AudioLibrary, AStreamThatWouldNotStopIsClosedBeforeItsSongIsFreed) {
  Create();
  ASSERT_TRUE(OpenSong());
  ASSERT_NO_FATAL_FAILURE(Play());
  Fake.StopErr = paTimedOut;
  Form->StopButtonClick();
  ASSERT_TRUE(Fake.IsRunning);

  InputName = Dir.File("missing.wav");
  EXPECT_FALSE(Form->OpenWavInFile());
  EXPECT_FALSE(Fake.IsOpen);
  EXPECT_EQ(FPaStreamP, nullptr);

  Fake.StopErr = paNoError;
  Boxes.Shown.clear();
  ASSERT_TRUE(OpenSong());
  ASSERT_NO_FATAL_FAILURE(Play());
  EXPECT_TRUE(Boxes.Shown.empty());
}

}  // namespace
