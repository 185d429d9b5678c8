#pragma once
// The song object: one loaded audio file held in memory, its onsets in four bands, the tempo
// estimated from them, and the bar grid laid over them. The main window owns the single
// instance and replaces it for every file it opens.
#include <atomic>
#include <cstdint>
#include <string>

#include "common/SampleConversion.h"

struct sf_private_tag;
struct SF_INFO;

// Band codes of a cue.
constexpr int16_t CUE_BAND_FULLRANGE = 0;
constexpr int16_t CUE_BAND_BASS = 1;
constexpr int16_t CUE_BAND_MID = 2;
constexpr int16_t CUE_BAND_HI = 3;
constexpr int16_t CUE_BAND_WAVSTART = 4;

// One onset.
struct TCue {
  int32_t SampIdx;             // frame of the onset
  double QuarterNoteOnTime;    // kept for the record layout; nothing uses it
  int32_t SampDur;             // frames to the next cue (the last cue: to the end of the audio)
  int16_t PeakAmp;             // envelope value at the onset, 0..32767
  int16_t Band;                // CUE_BAND_*
  double Tempo;                // quarter notes per minute estimated here
  double TempoQNDurInSamps;    // quarter-note length in frames estimated here
};
using PCueAr = TCue*;

// Candidate indices of FindBestBarDur, in tie-break order.
constexpr int FBBD_LO_IDX = 0;
constexpr int FBBD_LO_INTERP_IDX = 1;
constexpr int FBBD_MID_IDX = 2;
constexpr int FBBD_HI_INTERP_IDX = 3;
constexpr int FBBD_HI_IDX = 4;
constexpr int FBBD_NUM_CANDIDATES = 5;

// The candidate bar lengths of one bar fit, each with its confidence (the summed closeness of the
// beats that count), and the index of the one chosen.
struct TBarDurCandidates {
  int64_t Len[FBBD_NUM_CANDIDATES] = {};
  double Confidence[FBBD_NUM_CANDIDATES] = {};
  int Chosen = FBBD_MID_IDX;
};

// Song-wide tempo values, in quarter notes per minute.
extern double MedianTempo;
extern double AverageTempo;
extern double AvgTempo_TempoTrackRangeMul;
// Puts the song-wide tempo values back to their program-start values.
void ClearTempoGlobals();

class TBeatMapStretch {
 public:
  TBeatMapStretch();
  ~TBeatMapStretch();
  TBeatMapStretch(const TBeatMapStretch&) = delete;
  TBeatMapStretch& operator=(const TBeatMapStretch&) = delete;

  // ---- Audio file reading (BeatMapStretchRead.cpp)
  // Reads the whole file and finds its broadband onsets. False leaves no audio in the object.
  bool ReadAndParseInWavFile(const std::string& TheFileName);

  // ---- Onset detection (BeatMapStretchOnsets.cpp)
  void CalcPCueAry();
  bool CalcAuxCueAry(int16_t Band, int32_t LookAheadMs);
  void MakeMultiBandCueList();
  void MergeAllBands();
  void PruneCues();
  // The detector: turns the 16-bit mono work buffer (consumed) into a cue list that replaces
  // ThePCueAry / NumCues.
  bool CalcBeatMap(int16_t* PEnvInt, int32_t NumSampFrames, int32_t LookAheadMs,
                   bool OutputIsEarlyByLookAheadMs, int16_t Band, PCueAr& ThePCueAry,
                   int32_t& NumCues, const std::string& ProgressStr);
  bool FindNearestCue(int32_t InSampPos, int32_t WindSizeInSamps, int32_t& OutCueIdx,
                      int32_t& OutCueSampPos) const;

  // ---- Tempo estimation (BeatMapStretchTempo.cpp)
  // ChosenTestTempo, when given, receives the whole test tempo whose windows the estimate comes from.
  double GuessTempo(int32_t BeatNum, int32_t MinTempo, int32_t MaxTempo,
                    double& QuarterNotePeriodInSamps, int32_t* ChosenTestTempo = nullptr);
  double CalcMedianTempo(int32_t MinTempo, int32_t MaxTempo);
  double CalcTempoMap_CueTempos(int32_t MinTempo, int32_t MaxTempo);

  // ---- Bar one and bar length (BeatMapStretchBarFit.cpp)
  int32_t GuessTheBarOneSample() const;
  void FindBestBarDur(int32_t NumEighths, int32_t InvBeatSize, int32_t BarStartSamp,
                      int32_t& BarDurSamps) const;
  // The candidates FindBestBarDur weighs for a proposed length, their confidences and the one it
  // takes. False when the proposal stays as it is without any scoring.
  bool ScoreBarDurCandidates(int32_t NumEighths, int32_t InvBeatSize, int32_t BarStartSamp,
                             int32_t BarDurSamps, TBarDurCandidates& Fit) const;
  double ScoreASampSpacing(int32_t StartScanCueIdx, int32_t SampInc, int32_t Iterations,
                           int32_t MatchBand) const;

  // Bar table, barline editing and full layout
  // (BarTable.cpp, BarlineEdit.cpp, BarLayout.cpp; they edit the globals of timeline/BarTable.h)

  // Clears parts of all 2001 records; locked chords keep their text and value.
  void BarInfoClearAll(bool ClearGBLs, bool ClearChords, bool ClearAnalysisFrames,
                       bool ClearEverythingElse);
  // Drops the analysis and the unlocked chords of one bar, backing up the chord texts first.
  void BarInfoClearOne(int32_t BarIdx);
  int32_t BarInfoCountGBLs() const;
  void UpdateBar1IdxAndBar1Samp(int32_t NewBar1Idx);
  // The bar in use containing a frame: 0 before bar 1, the last bar at or after its start.
  int32_t BarInfoFindBarIdxOfSamp(int32_t TargetSamp) const;
  // Numbers the bars relative to NewBar1Idx, which becomes bar one; an index outside the bars
  // in use changes nothing.
  void BarInfoRenumberBars(int32_t NewBar1Idx);
  // New meter for bars StartBar..EndBar (clamped to the bars in use), keeping starts and lengths.
  void SetBarRangeTimeSig(int32_t TSNum, int32_t TSDen, int32_t StartBar, int32_t EndBar);
  // Loudness of every eighth, SongRMS, MaxRMS and InvMaxRMS.
  void CalcBarInfoRMS();
  // AverageTempo from the inner bars' tempos when that mean is plausible; returns AverageTempo.
  double CalcAvgTempoFromEditedBarlines();
  // Drops up to 8 too-fast bars at the end; True when any was dropped.
  bool PruneBadBarlinesFromTheEnd();
  // Average eighth length, in frames, of the run of agreeing bars from one end of the range.
  double CalcAvgEighthSpanOfABarRange(int32_t StartBar, int32_t EndBar, bool ForwardDirection) const;

  // Whether a barline move ends with the loudness pass over the whole song. A caller moving many
  // barlines in a row defers it and runs CalcBarInfoRMS once after the last of them; until then
  // the loudness of the bars laid out anew is 0.
  enum class TLoudnessPass { Run, Deferred };
  // Moves the barline that starts bar MovBarlineIdx to a frame and re-lays the bars after it
  // up to the next user-set barline or the end of the song.
  void BarInfoMoveBarline(int32_t MovBarlineIdx, int32_t MovBarlineSamp,
                          TLoudnessPass Loudness = TLoudnessPass::Run);
  // Splits bar InsBarlineIdx at a frame inside it.
  void BarInfoInsertBarline(int32_t InsBarlineIdx, int32_t InsBarlineSamp);
  // Removes the barline that starts bar DelBarlineIdx; the bar joins the one before it.
  void BarInfoDeleteBarline(int32_t DelBarlineIdx);

  // Lays a fresh grid over the whole song from bar one at Bar1Samp; Bar1CueAryIdx receives the
  // onset nearest bar one.
  void BarInfoCalcFull_New(int32_t Bar1Samp, int32_t& Bar1CueAryIdx, int32_t TSNumerator,
                           int32_t TSDenominator);

 private:
  void RenumberRelativeToBar1(int32_t Bar1Idx);
  // Bar length in frames at a tempo for the given meter, at least 1.
  int32_t BarLenAtTempo(double Tempo, int32_t TSNumerator, int32_t TSDenominator) const;
  // The tempo a fresh layout starts from at onset CueIdx.
  double LayoutStartTempo(int32_t CueIdx) const;
  // FindBestBarDur for a bar whose proposed barline lies inside the audio; at least 1 frame.
  void FitBarDur(int32_t NumEighths, int32_t InvBeatSize, int32_t BarStartSamp,
                 int32_t& BarDurSamps) const;

 public:
  // End of bar table, barline editing and full layout

  // ---- Host exchange files (HostExchange.cpp)
  // Rebuilds both exchange images from the bar table and the song-wide values and writes both
  // files; KeyNum is the song key. False when either file could not be written (the host's two
  // files are then left as they were), so the caller can tell the user instead of closing as if
  // the results had been sent.
  bool SaveQVLExchange(bool UserClickedOK, bool ShowBarChordsOnly, uint8_t KeyNum);
  // The way back: lays the bar table from the grid the main exchange image carries, as
  // SaveQVLExchange wrote it, when that grid describes this song (HostExchange.cpp lists what
  // decides it): every bar's meter, eighths, length, number and user-set barline, bar one and
  // the default time signature, then the loudness. False leaves the table and the defaults as
  // they were. Whether the image holds results the user sent is the caller's to decide.
  bool LayGridFromQVLExchange();

  // ---- File facts
  std::string InWavFileName;
  bool InWavFileIsOpen = false;
  bool InWavFileSuccessfullyParsed = false;
  int64_t InWavFileDataSize = 0;     // bytes of the interleaved 16-bit data
  uint32_t NChannels = 0;
  bool IsStereo = false;
  int32_t SampRate = 44100;
  uint32_t SampSizeBytes = 0;
  uint32_t SampFrameSizeBytes = 0;
  double SampsPerMinute = 0.0;       // written by the tempo routines
  double SampsPerMs = 0.0;

  // ---- Audio, owned
  uint32_t AudioAryNumSampFrames = 0;
  uint32_t AudioAryNumBytes = 0;     // bytes of one 16-bit channel buffer
  PHugeSmallIntBuf PAudioAryLeft = nullptr;
  PHugeSmallIntBuf PAudioAryRight = nullptr;  // stereo files only
  PHugeFloatBuf PAudioAryMonoFloat = nullptr; // mono mix scaled to -1..1

  // ---- Onsets, owned
  PCueAr PCueAry = nullptr;
  int32_t InWavFileNumCues = 0;
  bool InWavFileCueSuccessfullyParsed = false;
  PCueAr PLoCueAry = nullptr;
  int32_t LoNumCues = 0;
  PCueAr PMidCueAry = nullptr;
  int32_t MidNumCues = 0;
  PCueAr PHiCueAry = nullptr;
  int32_t HiNumCues = 0;
  int32_t MinCueDurInSamples = 0;
  bool CueDetectSensIs3dB = false;

  // ---- Tempo settings
  double TempoBarQuantTolerance = 0.0;  // in quarter notes

  // ---- State: the background thread and the views leave the song alone until this is set.
  std::atomic<bool> ReadyToGo{false};

  // ---- Playback: crossfade length of a jump, set from the file's rate when it is read.
  int32_t MaxXFadeNumSamples = 0;
  double MaxXFadeInc = 0.0;

  // ---- Playback rendering (Playback.cpp)
  // The play position is set on the user-interface thread and advanced by the audio thread.
  // While a stream renders (between BeginStreamRendering and EndStreamRendering) a new position
  // is handed over through atomics and taken by the renderer at the start of its next buffer;
  // otherwise it takes effect at once.

  // Sets the play position (a source frame, with a fraction). With DoXFade, and the current
  // position inside the audio, the old position fades out over MaxXFadeNumSamples frames.
  void SetOutIdx(double NewOutIdx, bool DoXFade);
  // Audio thread: fills RequestedBytes of OutBuf with interleaved 16-bit frames from the play
  // position and advances it. -1 without audio (the buffer untouched); otherwise RequestedBytes,
  // or, when the position reached the end of the audio in this call, the byte offset of the
  // output frame at which it did. Past the end the frames are silent.
  int32_t GetStretchSamples(PSmallIntBuf OutBuf, int32_t RequestedBytes, bool IgnoreMasterVolumeSetting);
  // The play position to the start of a measure of the two-second measure grid plus an offset;
  // a measure outside 1..AudioAryNumMeasures() becomes 0. Stopping uses measure 1: frame 0.
  void JumpToSrcMeasure(int32_t NewMeasure, double OffsetFineAdjustSampFrames, bool DoXFade);
  // Audio thread (or any thread while no stream renders): applies a position set since the
  // last buffer. GetStretchSamples does this itself; the callback calls it first so that the
  // frame it records for the buffer is the one rendered.
  void TakeOutIdxRequest();
  // User-interface thread, around the time a stream may call GetStretchSamples on its own
  // thread: before starting it, and after it has stopped (which applies a pending position).
  void BeginStreamRendering();
  void EndStreamRendering();

  // Frames per measure of the grid (two seconds at its fixed 120 quarter notes per minute), and
  // the song's measures: its length in measures rounded, at least 1 for a song with frames.
  double DefMeasureDurationSampFrames() const;
  int32_t AudioAryNumMeasures() const;

  std::atomic<int32_t> OutIdx{0};        // next source frame to output, as last set or rendered
  std::atomic<bool> OKToPlay{true};      // silence while False
  std::atomic<int32_t> CurSrcMeasure{0}; // measure last jumped to; silence while 0
  std::atomic<uint8_t> MidiVolume{90};   // output gain (volume / 90)^2 x MasterGainMul
  double MasterGainMul = 1.0;
  double TickOffsetSampFrames = 0.0;     // the measure grid starts at the song's first frame
  static constexpr int32_t BlessedMeasure = 2;  // where a jump to measure 0 lands

 private:
  // Renderer state: the renderer's thread owns it while a stream renders.
  double StretchIdx = 0.0;               // play position with a fraction; OutIdx follows it
  int64_t RenderOutIdx = 0;
  int64_t JumpXFadeIdx = 0;              // old position fading out after a jump
  double JumpXFadeMul = 0.0;             // its weight, 1 right after the jump, falling to 0
  uint8_t LastMidiVolume = 90;
  double MidiVolumeMul = 1.0;
  // Position hand-over: the request is written as a sequence (odd while being written) so the
  // renderer never takes a half-written pair.
  std::atomic<uint32_t> OutIdxRequestSeq{0};
  std::atomic<double> OutIdxRequestPos{0.0};
  std::atomic<bool> OutIdxRequestXFade{false};
  uint32_t OutIdxRequestTakenSeq = 0;
  std::atomic<bool> StreamRendering{false};
  void ApplyOutIdx(double NewOutIdx, bool DoXFade);

 public:
  // End of playback rendering

 private:
  // The part of the read between opening and closing the file; false on any refusal.
  bool ReadOpenAudioFile(sf_private_tag* File, const SF_INFO& Info);
  void FreeAudioBuffers();
  void FreeBandCueLists();
  // The 16-bit mono copy of the song that every detector run consumes; nullptr when it
  // cannot be allocated. The caller frees it with std::free.
  int16_t* MakeMonoWorkCopy() const;
};
