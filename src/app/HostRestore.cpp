#include "app/HostRestore.h"

#include <algorithm>
#include <string>

#include "common/SampleConversion.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

constexpr int32_t MaxFineTuneCents = 100;
constexpr uint8_t MaxPushNum = 2;
constexpr uint8_t MaxRestNum = 95;  // three dots with no letter: 64 + 31
constexpr int32_t MinEighthsPerBar = 2;

// The element of GblSampPos holding bar BarIdx's barline in a second record of this version.
int32_t GblElementOfBar(int32_t FileVersion, int32_t BarIdx) {
  return FileVersion <= 2 ? BarIdx + 1 : BarIdx;
}

// The flag word the host may set: the part marker and the three locks.
uint32_t HostFlagsOf(uint32_t Stored) {
  uint32_t Marker = Stored & CSF_PartMarkerMask;
  if (Marker > 2) Marker = 0;
  return Marker | (Stored & (CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf));
}

void SetChordTexts(TStr32& Str, TStr32& Back, const std::string& Text) {
  Str.Assign(Text);
  Back.Assign(Text);
}

}  // namespace

bool QVLExchangeHoldsResults() { return QVLExchange.FileVersion > 0 && QVLExchange.QVLDataIncluded != 0; }

bool ChordBytesAreValid(const TChord& Chord) {
  // Every chord-type byte names an entry of the 256-entry type table.
  return Chord.NoteNum < NoteNameCount && Chord.SlashNum < NoteNameCount && Chord.PushNum <= MaxPushNum &&
         Chord.RestNum <= MaxRestNum;
}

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
  int32_t Moved = 0;
  int64_t Previous = 0;  // the last barline put back, or bar one once past it
  for (int32_t I = 0; I <= LastIdx; ++I) {
    if (I == Bar1Idx + 1) Previous = std::max<int64_t>(Previous, Bar1Samp);
    const int32_t Pos = S.GblSampPos[GblElementOfBar(S.FileVersion, I)];
    if (Pos == 0 || Pos == Bar1Samp) continue;
    // Bar 0 has no barline to move, and an index past the grid names no bar of this song.
    if (I < 1 || I >= BarInfoAryNumBars) continue;
    if (Pos < 0 || Pos >= NumFrames) continue;
    if (Pos <= Previous) continue;
    // Bar one stays where it lies: a barline before it must stay before it, and bar one's own
    // barline can only be bar one's frame.
    if (I == Bar1Idx || (I < Bar1Idx && Pos >= Bar1Samp)) continue;
    Song.BarInfoMoveBarline(I, Pos);
    Previous = Pos;
    ++Moved;
  }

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
    uint32_t Flags = HostFlagsOf(X.CSFlagsAry[I]);

    if (Flags & CSF_LockWholeBar) {
      const TChord& C = Q.TChords[0];
      if (ChordBytesAreValid(C)) {
        Bar.BarTChord = C;
        const std::string Text = ChordStringOfTChord(C);
        Bar.BarChordStr.Assign(Text);
        Bar.BarChordStrBack.Assign(Text);
      } else {
        Flags &= ~CSF_LockWholeBar;
      }
    }
    if (Flags & CSF_LockFirstHalf) {
      const TChord& C = Q.TChords[0];
      if (ChordBytesAreValid(C)) {
        Bar.HalfBarTChord[0] = C;
        SetChordTexts(Bar.HalfBarChordStr[0], Bar.HalfBarChordStrBack[0], ChordStringOfTChord(C));
      } else {
        Flags &= ~CSF_LockFirstHalf;
      }
    }
    if (Flags & CSF_LockSecondHalf) {
      // The stored eighth count picks the slot; outside a bar's possible counts it picks nothing.
      const int32_t N = Q.NumEighths;
      const bool SlotValid = N >= MinEighthsPerBar && N <= MaxEighthsPerBar;
      if (SlotValid && ChordBytesAreValid(Q.TChords[N / 2])) {
        const TChord& C = Q.TChords[N / 2];
        Bar.HalfBarTChord[1] = C;
        SetChordTexts(Bar.HalfBarChordStr[1], Bar.HalfBarChordStrBack[1], ChordStringOfTChord(C));
      } else {
        Flags &= ~CSF_LockSecondHalf;
      }
    }
    Bar.CSFlags = Flags | (Bar.CSFlags & CSF_Bar1);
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
  const THostBar1KeyTune Host = RestoreBar1KeyAndFineTune(Song);
  Song.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
  RestoreUserBarlines(Song);
  return Host;
}
