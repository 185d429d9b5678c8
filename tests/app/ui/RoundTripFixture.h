#pragma once
// The host round trip in the real main window under the offscreen platform: the host's exchange
// file names a generated song in the program's folder, the window starts as the program does and
// opens it at its first idle pass, the user acts, the window sends and closes, and the program
// can start again on the files it wrote, as the host hands them back. The audio library is a
// scripted stream; the questions are answered through the seam.
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EventLoop.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "platform/Folders.h"
#include "support/AudioFixture.h"
#include "support/ByteFile.h"
#include "support/ChordSong.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

class RoundTrip : public testing::Test {
 protected:
  static constexpr int32_t Rate = 44100;
  static constexpr double Tempo = 120.0;
  static constexpr int64_t Lead = Rate / 2;
  static inline const std::vector<std::string> Progression{"C", "Am", "F", "G", "Dm", "G", "C", "F"};

  static void SetUpTestSuite() {
    InitKordStuff();
    SongDir = new TTempDir;
    TAudioFixture Audio(Rate, 2, ChordSongFrames(Rate, Tempo, Lead, Progression.size()));
    Song = new TChordSong(AddChordSong(Audio, Tempo, Lead, Progression));
    SongPath = SongDir->File("round trip.wav");
    ASSERT_TRUE(WriteAudioFile(SongPath, Audio));
  }
  static void TearDownTestSuite() {
    delete Song;
    delete SongDir;
  }

  void SetUp() override {
    ClearProgram();
    Platform::SetProgramFolder(Dir.Path().string());
  }
  void TearDown() override {
    EndProgram();
    Platform::SetProgramFolder("");
    ClearProgram();
  }

  // What a fresh start of the program has.
  static void ClearProgram() {
    ClearAudioToMidiFormGlobals();
    ClearBarTableGlobals();
    ClearTempoGlobals();
    ClearAudioOutputGlobals();
    ClearPlaybackGlobals();
    ClearQVLExchange();
    ClearSongKey();
    ClearBackgroundAnalyzerGlobals();
    SongFineTuneCents = 0;
  }

  std::string MainPath() const { return Dir.File(QVLExchangeFileName); }
  std::string SecondPath() const { return Dir.File(QVLExchangeSFileName); }

  // The host's hand-over: a main file naming the song, and a second file with the host's own
  // bytes and values past any bar the song will have.
  void WriteHostFiles(const std::function<void(TQVLExchangeFmt&)>& EditMain = {}) {
    static TQVLExchangeFmt X;
    std::memset(static_cast<void*>(&X), 0, sizeof X);
    X.FileVersion = 2;
    X.InWavFileName.Assign(SongPath);
    X.SongTitle.Assign("Round Trip");
    if (EditMain) EditMain(X);
    std::vector<uint8_t> Bytes;
    EncodeQVLExchange(X, Bytes);
    WriteAll(MainPath(), Bytes);
    HostMain = Bytes;

    static TQVLExchangeFmtS S;
    std::memset(static_cast<void*>(&S), 0, sizeof S);
    S.FileVersion = 3;
    for (size_t I = 0; I < OVUseOnlySize; ++I) S.OVUseOnly[I] = static_cast<uint8_t>(I * 7 + 3);
    for (int32_t I = 1990; I <= MaxBarIdx; ++I) S.GblSampPos[I] = 5000 + I;
    EncodeQVLExchangeS(S, Bytes);
    WriteAll(SecondPath(), Bytes);
    HostSecond = Bytes;
  }

  // The start routine's part that matters here: the main window made and shown; its first idle
  // pass opens the host's song.
  void StartProgram() {
    AudioToMidiForm = new TAudioToMidiForm;
    Form = AudioToMidiForm;
    Form->show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return Form && Form->SongIsReady(); }));
    // The tests look at the grid as the opening left it.
    BgndPark();
  }
  // The host hands the song at Audio back with the results it received, and the program starts
  // again on them.
  void StartAgainWithTheSentResults(const std::string& Audio) {
    const std::unique_ptr<TQVLExchangeFmt> Sent = SentToHost(MainPath());
    ASSERT_TRUE(Sent);
    Sent->InWavFileName.Assign(Audio);
    std::vector<uint8_t> M;
    EncodeQVLExchange(*Sent, M);
    WriteAll(MainPath(), M);
    ClearProgram();
    StartProgram();
  }
  // Waits for the window to close, then frees it as the start routine does once its event loop
  // has returned.
  bool WindowEnds() {
    if (!RunEventLoopUntil([&] { return !Form->isVisible(); }, 60000)) return false;
    delete Form.data();
    return true;
  }
  void EndProgram() {
    if (Form) {
      Form->QVLExchangeWasSaved = true;  // no question at the end of a test
      Form->close();
      WindowEnds();
    }
    delete Form.data();
  }
  void Click(QPushButton* B) { QTest::mouseClick(B, Qt::LeftButton); }

  // The generated bar nearest a frame.
  static int32_t NearestGeneratedBar(int64_t Frame) {
    int32_t Best = 0;
    for (size_t B = 1; B < Song->BarStarts.size(); ++B)
      if (std::llabs(Song->BarStarts[B] - Frame) < std::llabs(Song->BarStarts[Best] - Frame)) Best = static_cast<int32_t>(B);
    return Best;
  }
  static double MsOf(int64_t Frame) { return Frame * 1000.0 / Rate; }

  static inline TTempDir* SongDir = nullptr;
  static inline TChordSong* Song = nullptr;
  static inline std::string SongPath;

  TTempDir Dir;
  TFakeAudioBackend Fake;
  TAudioBackendInstall FakeInstalled{Fake};
  TScriptedBoxes Boxes;
  QPointer<TAudioToMidiForm> Form;
  std::vector<uint8_t> HostMain, HostSecond;
};
