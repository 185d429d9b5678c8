#pragma once
// Pieces of setting up the main window with a real song that the window tests share.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QString>
#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AudioOutput.h"
#include "app/HostRestore.h"
#include "app/Playback.h"
#include "app/ViewGeometry.h"
#include "app/ui/AudioToMidiForm.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/FilterBank.h"
#include "platform/Folders.h"
#include "support/AudioFixture.h"
#include "support/ByteFile.h"
#include "support/ChordSong.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

// The two-level progress of a song opening, installed for its life. DuringLoad runs once, at the
// first step of a second row after the song's audio has been read: there the load lets window
// messages through, so input, a close or an error can arrive.
struct TLoadProbe {
  std::function<void()> DuringLoad;
  bool Fired = false;
  TRecordingProgress2Level Progress;
  TProgress2LevelInstall Install{Progress};
  TLoadProbe() {
    Progress.OnCall = [this](const TProgressCall& C) {
      if (Fired || C.Kind != TProgressCall::Update2 || !DuringLoad || !BeatMapStretch ||
          BeatMapStretch->AudioAryNumSampFrames == 0)
        return;
      Fired = true;
      DuringLoad();
    };
  }
};

// A temporary folder that is the program's folder while it lives: the window reads the host's
// exchange files there at its first idle pass and writes them there when it closes with a song,
// so no test reads what another left in the test program's own folder.
struct TTempProgramFolder : TTempDir {
  TTempProgramFolder() { Platform::SetProgramFolder(Path().string()); }
  ~TTempProgramFolder() { Platform::SetProgramFolder(""); }
};

// Every global the window, the song, the worker and the audio output keep between tests.
inline void ClearFormTestGlobals() {
  ClearAudioToMidiFormGlobals();
  ClearBarTableGlobals();
  ClearTempoGlobals();
  ClearQVLExchange();
  ClearSongKey();
  ClearBackgroundAnalyzerGlobals();
  ClearPlaybackGlobals();
  ClearAudioOutputGlobals();
}

// Writes the audio to Path and reads it into a new song object. Callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop at a failure.
// Closes the window without the send-back question or exchange files, then frees it with what
// it left for deletion.
inline void CloseAndFreeForm(QPointer<TAudioToMidiForm>& Form) {
  if (Form) {
    Form->QVLExchangeWasSaved = true;
    Form->close();
  }
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete Form.data();
}

inline void ReadSongFile(const std::string& Path, const TAudioFixture& Audio) {
  ASSERT_TRUE(WriteAudioFile(Path, Audio));
  BeatMapStretch = new TBeatMapStretch;
  ASSERT_TRUE(BeatMapStretch->ReadAndParseInWavFile(Path));
}

// Hands the song's audio to both of the window's filter banks and the song to its analysis.
inline void HandSongToAnalysis(TAudioToMidiForm& Form) {
  for (TFilterBank* Bank : {Form.FilterBankFgnd.get(), Form.FilterBankBgnd.get()})
    Bank->SetMasterParams(BeatMapStretch->PAudioAryMonoFloat, static_cast<int32_t>(BeatMapStretch->AudioAryNumSampFrames),
                          BeatMapStretch->SampRate);
  Form.AnalysisDriver->SetSong(BeatMapStretch);
}

// A cleared bar table with one 4/4 bar of eight even eighths on each of the chord song's bars.
inline void LayChordSongGrid(const TChordSong& Song) {
  BeatMapStretch->BarInfoClearAll(true, true, true, true);
  for (size_t B = 0; B < Song.BarStarts.size(); ++B) {
    TBarInfo& Bar = BarInfoAry[B];
    Bar.BarNum = static_cast<int32_t>(B);
    Bar.NumBeats = 4;
    Bar.NumEighths = 8;
    Bar.InvBeatSize = 1;
    Bar.BarDurSamps = static_cast<int32_t>(Song.BarFrames);
    for (int E = 0; E < 8; ++E)
      Bar.EighthNoteSamp[E] = static_cast<int32_t>(Song.BarStarts[B] + static_cast<int64_t>(E * Song.BarFrames / 8));
  }
  BarInfoAryNumBars = static_cast<int32_t>(Song.BarStarts.size());
}

// The song counts as ready and the views show it from its start at the given fraction of the
// file per window width.
inline void ShowSongFromStart(TAudioToMidiForm& Form, double ZoomFracOfWavFile) {
  BeatMapStretch->ReadyToGo = true;
  Form.ZoomFracOfWavFile = ZoomFracOfWavFile;
  Form.CalcHorzScrollMul();
  Form.HorzScroll->setValue(0);
  SetWindowFromScrollPos(Form, 0);
}

// Scrolls the views so that the frame is in the middle, without moving the play position.
inline void ShowFrameOnForm(TAudioToMidiForm& Form, int32_t Frame) {
  ScrollSetsOutIdx = false;
  Form.HorzScroll->setValue(ScrollPosCentredOn(Form, Frame));
  SetWindowFromScrollPos(Form, Form.HorzScroll->value());
  ScrollSetsOutIdx = true;
}

// As opening a song: eight seconds in view from the start, the lists on the default time
// signature, the stream opened, stopped at frame 0.
inline void FinishSongSetup(TAudioToMidiForm& Form) {
  BeatMapStretch->ReadyToGo = true;
  Form.ZoomFracOfWavFile = std::min(1.0, 8.0 * BeatMapStretch->SampRate / BeatMapStretch->AudioAryNumSampFrames);
  Form.CalcHorzScrollMul();
  ShowFrameOnForm(Form, 0);
  {
    const QSignalBlocker QuietNum(Form.TimeSigNumCombo);
    const QSignalBlocker QuietDenom(Form.TimeSigDenomCombo);
    Form.TimeSigNumCombo->setCurrentIndex(DefaultTimeSigNumerator - 2);
    Form.TimeSigDenomCombo->setCurrentIndex(DefaultTimeSigDenominator / 4 - 1);
  }
  Form.OpenOutputStreamForSong(*BeatMapStretch);
  Form.StopButtonClick();
  Form.AssignCSRects();
}

// A song of the given chords at 44,100 frames a second, written to Path and read into the
// window, ChordsPerBar of them to a 4/4 bar of the grid laid by hand: with two, the song's own
// bars, played twice as fast, are the grid bars' halves. The song as generated.
inline TChordSong LoadChordSongInto(TAudioToMidiForm& Form, const std::string& Path,
                                    const std::vector<std::string>& Chords, int ChordsPerBar = 1) {
  constexpr int32_t Rate = 44100;
  const double Tempo = 120.0 * ChordsPerBar;
  TAudioFixture Audio(Rate, 1, ChordSongFrames(Rate, Tempo, 4410, Chords.size()));
  TChordSong Song = AddChordSong(Audio, Tempo, 4410, Chords);
  ReadSongFile(Path, Audio);
  if (!BeatMapStretch) return Song;
  HandSongToAnalysis(Form);
  BeatMapStretch->SampsPerMinute = Rate * 60.0;
  BeatMapStretch->SampsPerMs = Rate / 1000.0;
  std::vector<int64_t> GridBars;
  for (size_t B = 0; B < Song.BarStarts.size(); B += ChordsPerBar) GridBars.push_back(Song.BarStarts[B]);
  Song.BarStarts = GridBars;
  Song.BarFrames *= ChordsPerBar;
  LayChordSongGrid(Song);
  // The eighths' loudness, which gives the analysed notes their velocities.
  BeatMapStretch->CalcBarInfoRMS();
  BeatMapStretch->UpdateBar1IdxAndBar1Samp(0);
  FinishSongSetup(Form);
  return Song;
}

// File > Open with Path chosen in its dialog. The dialog blocks until it closes, so the choice is
// made from the dialog's own loop; AfterAccept runs there too, right after the dialog is accepted.
inline void OpenThroughFileDialog(TAudioToMidiForm& Form, const std::string& Path,
                                  const std::function<void()>& AfterAccept = {}) {
  QTimer::singleShot(0, &Form, [&Form, Path, AfterAccept] {
    Form.OpenDlg->selectFile(QString::fromStdString(Path));
    static_cast<QDialog*>(Form.OpenDlg)->accept();  // QFileDialog's, protected there
    if (AfterAccept) AfterAccept();
  });
  Form.File_OpenAudio_MIClick();
}

// The record the window sent the host in the main exchange file at Path; none when the file holds
// no whole record.
inline std::unique_ptr<TQVLExchangeFmt> SentToHost(const std::string& Path) {
  const std::vector<uint8_t> Sent = ReadAll(Path);
  if (Sent.size() != QVLExchangeFmtSize) return nullptr;
  auto Host = std::make_unique<TQVLExchangeFmt>();
  DecodeQVLExchange(Sent.data(), *Host);
  return Host;
}
