#pragma once
// The main window: the top panel with the transport, send-back and song settings, the audio
// panel with the waveform, bar ruler and chord strip over one horizontal window onto the song,
// and the lower panel with the chord sheet or the note-bar view. The class is split by concern:
// AudioToMidiFormLayout.cpp builds the controls and loads their texts, AudioToMidiFormLife.cpp
// runs creation, first showing, idle passes, closing and destruction, and
// AudioToMidiFormGeometry.cpp lays the panels out and maps, zooms, scrolls and repaints the views.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ChordSheet.h"
#include "app/ViewGeometry.h"
#include "app/ui/BitBack.h"
#include "app/ui/PagedScrollBar.h"
#include "harmony/BackgroundAnalyzer.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TAnalysisDriver;
class TBeatMapStretch;
class TFilterBank;
class TMarkerButton;
class TPaintBox;
class TTextSlider;
namespace Platform {
class TGestureEndWatch;
}

class TAudioToMidiForm;

// ---- Module state of the main window (live for the whole run).
extern TAudioToMidiForm* AudioToMidiForm;   // set by the start routine
extern TBeatMapStretch* BeatMapStretch;     // the one song object, none while no song is loaded
extern std::string InputName;               // the audio file to open next
extern bool FirstFormShowWasDone;
extern bool NeedToOpenFileAtStartup;
extern int32_t CurBarIdx;                   // bar and half of the on-screen playback position
extern int32_t CurHalfBarIdx;
extern uint32_t NextOnScreenPlaybackUpdateTime;

// While True, a change of a scroll bar's position also moves the play position (when not
// playing); the program holds it False around its own scroll-bar moves.
extern bool ScrollSetsOutIdx;
// Bar-table indices of the bars holding the first and last frame shown.
extern int32_t FirstVisibleBar;
extern int32_t LastVisibleBar;
// Re-entrancy flags: handlers can be entered again from the message processing of a repaint.
extern bool InHorzScrollChange;
extern bool LnVertScrollChange;
extern bool InCalcCurScreenNotesAndChords;
extern bool InWavPBPaint;
extern bool InPosPBPaint;
extern bool InCStripPBPaint;
extern bool InNotesPBPaint;
extern bool InCSheetPBPaint;

// Colours shared by the views (0x00BBGGRR).
constexpr uint32_t Blk1 = 0x000000;
constexpr uint32_t Gry0 = 0x2F2F2F;
constexpr uint32_t Gry2 = 0x7F7F7F;
constexpr uint32_t Gry3 = 0x9F9F9F;
constexpr uint32_t Gry5 = 0xDFDFDF;

// Application hint timing.
constexpr int HintHidePauseMs = 10000;
constexpr int HintPauseMs = 1000;

// Sets a control's hint, shown for the application's hint time.
void SetHint(QWidget* W, const QString& Hint);

// Puts the module state back to its program-start values (for tests).
void ClearAudioToMidiFormGlobals();

// What a view draws onto its target (its back buffer, or its own surface without one); the
// view's module installs it.
using TViewDraw = std::function<void(QPainter&)>;

// The view geometry (zoom, pixel scale, scroll units, the window's frames) is a base, so its
// fields read as the window's own.
class TAudioToMidiForm : public QMainWindow, public TViewGeometry, public IBgndAnalyzeHost, public TChordSheetGeometry {
  Q_OBJECT
 public:
  explicit TAudioToMidiForm(QWidget* Parent = nullptr);
  ~TAudioToMidiForm() override;

  // ---- Life cycle
  void FormCreate();
  void FormShow();
  void MyIdleHandler();
  void AppException(const std::string& Message);
  void FormClose();
  void FormDestroy();

  // ---- Layout, zoom and scrolling
  void FormResize();
  void CalcHorzScrollMul();
  void HorzZoomPlusButClick();
  void HorzZoomMinusButClick();
  void HorzScrollChange();
  void HorzScrollScroll();
  void VertScrollChange();
  void VertScrollScroll();
  void PinLocMarker(int32_t NewX);
  bool SampToHorzPixel(int32_t SampLocation, int32_t& HorzPixel) const;
  int32_t HorzPixelToSamp(int32_t HorzPixel) const;
  void HorzPixelToBarInfoIdx(int32_t HorzPixel, int32_t& BarIdx, int32_t& Eighth) const;
  void HorzPixelToNearestBarlineIdx(int32_t HorzPixel, int32_t& BarIdx) const;
  void InvalidateAudioPanelParts(bool DoWavPB, bool DoPosPB, bool DoNotesPB, bool DoCStripPB, bool DoCSheetPB);
  void CalcCurScreenNotesAndChords();

  // ---- What the background analysis asks of the window (called on the worker, except the last)
  bool PlaybackIsRunning() override;
  void SyncUpdateChords() override;
  void ServePendingCalls() override;

  // ---- Fields
  bool QVLExchangeWasSaved = false;
  std::unique_ptr<TBitBack> PosBB, WavBB, CStripBB, NotesBB, CSheetBB;
  std::unique_ptr<TFilterBank> FilterBankFgnd, FilterBankBgnd;
  std::unique_ptr<TAnalysisDriver> AnalysisDriver;          // analyses with the two banks
  std::unique_ptr<TBGndAnalyzeThread> BgndAnalyzeThread;    // created at the first showing
  uint32_t TheDblClickTime = 0;
  int32_t SampLocMarkerLeftLimit = 0;
  int32_t SampLocMarkerRightLimit = 0;
  std::string HelpFileFName;
  std::string VidHelpURLName;

  // The views' drawing, installed by their modules; a view without one keeps a blank buffer.
  TViewDraw WavPBDraw, PosPBDraw, CStripPBDraw, NotesPBDraw, CSheetPBDraw;

  // ---- Controls (names as the rest of the program refers to them)
  QWidget* ClientPanel = nullptr;
  QFrame* TopPanel = nullptr;
  QPushButton *PlayButton = nullptr, *StopButton = nullptr, *SetBar1But = nullptr, *F8Button = nullptr;
  QPushButton *OKBut = nullptr, *CancelBut = nullptr, *VidHelpBtn = nullptr, *HelpBtn = nullptr;
  QPushButton* DebugDisplayBut = nullptr;
  QGroupBox* DispRG = nullptr;
  std::array<QRadioButton*, 2> DispRGItems{};  // chord sheet, note bars
  QFrame *Bevel1 = nullptr, *Bevel2 = nullptr, *Bevel3 = nullptr, *Bevel4 = nullptr;
  QLabel *AvgTempoNameLabel = nullptr, *AvgTempoLabel = nullptr;
  QLabel *TimeSigLabel = nullptr, *TimeSigSlashLabel = nullptr;
  QComboBox *TimeSigNumCombo = nullptr, *TimeSigDenomCombo = nullptr;
  QLabel* KeySigLabel = nullptr;
  QComboBox* KeySigCombo = nullptr;
  QLabel *FineTuneLabel = nullptr, *FineTuneCentsTSDummy = nullptr;
  TTextSlider* FineTuneCentsTS = nullptr;  // created in the placeholder's place, last of all

  QFrame* AudioPanel = nullptr;
  TPaintBox *WavPB = nullptr, *PosPB = nullptr, *CStripPB = nullptr;
  TMarkerButton* LocMarkerSpdBut = nullptr;
  QToolButton *HorzZoomMinusBut = nullptr, *HorzZoomPlusBut = nullptr;
  TPagedScrollBar* HorzScroll = nullptr;

  QFrame* CSPanel = nullptr;
  TPaintBox *CSheetPB = nullptr, *NotesPB = nullptr;
  QScrollBar* VertScroll = nullptr;
  QToolButton *CSheetVertPlusBut = nullptr, *CSheetVertMinusBut = nullptr;
  QLineEdit* InplaceEdit = nullptr;

  QFileDialog* OpenDlg = nullptr;
  QTimer* IdleTimer = nullptr;

  // ---- Main menu
  QMenu* File_MI = nullptr;
  QAction *File_OpenAudio_MI = nullptr, *Exit_MI = nullptr;
  QMenu* Analysis_MI = nullptr;
  QAction *Analysis_ShowAudioBeatlines_MI = nullptr, *Analysis_ShowBarTempo_MI = nullptr;
  QMenu* Analysis_ShowChords_MI = nullptr;
  QAction *Analysis_ShowChords_OneChordPerBar_MI = nullptr, *Analysis_ShowChords_TwoChordsPerBar_MI = nullptr;
  QAction* Analysis_ShowChords_EighthBassNotes_MI = nullptr;
  QMenu* Analysis_NumChordNotes_MI = nullptr;
  std::array<QAction*, 7> Analysis_NumChordNotes_Items{};  // "2".."8", tags 2..8
  QMenu* Analysis_NumBassNotes_MI = nullptr;
  std::array<QAction*, 2> Analysis_NumBassNotes_Items{};  // "1", "2"
  QMenu* Analysis_NoteText_MI = nullptr;
  QAction *Analysis_NoteText_Name_MI = nullptr, *Analysis_NoteText_Octave_MI = nullptr;
  QAction *Analysis_NoteText_MIDINum_MI = nullptr, *Analysis_NoteText_Vel_MI = nullptr;
  QMenu* Analysis_BeatDetSens_MI = nullptr;
  QAction *Analysis_BeatDetSens_3dB_MI = nullptr, *Analysis_BeatDetSens_6dB_MI = nullptr;
  QMenu* Analysis_TempoBarTolerance_MI = nullptr;
  QAction *Analysis_TBTol_8_MI = nullptr, *Analysis_TBTol_8T_MI = nullptr, *Analysis_TBTol_16_MI = nullptr;
  QAction *Analysis_TBTol_16T_MI = nullptr, *Analysis_TBTol_32_MI = nullptr, *Analysis_TBTol_32T_MI = nullptr;
  QAction* Analysis_TBTol_OFF_MI = nullptr;
  QMenu* Analysis_BassSplit_MI = nullptr;
  std::array<QAction*, 13> Analysis_BassSplit_Items{};  // "E3".."E4", tags 40..52
  QAction *Analysis_HarmScaling_MI = nullptr, *Analysis_DeClam_MI = nullptr;
  QAction* Analysis_AttenuateBassHarms_MI = nullptr;
  QMenu* Help_MI = nullptr;
  QAction *Help_ShowHelp_MI = nullptr, *Help_ShowVideoHelp_MI = nullptr, *Help_About_MI = nullptr;

  // ---- Popup menus
  QMenu* AudRtClickMenu = nullptr;
  QAction *AudRtClickMenu_SetBarOne_MI = nullptr, *AudRtClickMenu_InsertBarline_MI = nullptr;
  QAction *AudRtClickMenu_DeleteBar_MI = nullptr, *AudRtClickMenu_ChangeTimesig_MI = nullptr;
  QAction* AudRtClickMenu_ResetBarLines_MI = nullptr;
  QMenu* AudRtClickMenu_JumpTo_MI = nullptr;
  QAction *AudRtClickMenu_JumpTo_Bar1_MI = nullptr, *AudRtClickMenu_JumpTo_WavStart_MI = nullptr;
  QAction* AudRtClickMenu_JumpTo_WavEnd_MI = nullptr;
  QAction* AudRtClickMenu_EstimateTuning_MI = nullptr;

  QMenu* AvgTempoRtClickMenu = nullptr;
  QAction *AvgTempo_FasterTempo_MI = nullptr, *AvgTempo_SlowerTempo_MI = nullptr;
  QAction *AvgTempo_DoubleTempo_MI = nullptr, *AvgTempo_HalfTempo_MI = nullptr;
  QMenu* AvgTempo_TempoTrackRangePct_MI = nullptr;
  std::array<QAction*, 18> AvgTempo_TempoTrackRangePct_Items{};  // 1..10 %, 15..50 %

  QMenu* CSRtClickMenu = nullptr;
  QMenu* CSRtClickMenu_NumCols_MI = nullptr;
  std::array<QAction*, 4> CSRtClickMenu_NumCols_Items{};  // 2, 4, 6, 8
  QMenu* CSRtClickMenu_RowHeight_MI = nullptr;
  std::array<QAction*, 7> CSRtClickMenu_RowHeight_Items{};  // CSRtClickMenu_RowHeight_10_MI .. _70_MI
  QAction *CSRtClickMenu_EditChord_MI = nullptr, *CSRtClickMenu_UnEditChord_MI = nullptr;
  QAction* CSRtClickMenu_RemoveAllChordEdits_MI = nullptr;

  // ---- Chord sheet and note-bar view (AudioToMidiFormChordSheet.cpp, AudioToMidiFormNoteBars.cpp)
  // The sheet's layout state (CSNumCols, CSCellHeight, the row tables, the visible rows) is the
  // TChordSheetGeometry base. Every change of the bar table, a part marker, the sheet's shape or
  // the window size calls AssignCSRects before repainting.
  void AssignCSRects();
  void CalcCSheetVOffset();
  // Hit test of a CSheetPB point; False (BarIdx = BarInfoAryNumBars) when it lies on no bar.
  bool CSheetPixelToBarAndEighthIdx(int32_t X, int32_t Y, int32_t& BarIdx, int32_t& EighthIdx,
                                    int32_t& SampLocation, bool& PartMarkerClicked);
  void SetPartMarker(int32_t BarIdx, bool IncThePartMarker, int32_t NewValue);
  void CSheetPBPaint(QPainter& P);
  // Buttons: every button held, the pressed one included; X, Y in CSheetPB pixels.
  void CSheetPBMouseDown(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers, int32_t X, int32_t Y);
  void DispRGClick();
  void ShowHideChordSheet();
  void CSheetVertPlusButClick();
  void CSheetVertMinusButClick();
  void CSRtClickMenu_NumCols_2_MIClick(QAction* Item);
  void CSRtClickMenu_RowHeight_10_MIClick(QAction* Item);
  void CSRtClickMenuPopup();
  void NotesPBPaint(QPainter& P);
  void NotesPBMouseUp();
  // Installs both views' drawing and connects their mouse, buttons and menu items.
  void InstallLowerPanelViews();
  QPoint CSRtClickPt;  // last right-click on the sheet, CSheetPB coordinates with a song

  // ---- Audio panel views (AudioToMidiFormWaveform.cpp, AudioToMidiFormRuler.cpp, AudioToMidiFormChordStrip.cpp)
  // The waveform with its onset lines and bar tempos, the bar ruler where barlines are dragged,
  // and the chord strip that scrubs the play position. The drag state is in app/BarRuler.h.
  void WavPBPaint(QPainter& P);
  void PosPBPaint(QPainter& P);
  // Buttons: every button held, the pressed one included; X in view pixels.
  void PosPBMouseDown(Qt::MouseButtons Buttons, int32_t X);
  void PosPBMouseMove(Qt::MouseButtons Buttons, int32_t X);
  void PosPBMouseUp();
  void CStripPBPaint(QPainter& P);
  void CStripPBMouseDown(Qt::MouseButtons Buttons, int32_t X);
  void CStripPBMouseMove(int32_t X);
  void CStripPBMouseUp();
  // Installs the three views' drawing and routes their mouse events to the handlers above.
  void InstallAudioPanelViews();
  int32_t PosPBTag = 0;     // 1 while a barline drag is under way; the play and pause keys clear it
  // Ends a barline drag under way, so that its release only restores the arrow cursor. Whatever
  // changes the grid calls it first: a drag's range and bar belong to the grid it was grabbed on.
  void EndBarlineDrag() { PosPBTag = 0; }
  int32_t CStripPBTag = 0;  // 1 while the strip scrubs; the marker's release and double click clear it
  // The buttons that keep a gesture of the audio panel on (the ruler's barline drag, the strip's
  // scrub, the marker's drag), none while none is held.
  Qt::MouseButtons HeldGestureButtons() const;
  // Ends the gestures of the audio panel under way as their releases would. A popup or a modal
  // window that opens during one takes its release, and so does the close question.
  void EndHeldGestures();


  // Playback (AudioToMidiFormPlayback.cpp)
  // The transport buttons, the position marker, the Jump To items and the following of the
  // play position by the marker, the waveform and the chord sheet. The play state machine and
  // the stream are in app/Playback.h; these handlers lend it the window.
  // Sender LocMarkerSpdBut (the play keys, the marker's double click) starts a stopped song
  // from the marker; any other sender from its start.
  void PlayButtonClick(QObject* Sender = nullptr);
  // Stop and return to frame 0; also the step before loading, sending back and closing.
  void StopButtonClick();
  // The one way the user interface sets the play position; kept inside the song.
  void BSetOutIdx(int32_t SampLoc, bool XFade);
  void UpdateOnscreenPlaybackPos(int32_t SampLocation);
  // CurBarIdx and CurHalfBarIdx taken from a frame (the vertical scroll bar and the sheet's
  // highlight follow them); the marker and the views stay where they are.
  void SetCurBarAndHalfOfPos(int32_t SampLocation);
  // X in marker-button pixels.
  void LocMarkerSpdButMouseDown(Qt::MouseButtons Buttons, int32_t X);
  void LocMarkerSpdButMouseMove(int32_t X);
  void LocMarkerSpdButMouseUp();
  void AudRtClickMenu_JumpTo_Bar1_MIClick();
  void AudRtClickMenu_JumpTo_WavStart_MIClick();
  void AudRtClickMenu_JumpTo_WavEnd_MIClick();
  void IdleTimerTimer();
  // The playback-position step of the idle handler and the timer.
  void PlaybackPositionStep();
  // Opens the output stream for a song just read (the frame size taken from it first) and
  // enables Play only when it opened.
  void OpenOutputStreamForSong(TBeatMapStretch& Song);
  // Connects the transport, the marker, the Jump To items and the timer.
  void InstallPlayback();
  uint32_t LastLocMarkerMouseDownTime = 0;  // clock of the last marker press; 0 after a double click

  // ---- Analysis settings and keys (AudioToMidiFormSettings.cpp, AudioToMidiFormKeys.cpp)
  // The Analysis menu, the average-tempo popup, the key list and the fine-tune slider. The
  // settings that shape an eighth's notes (bass split, de-clam, bass-harmonic attenuation) live
  // on AnalysisDriver, harmonic scaling in the two banks; the view settings are these fields.
  bool ShowAudioBeatLines = true;
  bool ShowBarTempo = true;
  bool ShowBarChordsOnly = false;
  bool ShowEighthBass = true;
  int32_t NumChordNotesToDisplay = 5;
  int32_t NumBassNotesToDisplay = 1;
  bool ShowNoteName = true;
  bool ShowNoteOctave = false;
  bool ShowNoteNum = false;
  bool ShowNoteVel = false;
  int32_t KeyLatencyMs = 17;       // subtracted from a tapped barline while the stream runs
  bool TrackingFineTune = false;   // a left-button drag of the fine-tune slider is under way
  // Start-up values of every setting, with their menu check marks.
  void SetAnalysisSettingsDefaults();
  // The check marks of the per-song settings from the song's values: onset sensitivity,
  // tempo/barline tolerance and tempo-tracking range.
  void CheckSongTempoSettingItems();
  // The check marks of the settings of the per-eighth analysis (bass split, bass-harmonic
  // attenuation, de-clam, harmonic scaling) from the values in force.
  void CheckAnalysisSettingItems();
  void Analysis_BassSplit_40_MIClick(QAction* Item);
  void Analysis_AttenuateBassHarms_MIClick();
  void Analysis_DeClam_MIClick();
  void Analysis_HarmScaling_MIClick();
  void KeySigComboChange();
  void FineTuneCentsTSValueChanged();
  void FineTuneCentsTSMouseDown(Qt::MouseButton Button);
  void FineTuneCentsTSMouseUp();
  void Analysis_NoteText_Name_MIClick();
  void Analysis_NoteText_Octave_MIClick();
  void Analysis_NoteText_MIDINum_MIClick();
  void Analysis_NoteText_Vel_MIClick();
  void Analysis_NumChordNotes_2_MIClick(QAction* Item);
  void Analysis_NumBassNotes_1_MIClick(QAction* Item);
  void Analysis_ShowAudioBeatlines_MIClick();
  void Analysis_ShowBarTempo_MIClick();
  void Analysis_ShowChords_OneChordPerBar_MIClick();
  void Analysis_ShowChords_TwoChordsPerBar_MIClick();
  void Analysis_ShowChords_EighthBassNotes_MIClick();
  void Analysis_BeatDetSens_3dB_MIClick();
  void Analysis_TBTol_16T_MIClick(QAction* Item);
  void AvgTempo_FasterTempo_MIClick();
  void AvgTempo_SlowerTempo_MIClick();
  void AvgTempo_DoubleTempo_MIClick();
  void AvgTempo_HalfTempo_MIClick();
  void AvgTempo_TempoTrackRP_1_MIClick(QAction* Item);
  // Connects the menu items, the key list and the fine-tune slider to the handlers above.
  void InstallAnalysisSettings();
  // Parks the background analysis, stores a new analysis setting and clears every eighth's
  // analysis and the unlocked chords under the analysis lock, analyses the visible bars again
  // and restarts the background analysis at bar 0. False, storing nothing, while the song is
  // not ready (SongIsReady).
  bool AnalysisRestart(const std::function<void()>& StoreNewValue);
  // A command: commits an open chord edit, pauses playback, parks the background analysis and,
  // under the hourglass, runs Change, which takes the tempo again and lays a new grid; then shows
  // the average tempo, lays the chord sheet out, draws all five views and restarts the
  // background analysis at bar 0. Callers check that the song is ready.
  void RelayGridForTempoSetting(const std::function<void(TBeatMapStretch&)>& Change);
  // Every key pressed while the window or one of its controls has the focus comes here first;
  // Key is a Windows virtual-key code, set to 0 when the key is consumed.
  void FormKeyDown(int32_t& Key, Qt::KeyboardModifiers Shift);
  // Routes the window's key presses to FormKeyDown ahead of the focused control.
  void InstallKeyPreview();

  // ---- Song opening and sending back (AudioToMidiFormSong.cpp, AudioToMidiFormSendBack.cpp)
  // Opens InputName: a new song object reads it, the output stream is reopened for it and the
  // song is set up. True when the file was read. Callers park the background analysis and stop
  // playback first.
  bool OpenWavInFile();
  // The set-up after a successful read, with the host's earlier results; nothing without a song.
  void UpdateWaveDisplayAfterWaveLoad();
  // File > Open (developer switch): a file chosen by hand, without the host's data.
  void File_OpenAudio_MIClick();
  void OKButClick();
  void CancelButClick();
  void Exit_MIClick();
  // Asked before every close (CanClose arrives True): sends the results or not, as the user says.
  // A close that arrives while a command runs (a song loading among them) is refused and asked
  // again once the command has returned. The question is a command of its own, and a close that
  // goes ahead runs FormClose inside it.
  void FormCloseQuery(bool& CanClose);
  // Connects OK, Cancel, File > Open and File > Exit.
  void InstallSendBack();
  // A song object exists, its set-up has finished and no command is running: every handler that
  // changes the song does nothing otherwise, so nothing acts on a song that a command is
  // loading, relaying, analysing or sending.
  bool SongIsReady() const;
  // A command (TCommandScope) is under way.
  bool CommandIsRunning() const { return CommandsRunning > 0; }
  // True once bar one was set by the user or restored from the host's results; False at start
  // and after a song is opened by hand. While False, sending the results first warns.
  bool UserHasDefinedTheBar1 = false;
  bool OpenDlgFolderChosen = false;  // File > Open has set the dialog's first folder

 private:
  void AnalyzeWholeSongForSending();
  // Writes both exchange files. True when the window may close: they were written, or they could
  // not be and the user chose to leave without sending (either way QVLExchangeWasSaved is set, so
  // the close that follows asks nothing). False when the user chose to try again.
  bool SendResultsToHost(bool UserClickedOK);
  // Frees the song object and the analysis's hold on it, closing first a stream whose refused
  // stop may have left it rendering the song.
  void FreeSong();

  // A command whose progress window, questions or repaints let window messages through holds
  // one of these while it runs. Meanwhile the main window's input is dropped (presses, keys,
  // the wheel, context menus and its shortcuts; the command's own dialogs and message boxes keep
  // theirs), and a close that arrives is refused (it would send the results, or close the window,
  // under the command's feet) and asked again once the outermost command has returned.
  class TCommandScope {
   public:
    explicit TCommandScope(TAudioToMidiForm& Form);
    ~TCommandScope();
    TCommandScope(const TCommandScope&) = delete;
    TCommandScope& operator=(const TCommandScope&) = delete;

   private:
    TAudioToMidiForm& Form;
  };
  // Runs a question or dialog that comes before a change as part of a command: a close that
  // arrives while it is open waits until the handler that asked has made the change, or the
  // results it sends would hold what the change is about to replace.
  template <class TAsk>
  auto AskAsCommand(TAsk&& Ask) {
    const TCommandScope Asking(*this);
    return Ask();
  }
  int32_t CommandsRunning = 0;
  bool CloseWaiting = false;  // a close was refused while a command ran
  std::unique_ptr<QObject> CommandInputBlocker;  // while the outermost command runs

 public:
  // ---- Editing commands (AudioToMidiFormChordEdit.cpp, AudioToMidiFormGridEdit.cpp)
  // The in-place chord editor over a half-bar cell of the chord sheet and the sheet popup's edit
  // commands; the user's commands that change the bar grid (bar one, tapped, inserted and
  // deleted barlines, a range's time signature, Reset Barlines, the default time-signature
  // lists). Every grid command parks the background analysis, changes the table under the
  // analysis lock, lays the chord sheet out, repaints all five views and restarts the analysis
  // at the first bar it touched.
  int32_t InplaceEdit_State = 0;       // 0 no edit open, 1 a half-bar chord is being typed
  int32_t InplaceEdit_BarIdx = 0;
  int32_t InplaceEdit_HalfBarIdx = 0;
  std::string FirstInplaceEditText;    // the half bar's text when the edit opened
  std::string LastInplaceEditText;     // the last commit's trimmed text, kept when it was refused
  bool NeedToHideInplaceEdit = false;  // Enter was pressed: the next idle pass commits
  // Opens the editor on half HalfBarIdx (-1 and 2 step into the neighbouring bars) of bar BarIdx
  // with AlternateInputText, or the half's own text when that is empty; the text all selected or
  // the caret after it. Beyond the first or last bar nothing opens and both texts are cleared.
  void EnterInplaceEditing(int32_t EditState, int32_t BarIdx, int32_t HalfBarIdx, const std::string& AlternateInputText,
                           bool SelectTheText);
  // Closes the editor and stores what it holds. True when an open edit was accepted (unchanged,
  // emptied or a chord); False when none was open or the text is not a chord.
  bool PossiblyStopInplaceEditing();
  // Playback pauses before a command changes the grid or the chords.
  void PauseIfPlaying();
  void CSRtClickMenu_EditChord_MIClick();
  void CSRtClickMenu_UnEditChord_MIClick();
  void CSRtClickMenu_RemoveAllChordEdits_MIClick();
  // An edit that Enter marked for committing: committed now, with a beep when the text was
  // refused. The idle pass calls it when no command runs; commands that send the chords call it
  // first.
  void CommitEnteredInplaceEdit();
  // Connects the chord-sheet popup's edit items and the idle commit.
  void InstallChordEditing();

  QPoint AudRtClickPt;  // screen point of the last right-click on the audio panel
  // The frame under that point as the popup opened, which its items act on; none when the popup
  // opened without a ready song.
  std::optional<int32_t> AudRtClickSamp;
  // Any mouse button on the buttons, and the F6 and F8 (NumPad +, Tab) keys.
  void SetBar1ButMouseDown();
  void F8ButtonMouseDown();
  void AudRtClickMenuPopup();
  void AudRtClickMenu_SetBarOne_MIClick();
  void AudRtClickMenu_InsertBarline_MIClick();
  void AudRtClickMenu_DeleteBar_MIClick();
  void AudRtClickMenu_ChangeTimesig_MIClick();
  void AudRtClickMenu_ResetBarLines_MIClick();
  void TimeSigNumComboChange();
  void TimeSigDenomComboChange();
  // The one warning before a rebuild of the whole grid that drops the user's barlines; True to go
  // ahead (without a song, False). Asked as a command: a close waits until the rebuild is done.
  bool AskUserIfOkToEraseGbls(const std::string& FunctionStr);
  // Connects the two buttons, the audio popup's grid items and the default time-signature lists.
  void InstallGridCommands();

 private:
  // Bar one at a frame: the first time a fresh grid from it, afterwards the nearest barline made
  // bar one and moved there.
  void SetBarOneAt(int32_t Frame);
  // The grid-edit protocol around Change, which edits the table under the analysis lock and
  // returns the first bar it touched (0 for a rebuild of the whole grid). With SingleBarlines
  // the average tempo is taken again and shown.
  void RunGridEdit(bool SingleBarlines, const std::function<int32_t(TBeatMapStretch&)>& Change);
  // The first bar one the user gives: a fresh grid from it.
  void RebuildGridFromBarOne(int32_t Bar1Samp);
  // A new default time signature and a fresh grid in it.
  void ApplyDefaultTimeSig(int32_t Numerator, int32_t Denominator);
  // The audio popup's frame and the bar that holds it in the grid as it stands; False when the
  // popup opened without a ready song.
  bool AudRtClickBar(int32_t& Frame, int32_t& BarIdx) const;

 public:
  // ---- Help and tuning estimate (AudioToMidiFormHelp.cpp, AudioToMidiFormTuning.cpp)
  // The manual, the video tutorial, the about box, the developer button's dump window, and the
  // audio popup's tuning estimate of the bar under its point.
  void VidHelpBtnClick();
  void HelpBtnClick();
  void Help_About_MIClick();
  void DebugDisplayButClick();
  // Measures the tuning of the bar under AudRtClickPt with FilterBankFgnd (the background
  // analysis parked, playback paused) and shows it; accepted, it becomes the song's fine tuning
  // and all analysis starts again from bar 0; rejected, everything stays and the background
  // analysis goes on where it stood.
  void AudRtClickMenu_EstimateTuning_MIClick();
  // Connects the help buttons and items, the developer button and the Estimate Tuning item.
  void InstallHelpAndTuning();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // Layout (AudioToMidiFormLayout.cpp)
  void BuildControls();
  void BuildTopPanel();
  void BuildAudioPanel();
  void BuildCSPanel();
  void BuildMenus();
  void BuildPopupMenus();
  void LoadTexts();
  // Views (AudioToMidiFormGeometry.cpp)
  void PaintView(TPaintBox* PB, TBitBack* BB, bool& InPaint, const TViewDraw& Draw, bool NeedsVisible);
  void ConnectViews();
  void ZoomAroundPlayPosition(double NewZoomFrac);

  // Set once destruction has begun: a repaint request of the worker is then only answered.
  std::atomic<bool> Destroyed{false};
  // Ends the audio panel's gestures whose release went to another window.
  std::unique_ptr<Platform::TGestureEndWatch> GestureEndWatch;
};

// Runs one event delivery; an exception that escapes it goes to the main window's exception
// handler (shown once, then the main window is closed through the close question). The
// application's notify override delivers every event through it.
bool DeliverGuarded(const std::function<bool()>& Deliver);
