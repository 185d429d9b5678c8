// Leaving the main window when things go wrong: exchange files that cannot be written, an error
// in the middle of opening a song, and a close that arrives while a long command runs. The window
// is shown, so the background worker runs as in the program; the exchange files live in a
// temporary program folder, and the questions are answered by their captions.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/FakeAudioBackend.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/ModalScript.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"
#include "harmony/LockProbe.h"
#include "harmony/ChordTemplates.h"
#include "platform/Folders.h"
#include "platform/ui/Input.h"
#include "support/ByteFile.h"
#include "support/RecordingOneLevelProgress.h"
#include "support/TempDir.h"

namespace {

constexpr int32_t Rate = 44100;

// Ends the test program with a message when the scope has not ended in time: a hang is the
// failure the test guards against, and waiting for the test runner's limit would hide it.
class THangWatch {
 public:
  explicit THangWatch(std::chrono::seconds Limit)
      : Watch([this, Limit] {
          std::unique_lock L(M);
          if (CV.wait_for(L, Limit, [this] { return Done; })) return;
          std::fprintf(stderr, "the window hung\n");
          std::abort();
        }) {}
  ~THangWatch() {
    {
      std::lock_guard L(M);
      Done = true;
    }
    CV.notify_all();
    Watch.join();
  }
  THangWatch(const THangWatch&) = delete;
  THangWatch& operator=(const THangWatch&) = delete;

 private:
  std::mutex M;
  std::condition_variable CV;
  bool Done = false;
  std::thread Watch;  // last: started once the rest exists
};

std::string CannotWrite() { return PS(28); }

class Closing : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitKordStuff();
    SongDir = new TTempDir;
    Audio = new TAudioFixture(Rate, 1, ChordSongFrames(Rate, 120.0, 4410, 2));
    Song = new TChordSong(AddChordSong(*Audio, 120.0, 4410, {"C", "G"}));
    ASSERT_TRUE(WriteAudioFile(SongPath(), *Audio));
  }
  static void TearDownTestSuite() {
    delete Song;
    delete Audio;
    delete SongDir;
  }
  static std::string SongPath() { return SongDir->File("song.wav"); }

  void TearDown() override { End(); }

  // The program with the host's files in its folder (too short to name a song, so the first
  // idle pass opens nothing) and, WithSong, a two-bar song ready for editing with bar one set.
  void Start(bool WithSong) {
    ClearFormTestGlobals();
    Platform::SetProgramFolder(Dir.Path().string());
    WriteAll(MainPath(), HostMain);
    WriteAll(SecondPath(), HostSecond);
    Form = new TAudioToMidiForm;
    Form->show();
    QCoreApplication::processEvents();
    Form->IdleTimer->stop();
    if (!WithSong) return;
    BeatMapStretch = new TBeatMapStretch;
    ASSERT_TRUE(BeatMapStretch->ReadAndParseInWavFile(SongPath()));
    LayChordSongGrid(*Song);
    BeatMapStretch->UpdateBar1IdxAndBar1Samp(0);
    HandSongToAnalysis(*Form);
    ShowSongFromStart(*Form, 1.0);
    Form->AssignCSRects();
    Form->UserHasDefinedTheBar1 = true;
    BgndRestartFromStart();
  }
  // As the start routine once its event loop has returned: the window is freed, its worker
  // ended first.
  void End() {
    delete Form.data();
    QCoreApplication::processEvents();
    std::filesystem::remove_all(MainPath() + ".tmp");
    std::filesystem::remove_all(SecondPath() + ".tmp");
    Platform::SetProgramFolder("");
    ClearFormTestGlobals();
  }

  // A close, as the window manager's close box or the exception handler queues it.
  void QueueClose() { QMetaObject::invokeMethod(Form, [F = Form] { F->close(); }, Qt::QueuedConnection); }
  // OK with a close queued: the close waits for OK, then finds the results sent and asks nothing.
  void OKWithACloseQueued() {
    QueueClose();
    QTest::mouseClick(Form->OKBut, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Boxes.Asked.empty());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(U32At(ReadAll(MainPath()), 4), 0xFFFFFFFFu);
  }
  // After File > Open with a close that arrived during it: nothing asked until the new song is
  // ready, and then the close asks about that song.
  void ExpectTheCloseAsksOnceTheNewSongIsReady() {
    EXPECT_TRUE(Boxes.Asked.empty());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->SongIsReady());
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
    EXPECT_FALSE(Form->isVisible());
  }

  std::string MainPath() const { return Dir.File(QVLExchangeFileName); }
  std::string SecondPath() const { return Dir.File(QVLExchangeSFileName); }
  bool HostFilesAsTheyWere() const { return ReadAll(MainPath()) == HostMain && ReadAll(SecondPath()) == HostSecond; }

  static TTempDir* SongDir;
  static TAudioFixture* Audio;
  static TChordSong* Song;

  const std::vector<uint8_t> HostMain{1, 2, 3}, HostSecond{4, 5, 6};
  TTempDir Dir;
  TFakeAudioBackend Fake;
  TAudioBackendInstall FakeInstalled{Fake};
  TScriptedBoxes Boxes;
  QPointer<TAudioToMidiForm> Form;
};

TTempDir* Closing::SongDir = nullptr;
TAudioFixture* Closing::Audio = nullptr;
TChordSong* Closing::Song = nullptr;

enum class TWay { OK, Cancel, CloseAndSend, CloseWithoutSending, Exit, AfterAnError };

// Every way out of the window, with either exchange file failing to be written (a folder where
// its temporary file goes stops root as well): the user is asked, and leaving closes the window
// without a further question while trying again keeps it open. Either way the host's files stay
// as they were.
TEST_F(Closing, AFailedWriteAsksAndEveryWayOutCanStillLeave) {
  const struct {
    const char* What;
    TWay Way;
    bool SecondFails;                 // else the main file
    std::vector<uint16_t> YesTo;      // captions answered Yes before the write fails
    std::vector<std::string> Before;  // the questions asked before it
  } Cases[] = {
      {"OK", TWay::OK, false, {}, {}},
      {"Cancel, sure", TWay::Cancel, true, {15398}, {AreYouSure()}},
      {"close box, send", TWay::CloseAndSend, true, {15370}, {OKOrCancel()}},
      {"close box, do not send", TWay::CloseWithoutSending, false, {}, {OKOrCancel()}},
      {"File > Exit", TWay::Exit, true, {}, {OKOrCancel()}},
      {"the close after an error", TWay::AfterAnError, false, {}, {OKOrCancel()}},
  };
  for (const auto& C : Cases) {
    for (const bool TryAgain : {false, true}) {
      SCOPED_TRACE(testing::Message() << C.What << (TryAgain ? ", try again" : ", leave"));
      Start(true);
      if (testing::Test::HasFatalFailure()) return;
      std::filesystem::create_directory((C.SecondFails ? SecondPath() : MainPath()) + ".tmp");
      for (uint16_t Caption : C.YesTo) Boxes.Answer(Caption, true);
      Boxes.Answer(28, TryAgain);
      switch (C.Way) {
        case TWay::OK:
          QTest::mouseClick(Form->OKBut, Qt::LeftButton);
          break;
        case TWay::Cancel:
          QTest::mouseClick(Form->CancelBut, Qt::LeftButton);
          break;
        case TWay::CloseAndSend:
        case TWay::CloseWithoutSending:
          Form->close();
          break;
        case TWay::Exit:
          Form->Exit_MI->trigger();
          break;
        case TWay::AfterAnError:
          DeliverGuarded([]() -> bool { throw std::runtime_error("a handler failed"); });
          break;
      }
      QCoreApplication::processEvents();

      std::vector<std::string> Questions = C.Before;
      Questions.push_back(CannotWrite());
      EXPECT_EQ(Boxes.AskedCaptions(), Questions);
      ASSERT_FALSE(Boxes.Asked.empty());
      EXPECT_EQ(Boxes.Asked.back().first, PS(15601));
      EXPECT_EQ(Form->isVisible(), TryAgain);
      EXPECT_EQ(Form->QVLExchangeWasSaved, !TryAgain);
      EXPECT_TRUE(HostFilesAsTheyWere());
      if (!TryAgain) {
        // Leaving asked nothing more, and a further close asks nothing either.
        Form->close();
        EXPECT_EQ(Boxes.Asked.size(), Questions.size());
      }
      End();
      Boxes.Forget();
    }
  }
}

// An error escaping the opening of a song frees what it had built, as a failed read does: the
// exception handler's close then closes the window without sending anything.
TEST_F(Closing, AnErrorWhileASongOpensLeavesNoSongAndTheWindowCanClose) {
  Start(false);
  {
    TLoadProbe Failing;
    Failing.DuringLoad = [] { throw std::runtime_error("out of memory"); };
    InputName = SongPath();
    EXPECT_FALSE(DeliverGuarded([&] { return Form->OpenWavInFile(); }));
  }
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].first, "out of memory");
  EXPECT_EQ(BeatMapStretch, nullptr);
  EXPECT_FALSE(Form->SongIsReady());
  // The handler's close, from the event loop.
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_TRUE(HostFilesAsTheyWere());
}

// A close that arrives while a song opens (the load's progress rows let messages through) waits
// for the load and is asked once the song is ready.
TEST_F(Closing, ACloseDuringASongOpeningIsAskedOnceTheSongIsReady) {
  Start(false);
  {
    TLoadProbe Closing;
    Closing.DuringLoad = [&] { Form->close(); };
    InputName = SongPath();
    EXPECT_TRUE(Form->OpenWavInFile());
    ASSERT_TRUE(Closing.Fired);
  }
  EXPECT_TRUE(Form->SongIsReady());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Boxes.Asked.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(HostFilesAsTheyWere());
}

// A close queued before a command that opens a progress window (whose opening lets window
// messages through) waits until the command has returned; it never sends the results or frees
// the window under the command, and the window is freed afterwards without a hang.
TEST_F(Closing, ACloseThatArrivesDuringALongCommandWaitsForIt) {
  const THangWatch Watch(std::chrono::seconds(120));
  TProgressForm ProgressWindow;
  Start(true);
  {
    SCOPED_TRACE("OK");
    OKWithACloseQueued();
    End();
  }
  {
    SCOPED_TRACE("Estimate Tuning");
    Start(true);
    int32_t X = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(static_cast<int32_t>(Song->BarStarts[0] + Song->BarFrames / 2), X));
    Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(X, 10)));
    Form->AudRtClickMenuPopup();
    bool OpenDuringDialog = false;
    TModalScript<TEstimateTuningDlgForm> Script([&](TEstimateTuningDlgForm& D) {
      OpenDuringDialog = Form->isVisible() && Boxes.Asked.empty();
      QTest::mouseClick(D.CancelBtn, Qt::LeftButton);
    });
    QueueClose();
    Form->AudRtClickMenu_EstimateTuning_MI->trigger();
    ASSERT_EQ(Script.Runs, 1);
    EXPECT_TRUE(OpenDuringDialog);
    // Asked once the command is over, and answered No: sent as not accepted, and closed.
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(U32At(ReadAll(MainPath()), 4), 0u);
    End();
  }
  {
    // Finding the onsets and the tempo again lets messages through its progress rows: neither a
    // close nor anything else then finds the analysis lock held or the grid half laid.
    SCOPED_TRACE("Beat Detection Sensitivity");
    Start(true);
    Boxes.Forget();
    TProgress2LevelForm Progress2Window;
    bool Probed = false, LockFree = false, Ready = true;
    QueueClose();
    QTimer::singleShot(0, Form, [&] {
      Probed = true;
      LockFree = AnalysisLockFreeForOthers();
      Ready = Form->SongIsReady();
    });
    Form->Analysis_BeatDetSens_6dB_MI->trigger();
    EXPECT_TRUE(Probed);
    EXPECT_TRUE(LockFree);
    EXPECT_FALSE(Ready);
    EXPECT_TRUE(Form->SongIsReady());
    EXPECT_TRUE(Boxes.Asked.empty());
    EXPECT_TRUE(Form->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
    EXPECT_FALSE(Form->isVisible());
    End();
  }
}

// With an output stream open, stopping playback lets window messages through: a close let in
// as OK, Cancel or File > Open stops the stream waits until the command has returned, and is
// then asked only if the results are still unsent.
TEST_F(Closing, ACloseLetInWhileACommandStopsTheStreamWaitsForIt) {
  const THangWatch Watch(std::chrono::seconds(120));
  const auto StartWithStream = [&] {
    Start(true);
    Form->OpenOutputStreamForSong(*BeatMapStretch);
    ASSERT_NE(FPaStreamP, nullptr);
  };
  {
    SCOPED_TRACE("OK");
    StartWithStream();
    OKWithACloseQueued();
    End();
  }
  {
    SCOPED_TRACE("Cancel");
    StartWithStream();
    Boxes.Answer(15398, true);
    Boxes.Answer(15370, true);  // a close question, were it asked, would send
    QueueClose();
    QTest::mouseClick(Form->CancelBut, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{AreYouSure()});
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(U32At(ReadAll(MainPath()), 4), 0u);
    End();
    Boxes.Forget();
  }
  {
    SCOPED_TRACE("File > Open");
    StartWithStream();
    OpenThroughFileDialog(*Form, SongPath(), [&] { QueueClose(); });
    ExpectTheCloseAsksOnceTheNewSongIsReady();
  }
}

// File > Open's dialog belongs to its command: a close arriving in the dialog's own event loop
// waits until the chosen song is open, and is then asked about that song.
TEST_F(Closing, ACloseWhileFileOpensDialogIsOpenIsAskedOnceTheNewSongIsReady) {
  const THangWatch Watch(std::chrono::seconds(120));
  Start(true);
  bool Closed = false;
  OpenThroughFileDialog(*Form, SongPath(), [&] {
    Closed = true;
    Form->close();
  });
  ASSERT_TRUE(Closed);
  ExpectTheCloseAsksOnceTheNewSongIsReady();
}

// A click queued as a press and a release, as the window system queues one made while the program
// processes no messages.
void QueueClick(QWidget* W, const QPoint& At) {
  const QPoint Global = W->mapToGlobal(At);
  QCoreApplication::postEvent(
      W, new QMouseEvent(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      W, new QMouseEvent(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The whole-song analysis of a close that sends processes no messages: clicks made meanwhile wait
// in the queue until stopping the open stream lets them in, after the results were written. By
// then the close is still a command, so they do nothing: Cancel writes the files no second time,
// marked not accepted, and the chord sheet keeps what was sent.
TEST_F(Closing, ClicksMadeDuringTheClosesAnalysisDoNothingOnceTheResultsAreWritten) {
  const THangWatch Watch(std::chrono::seconds(120));
  Start(true);
  Form->OpenOutputStreamForSong(*BeatMapStretch);
  ASSERT_NE(FPaStreamP, nullptr);
  Boxes.Answer(15370, true);
  Boxes.Answer(15398, true);  // an "Are You Sure?", were it asked, would send again
  Form->CalcCSheetVOffset();
  const TRect32& Number = BarInfoAry[1].PartMarkerRect;
  const QPoint NumberCell((Number.Left + Number.Right) / 2,
                          (Number.Top + Number.Bottom) / 2 - Form->CSRowTopPixelAry[Form->CSTopVisibleRow]);
  const uint32_t Flags = BarInfoAry[1].CSFlags;
  TRecordingOneLevelProgress Row;
  Row.OnCall = [&](const TRecordingOneLevelProgress::TCall& C) {
    if (C.Kind != TRecordingOneLevelProgress::TCall::Open) return;
    QueueClick(Form->CancelBut, Form->CancelBut->rect().center());
    QueueClick(Form->CSheetPB, NumberCell);
  };
  Form->close();
  QCoreApplication::processEvents();
  ASSERT_FALSE(Row.Calls.empty());
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
  EXPECT_EQ(U32At(ReadAll(MainPath()), 4), 0xFFFFFFFFu);
  EXPECT_EQ(BarInfoAry[1].CSFlags, Flags);
}

// Once the results are written the window is closing: OK and Cancel, clicked then, write nothing.
TEST_F(Closing, OKAndCancelDoNothingOnceTheResultsAreWritten) {
  Start(true);
  Boxes.Answer(15370, true);
  Boxes.Answer(15398, true);
  Form->close();
  ASSERT_TRUE(Form->QVLExchangeWasSaved);
  ASSERT_FALSE(Form->isVisible());
  std::filesystem::remove(MainPath());
  std::filesystem::remove(SecondPath());
  Form->CancelBut->click();
  Form->OKBut->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
  EXPECT_FALSE(std::filesystem::exists(MainPath()));
  EXPECT_FALSE(std::filesystem::exists(SecondPath()));
}

// An error inside the close question (here the whole-song analysis's progress window failing to
// open after the user chose to send) is shown, and the close question comes again: the window
// stays open meanwhile, with the progress window closed and the worker going on.
TEST_F(Closing, AnErrorInsideTheCloseQuestionIsShownAndTheQuestionAskedAgain) {
  Start(true);
  TRecordingOneLevelProgress Row;
  bool Failed = false;
  Row.OnCall = [&](const TRecordingOneLevelProgress::TCall& C) {
    if (C.Kind != TRecordingOneLevelProgress::TCall::Open || Failed) return;
    Failed = true;
    throw std::runtime_error("out of memory");
  };
  Boxes.Answer(15370, true);
  // The close event as the program delivers it, through the exception handler.
  QCloseEvent Close;
  EXPECT_FALSE(DeliverGuarded([&] { return QCoreApplication::sendEvent(Form, &Close); }));
  ASSERT_TRUE(Failed);
  EXPECT_FALSE(Close.isAccepted());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(PA_Is_Initted);  // not closed
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].first, "out of memory");
  ASSERT_FALSE(Row.Calls.empty());
  EXPECT_EQ(Row.Calls.back().Kind, TRecordingOneLevelProgress::TCall::Close);
  EXPECT_NE(BgndBarIdx(), BgndParkedBarIdx);
  EXPECT_TRUE(HostFilesAsTheyWere());
  // The exception handler's close, answered No this time: sent as not accepted, and closed.
  QCoreApplication::processEvents();
  EXPECT_EQ(Boxes.AskedCaptions(), (std::vector<std::string>{OKOrCancel(), OKOrCancel()}));
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(U32At(ReadAll(MainPath()), 4), 0u);
}

// Message boxes that cannot be shown.
class TFailingBoxes final : public Platform::IMessageBoxes {
 public:
  void ShowOk(const std::string&, const std::string&) override { throw std::runtime_error("no box"); }
  bool AskYesNo(const std::string&, const std::string&) override { throw std::runtime_error("no box"); }
  void Beep() override {}
};

// Cancel and Estimate Tuning park the worker while they run; when they fail (the question cannot
// be shown, the progress window cannot open) it goes on where it stood, and the progress window
// is closed.
TEST_F(Closing, ACancelOrATuningEstimateThatFailsPutsTheWorkerBack) {
  Start(true);
  TFailingBoxes Failing;
  Platform::SetMessageBoxes(&Failing);
  EXPECT_THROW(Form->CancelButClick(), std::runtime_error);
  Platform::SetMessageBoxes(&Boxes);
  EXPECT_NE(BgndBarIdx(), BgndParkedBarIdx);

  int32_t X = 0;
  ASSERT_TRUE(Form->SampToHorzPixel(static_cast<int32_t>(Song->BarStarts[0] + Song->BarFrames / 2), X));
  Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(X, 10)));
  Form->AudRtClickMenuPopup();
  TRecordingOneLevelProgress Row;
  Row.OnCall = [](const TRecordingOneLevelProgress::TCall& C) {
    if (C.Kind == TRecordingOneLevelProgress::TCall::Open) throw std::runtime_error("out of memory");
  };
  EXPECT_THROW(Form->AudRtClickMenu_EstimateTuning_MIClick(), std::runtime_error);
  EXPECT_NE(BgndBarIdx(), BgndParkedBarIdx);
  ASSERT_FALSE(Row.Calls.empty());
  EXPECT_EQ(Row.Calls.back().Kind, TRecordingOneLevelProgress::TCall::Close);
  EXPECT_TRUE(Form->isVisible());
}

}  // namespace
