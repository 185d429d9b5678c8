#pragma once
// The main window with a real song for the editing-command tests: read from a file written in a
// temporary folder, its audio handed to both filter banks, the views set up as opening a song
// does. The window is not shown, so no background worker runs: the worker's cursor is what the
// commands leave behind. The audio library is a scripted stream.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/HostRestore.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/RecordingMessageBoxes.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/FilterBank.h"
#include "support/AudioFixture.h"
#include "support/ChordSong.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

class TEditingFormTest : public testing::Test {
 protected:
  static constexpr int32_t Rate = 44100;

  static void SetUpTestSuite() { InitKordStuff(); }
  void SetUp() override {
    ClearAll();
    Form = new TAudioToMidiForm;
    // The tests move the play position themselves.
    Form->IdleTimer->stop();
  }
  void TearDown() override {
    delete Form.data();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearAll();
  }
  static void ClearAll() { ClearFormTestGlobals(); }

  // Reads the file into the window's song object and hands the audio to the banks; the song is
  // ready once the caller has laid its grid (FinishSong).
  void ReadSong(const TAudioFixture& Audio) {
    ASSERT_NO_FATAL_FAILURE(ReadSongFile(Dir.File("song.wav"), Audio));
    HandSongToAnalysis(*Form);
  }
  // As opening a song: eight seconds in view from the start, the lists on the default time
  // signature, the stream opened, stopped at frame 0.
  void FinishSong() { FinishSongSetup(*Form); }
  // Scrolls the views so that the frame is in the middle, without moving the play position.
  void ShowFrame(int32_t Frame) { ShowFrameOnForm(*Form, Frame); }
  // A list item chosen by the user.
  static void Choose(QComboBox* List, int Index) {
    List->setCurrentIndex(Index);
    emit List->activated(Index);
  }

  // A drum song at 120 quarter notes per minute with its first whole bar at one second, set up
  // by the song's own onset, tempo and grid steps (no host results).
  void LoadDrumSong(int32_t NumBars) {
    TAudioFixture Audio(Rate, 1, Rate * (2 + NumBars * 2));
    Drums = AddDrumSong(Audio, 120.0, Rate, NumBars, false);
    ReadSong(Audio);
    SetUpSongTimeline(*BeatMapStretch);
    FinishSong();
  }

  // A song of the given chords, ChordsPerBar of them to a 4/4 bar of the grid laid by hand: with
  // two, the song's own bars, played twice as fast, are the grid bars' halves.
  void LoadChordSong(const std::vector<std::string>& Chords, int ChordsPerBar = 1) {
    LoadChordSongInto(*Form, Dir.File("song.wav"), Chords, ChordsPerBar);
  }

  // Every bar's barline, in order.
  static std::vector<int32_t> BarStarts() {
    std::vector<int32_t> Starts;
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B) Starts.push_back(BarInfoAry[B].EighthNoteSamp[0]);
    return Starts;
  }

  // The worker stands at bar BarIdx (and has not been parked).
  static void WorkerAt(int32_t BarIdx, int32_t EighthIdx = 3) { BgndCursor.store(PackBgndCursor({BarIdx, EighthIdx})); }

  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
  TRecordingMessageBoxes Boxes;
  TTempProgramFolder Dir;
  QPointer<TAudioToMidiForm> Form;
  TDrumSong Drums;
};
