#include "app/HostRestore.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/AnalysisSettings.h"
#include "common/SampleConversion.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

constexpr int32_t MaxFineTuneCents = 100;

// The shortest bar that moving barline I to Pos leaves up to the next set barline, as
// BarInfoMoveBarline lays those bars out: the bar just before a set barline keeps its end, and
// bars further from one share the span by their eighths. With no set barline ahead the move lays
// the bars after it out afresh to the end of the song, and none is squeezed between fixed ones.
double ShortestBarUpToNextSetBarline(int32_t I, int32_t Pos) {
  int32_t G = I + 1;
  while (G < BarInfoAryNumBars && !BarInfoAry[G].IsGBL) ++G;
  if (G == BarInfoAryNumBars) return std::numeric_limits<double>::infinity();
  const TBarInfo& Bar = BarInfoAry[I];
  if (G == I + 1) return static_cast<double>(Bar.EighthNoteSamp[0]) + Bar.BarDurSamps - Pos;
  int64_t Eighths = 0;
  int32_t Fewest = MaxEighthsPerBar;
  for (int32_t B = I; B < G; ++B) {
    Eighths += BarInfoAry[B].NumEighths;
    Fewest = std::min(Fewest, BarInfoAry[B].NumEighths);
  }
  const double L = static_cast<double>(BarInfoAry[G].EighthNoteSamp[0] - Pos) / static_cast<double>(Eighths);
  return CheckedRoundToInt32(Fewest * L);
}

// A locked chord with its text, shown and backed up alike (the whole bar's back-up is longer).
template <typename TBack>
void SetLockedChord(TChord& Slot, TStr32& Str, TBack& Back, const TChord& Chord) {
  const std::string Text = ChordStringOfTChord(Chord);
  Slot = Chord;
  Str.Assign(Text);
  Back.Assign(Text);
}

}  // namespace

bool QVLExchangeHoldsResults() { return QVLExchange.FileVersion > 0 && QVLExchange.QVLDataIncluded != 0; }

THostBar1KeyTune RestoreBar1KeyAndFineTune(const TBeatMapStretch& Song) {
  THostBar1KeyTune Result;
  if (!QVLExchangeHoldsResults()) return Result;
  Result.RecordUsed = true;
  const TQVLExchangeFmt& X = QVLExchange;

  if (X.Bar1Samp >= 0 && static_cast<int64_t>(X.Bar1Samp) < static_cast<int64_t>(Song.AudioAryNumSampFrames)) {
    QVL_Bar1Samp = X.Bar1Samp;
    Result.Bar1Restored = true;
  }
  QVL_Bar1_BarIdx = X.QVLBarAry_Bar1Idx >= 0 && X.QVLBarAry_Bar1Idx < MaxBarsInUse ? X.QVLBarAry_Bar1Idx : 0;

  const auto Key = static_cast<uint8_t>(static_cast<uint32_t>(X.SongKeyNum) & 0xFFu);
  SongKeyNum = Key < FirstMajorKeyNum || Key > LastKeyNum ? FirstMajorKeyNum : Key;

  SongFineTuneCents = X.SongFineTuneCents >= -MaxFineTuneCents && X.SongFineTuneCents <= MaxFineTuneCents
                          ? X.SongFineTuneCents
                          : 0;
  return Result;
}

int32_t RestoreUserBarlines(TBeatMapStretch& Song) {
  const TQVLExchangeFmtS& S = QVLExchangeS;
  if (S.FileVersion <= 0) return 0;

  // The older layout has no element for bar 2000's successor, so it holds one bar fewer.
  const int32_t MostBars = S.FileVersion <= 2 ? MaxBarsInUse - 1 : MaxBarsInUse;
  if (BarInfoAryNumBars > MostBars) BarInfoAryNumBars = MostBars;

  const int64_t NumFrames = Song.AudioAryNumSampFrames;
  const int32_t Bar1Idx = QVL_Bar1_BarIdx;
  const int32_t Bar1Samp = QVL_Bar1Samp;
  const int32_t LastIdx = BarInfoAryNumBars;  // one past the bars in use, as the host may store
  // The shortest bar a drag can leave: one eighth at the average tempo. A stored barline that
  // leaves a bar shorter than that is damage, not an edit; put back, it would squeeze bars to a
  // few frames or none, and send the host tempos no song has.
  const double ShortestBar = Song.SampsPerMinute / (2.0 * AverageTempo);
  int32_t Moved = 0;
  for (int32_t I = 0; I <= LastIdx; ++I) {
    const int32_t Pos = S.GblSampPos[GblSampPosElementOfBar(S.FileVersion, I)];
    if (Pos == 0 || Pos == Bar1Samp) continue;
    // Bar 0 has no barline to move, and an index past the grid names no bar of this song.
    if (I < 1 || I >= BarInfoAryNumBars) continue;
    if (Pos < 0 || Pos >= NumFrames) continue;
    // The bar this barline closes, from the barline before it as restored so far (a barline at
    // or before that one is out of order and fails this too), and every bar it leaves up to the
    // next set barline: a barline before bar one also opens the bars up to bar one. Bar 0 before
    // a later bar one is the partial bar from the song's start, which can rightly be shorter (the
    // ruler lets barline 1 go down to its second eighth): it only has to stay in order.
    const double ShortestClosed = I == 1 && Bar1Idx > 0 ? 1.0 : ShortestBar;
    if (!(static_cast<double>(Pos) - BarInfoAry[I - 1].EighthNoteSamp[0] >= ShortestClosed)) continue;
    if (!(ShortestBarUpToNextSetBarline(I, Pos) >= ShortestBar)) continue;
    // Bar one stays where it lies: a barline before it must stay before it, and bar one's own
    // barline can only be bar one's frame.
    if (I == Bar1Idx || (I < Bar1Idx && Pos >= Bar1Samp)) continue;
    // The loudness of the whole song once after the last barline, not after each: a song with
    // a user barline on every bar would otherwise take it hundreds of times.
    Song.BarInfoMoveBarline(I, Pos, TBeatMapStretch::TLoudnessPass::Deferred);
    ++Moved;
  }
  if (Moved > 0) Song.CalcBarInfoRMS();

  Song.CalcAvgTempoFromEditedBarlines();
  if (Song.PruneBadBarlinesFromTheEnd()) Song.CalcAvgTempoFromEditedBarlines();
  return Moved;
}

void RestoreLockedChords() {
  if (!QVLExchangeHoldsResults()) return;
  const TQVLExchangeFmt& X = QVLExchange;
  for (int32_t I = 0; I < BarInfoAryLen; ++I) {
    TBarInfo& Bar = BarInfoAry[I];
    const TQVLBar& Q = X.QVLBarAry[I];
    // The host's flag word travels whole; only bar one's mark is the new grid's.
    const uint32_t Flags = (X.CSFlagsAry[I] & ~CSF_Bar1) | (Bar.CSFlags & CSF_Bar1);
    Bar.CSFlags = Flags;

    if (Flags & CSF_LockWholeBar) SetLockedChord(Bar.BarTChord, Bar.BarChordStr, Bar.BarChordStrBack, Q.TChords[0]);
    if (Flags & CSF_LockFirstHalf)
      SetLockedChord(Bar.HalfBarTChord[0], Bar.HalfBarChordStr[0], Bar.HalfBarChordStrBack[0], Q.TChords[0]);
    if (Flags & CSF_LockSecondHalf) {
      // The stored eighth count picks the slot; a count whose half lies past the bar's twelve
      // slots picks none, and the locked half is left empty.
      const int32_t Slot = Q.NumEighths / 2;
      SetLockedChord(Bar.HalfBarTChord[1], Bar.HalfBarChordStr[1], Bar.HalfBarChordStrBack[1],
                     Slot >= 0 && Slot < MaxEighthsPerBar ? Q.TChords[Slot] : TChord{});
    }
  }
}

void ClearChordSheetFlagsAndChords() {
  for (TBarInfo& Bar : BarInfoAry) {
    Bar.CSFlags = 0;
    Bar.BarTChord = TChord{};
    Bar.BarChordStr.Clear();
    Bar.BarChordStrBack.Clear();
    for (int Half = 0; Half < 2; ++Half) {
      Bar.HalfBarTChord[Half] = TChord{};
      Bar.HalfBarChordStr[Half].Clear();
      Bar.HalfBarChordStrBack[Half].Clear();
    }
  }
}

void AnalyseSongOnsetsAndTempo(TBeatMapStretch& Song) {
  Song.MakeMultiBandCueList();
  MedianTempo = Song.CalcMedianTempo(40, 160);
  AverageTempo = Song.CalcTempoMap_CueTempos(CheckedRoundToInt32(MedianTempo / AvgTempo_TempoTrackRangeMul),
                                              CheckedRoundToInt32(MedianTempo * AvgTempo_TempoTrackRangeMul));
}

THostBar1KeyTune LaySongGrid(TBeatMapStretch& Song) {
  QVL_Bar1Samp = Song.GuessTheBarOneSample();
  QVL_Bar1CueAryIdx = 0;
  QVL_Bar1_BarIdx = 0;
  THostBar1KeyTune Host = RestoreBar1KeyAndFineTune(Song);
  // The grid the user sent, as sent. Replaying its barlines on a fresh layout reproduces only
  // plain moves within the fresh layout's bars. Pruning would drop the short last bar the user
  // sent, so only the tempo is taken again.
  if (Host.RecordUsed && Song.LayGridFromQVLExchange()) {
    Host.GridFromRecord = true;
    Song.CalcAvgTempoFromEditedBarlines();
    return Host;
  }
  Song.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
  RestoreUserBarlines(Song);
  return Host;
}

THostBar1KeyTune SetUpSongTimeline(TBeatMapStretch& Song) {
  AvgTempo_TempoTrackRangeMul = TempoTrackRangeMulOfPct(DefaultTempoTrackRangePct);
  AnalyseSongOnsetsAndTempo(Song);
  return LaySongGrid(Song);
}
