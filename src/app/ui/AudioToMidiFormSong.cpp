// Opening a song: the file read into a new song object, the output stream reopened for it, the
// timeline set up (onsets, tempo, bar one, the grid) with what the host's exchange files carry
// from an earlier run, the filter banks given the audio, and the background analysis restarted.
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "app/AudioOutput.h"
#include "app/HostRestore.h"
#include "app/Playback.h"
#include "app/TempoText.h"
#include "app/ui/AudioToMidiForm.h"
#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/SampleConversion.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/FilterBank.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/CursorGuard.h"
#include "platform/ui/OwnedWindow.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

constexpr uint32_t StreamSettleMs = 500;
constexpr int32_t OpenProgressSteps = 8;

// A caption shows its characters. Qt takes "[*]" in a window title as the place of the modified
// mark and drops it; doubled, it shows as it stands, so a title or file name holding it keeps it.
QString PlainWindowTitle(const std::string& Text) {
  return QString::fromStdString(Text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace

void TAudioToMidiForm::FreeSong() {
  // A stream whose stop the library refused may still be rendering the song. Its close can
  // show an error, which processes window messages: not under the lock.
  CloseOutputStreamIfStillStarted();
  std::lock_guard Lock(AnalysisLock);
  AnalysisDriver->SetSong(nullptr);
  delete BeatMapStretch;
  BeatMapStretch = nullptr;
}

bool TAudioToMidiForm::OpenWavInFile() {
  // The song and its grid are replaced: a barline drag under way belongs to the old one.
  EndBarlineDrag();
  Platform::TCursorGuard Hourglass;
  // The load is a command: input meant for the main window is dropped, and a close that
  // arrives while it runs waits for it. A load that ends without a ready song (an error escaping
  // it) frees what it had built, as a failed read does, so that nothing half-built is ever sent
  // and the window can be closed again.
  struct TLoadGuard {
    TAudioToMidiForm& Form;
    TCommandScope Command;
    explicit TLoadGuard(TAudioToMidiForm& F) : Form(F), Command(F) {}
    ~TLoadGuard() {
      if (BeatMapStretch && !BeatMapStretch->ReadyToGo.load()) Form.FreeSong();
    }
    TLoadGuard(const TLoadGuard&) = delete;
    TLoadGuard& operator=(const TLoadGuard&) = delete;
  } Load(*this);
  // Play stays off until the new song is ready; the old stream may still name the old song.
  PlayButton->setEnabled(false);
  FreeSong();
  {
    std::lock_guard Lock(AnalysisLock);
    BeatMapStretch = new TBeatMapStretch;
    AnalysisDriver->SetSong(BeatMapStretch);
  }

  IProgress2Level& Progress = Progress2LevelForm();
  Progress.OpenProgress1(PS(15466) + " " + InputName, OpenProgressSteps, false);
  struct TProgressGuard {
    IProgress2Level& Progress;
    ~TProgressGuard() { Progress.CloseProgress1(); }
  } ProgressRow{Progress};
  if (!BeatMapStretch->ReadAndParseInWavFile(InputName)) {
    Platform::MessageBoxes().ShowOk(PC(15399), MSGPC(28));
    FreeSong();
    // The views show nothing once the song is gone.
    InvalidateAudioPanelParts(true, true, true, true, true);
    return false;
  }
  const std::string Caption = PS(15317) + " : " + Platform::AnsiToUtf8(QVLExchange.SongTitle.View()) + " [" +
                              BeatMapStretch->InWavFileName + "]";
  setWindowTitle(PlainWindowTitle(Caption));
  BeatMapStretch->OKToPlay = true;
  if (PA_Is_Initted) {
    // The device is given time to settle after the old stream is closed and after the new one
    // is opened.
    CloseOutputStream();
    SleepAtLeastThisLong(StreamSettleMs);
    QCoreApplication::processEvents();
    OpenOutputStreamForSong(*BeatMapStretch);
    PlayButton->setEnabled(false);
    SleepAtLeastThisLong(StreamSettleMs);
    QCoreApplication::processEvents();
    StopButtonClick();
    QCoreApplication::processEvents();
  }
  UpdateWaveDisplayAfterWaveLoad();
  return true;
}

void TAudioToMidiForm::UpdateWaveDisplayAfterWaveLoad() {
  TBeatMapStretch* Song = BeatMapStretch;
  if (!Song) return;
  ::SampFrameSizeBytes = Song->SampFrameSizeBytes;

  // 8 seconds fill the waveform view, or the whole song when it is shorter.
  ZoomFracOfWavFile = Song->AudioAryNumSampFrames > 0
                          ? std::min(1.0, static_cast<double>(Song->SampRate) * 8.0 / Song->AudioAryNumSampFrames)
                          : 1.0;
  ScrollSetsOutIdx = false;
  CalcHorzScrollMul();
  WavDisplayStartSamp = 0;
  WavDisplayEndSamp = CheckedRoundToInt32(WindowSampSize);
  HorzScroll->setValue(0);
  ScrollSetsOutIdx = true;

  // Every song starts from the default tempo-tracking range. The onset, tempo and grid steps
  // update progress rows, which let window messages through, so the analysis lock is not held
  // across them: the song is not ready until its opening ends, and the worker, the views and the
  // commands leave it alone until then.
  const THostBar1KeyTune Host = SetUpSongTimeline(*Song);
  if (Host.RecordUsed) {
    const QSignalBlocker Quiet(KeySigCombo);
    KeySigCombo->setCurrentIndex(SongKeyNum.load() - 1);
  }
  {
    const QSignalBlocker QuietNum(TimeSigNumCombo);
    const QSignalBlocker QuietDenom(TimeSigDenomCombo);
    TimeSigNumCombo->setCurrentIndex(DefaultTimeSigNumerator - 2);
    TimeSigDenomCombo->setCurrentIndex(DefaultTimeSigDenominator / 4 - 1);
  }
  CheckSongTempoSettingItems();
  // A bar one that did not fit this song was guessed again, so the user is still asked for one.
  if (Host.Bar1Restored) UserHasDefinedTheBar1 = true;
  AvgTempoLabel->setText(QString::fromStdString(TempoText(AverageTempo)));

  {
    std::lock_guard Lock(AnalysisLock);
    for (TFilterBank* Bank : {FilterBankFgnd.get(), FilterBankBgnd.get()}) {
      Bank->SetMasterParams(Song->PAudioAryMonoFloat, static_cast<int32_t>(Song->AudioAryNumSampFrames), Song->SampRate);
      Bank->SetFineTune(SongFineTuneCents);
    }
    RestoreLockedChords();
  }
  FineTuneCentsTS->SetVal(SongFineTuneCents);

  Song->ReadyToGo = true;
  PlayButton->setEnabled(FPaStreamP != nullptr);
  AssignCSRects();
  InvalidateAudioPanelParts(true, true, true, true, true);
  BgndRestartFromStart();
  BSetOutIdx(0, PlayState.load() == 2);
}

void TAudioToMidiForm::File_OpenAudio_MIClick() {
  if (!OpenDlgFolderChosen) {
    OpenDlgFolderChosen = true;
    const std::string HostSong = Platform::AnsiToUtf8(QVLExchange.InWavFileName.View());
    const std::string Folder =
        HostSong.empty() ? Platform::ProgramFolder() : std::filesystem::path(HostSong).parent_path().string();
    OpenDlg->setDirectory(QString::fromStdString(Folder));
  }
  if (CommandIsRunning()) return;
  // The dialog, committing an open chord edit and stopping an open stream let window messages
  // through: a close that arrives meanwhile waits until the new song is open.
  const TCommandScope Command(*this);
  Platform::ShowOver(*OpenDlg, this);
  if (OpenDlg->exec() != QDialog::Accepted || OpenDlg->selectedFiles().isEmpty()) return;

  // The edit belongs to the song that is replaced.
  if (InplaceEdit_State != 0) PossiblyStopInplaceEditing();
  BgndPark();
  StopButtonClick();
  // Nothing of the host's data belongs to a file chosen by hand.
  QVLExchange.FileVersion = -1;
  QVLExchangeS.FileVersion = -1;
  InputName = OpenDlg->selectedFiles().front().toStdString();
  QVLExchangeWasSaved = false;
  UserHasDefinedTheBar1 = false;
  SongFineTuneCents = 0;
  FineTuneCentsTS->SetVal(0);
  {
    std::lock_guard Lock(AnalysisLock);
    FilterBankFgnd->SetFineTune(0);
    FilterBankBgnd->SetFineTune(0);
    // The locks, locked chords and part markers belong to the song before, whether they came
    // from the host or from the user.
    ClearChordSheetFlagsAndChords();
  }
  OpenWavInFile();
}
