// Moving, inserting and deleting single barlines. User-set barlines (IsGBL) are fixed points: a
// move re-spaces the bars up to the next one but never moves it.
#include <algorithm>

#include "common/SampleConversion.h"
#include "timeline/BarTable.h"
#include "timeline/BarTableDetail.h"
#include "timeline/BeatMapStretch.h"

using namespace BarTableDetail;

namespace {

int32_t BarStart(int32_t Idx) { return BarInfoAry[Idx].EighthNoteSamp[0]; }

int64_t BarEnd(int32_t Idx) {
  return static_cast<int64_t>(BarInfoAry[Idx].EighthNoteSamp[0]) + BarInfoAry[Idx].BarDurSamps;
}

// Every running position is kept inside the audio.
double AtMostLastFrame(double A, int64_t NumFrames) {
  return A >= NumFrames ? static_cast<double>(LastFrame(NumFrames)) : A;
}

// A bar split or merged gets evenly spaced eighths over its new length and no analysis on any
// of them.
void ReSpaceAndResetBar(TBarInfo& Bar, int64_t NumFrames) {
  ReSpaceBarEighthsFromStart(Bar, static_cast<double>(Bar.BarDurSamps) / Bar.NumEighths, NumFrames);
  // Eighth 0 changes its end with the bar, so its analysis is stale as well.
  ResetAnalysisFrames(Bar);
}

// A bar added after Before takes its meter, the next bar number and no user-set barline.
void ContinueMeterOf(TBarInfo& New, const TBarInfo& Before) {
  New.NumEighths = Before.NumEighths;
  New.InvBeatSize = Before.InvBeatSize;
  New.NumBeats = Before.NumBeats;
  New.BarNum = Before.BarNum + 1;
  New.IsGBL = false;
}

}  // namespace

void TBeatMapStretch::BarInfoMoveBarline(int32_t MovBarlineIdx, int32_t MovBarlineSamp,
                                         TLoudnessPass Loudness) {
  const int32_t I = MovBarlineIdx;
  // Index 0 has no bar before it to end; an index past the bars in use has no barline to move
  // (the host's stored barlines can name one).
  if (I < 1 || I >= BarInfoAryNumBars) return;
  const int64_t NumFrames = AudioAryNumSampFrames;

  int32_t G = I + 1;
  while (G < BarInfoAryNumBars && !BarInfoAry[G].IsGBL) ++G;

  // Keep the barline after the previous one, before a user-set barline ahead and inside the
  // audio, so the bars stay ordered whatever frame the caller passes.
  int64_t Hi = LastFrame(NumFrames);
  if (G < BarInfoAryNumBars) Hi = std::min<int64_t>(Hi, static_cast<int64_t>(BarStart(G)) - 1);
  const int64_t PrevStart = BarStart(I - 1);
  const int64_t Lo = std::max(PrevStart, std::min(PrevStart + 1, Hi));
  const int32_t S = static_cast<int32_t>(std::max(std::min<int64_t>(MovBarlineSamp, Hi), Lo));

  // The previous bar now ends at S.
  double A;
  {
    TBarInfo& Prev = BarInfoAry[I - 1];
    Prev.BarDurSamps = S - Prev.EighthNoteSamp[0];
    BarInfoClearOne(I - 1);
    A = ReSpaceBarEighthsFromStart(Prev, static_cast<double>(Prev.BarDurSamps) / Prev.NumEighths,
                                   NumFrames);
  }

  if (I == BarInfoAryNumBars - 1) {
    // The last barline: lay the grid out again to the end of the song at one eighth length.
    TBarInfo& Bar = BarInfoAry[I];
    const int32_t N = Bar.NumEighths;
    const double E = CalcAvgEighthSpanOfABarRange(I - 9, I - 1, false);
    const int32_t D = CheckedRoundToInt32(N * E);
    const int32_t Start = FrameOf(A, NumFrames);
    Bar.EighthNoteSamp[0] = Start;
    if (Bar.BarNum == 0) UpdateBar1IdxAndBar1Samp(I);
    Bar.BarDurSamps = static_cast<int64_t>(Start) + D >= NumFrames
                          ? static_cast<int32_t>(NumFrames - Start)
                          : D;
    BarInfoClearOne(I);
    Bar.IsGBL = true;
    A = ReSpaceBarEighths(Bar, AtMostLastFrame(A + E, NumFrames), E, NumFrames);

    // An eighth of no length never fits: it would fill the table with empty bars.
    while (E > 0 && A + E <= NumFrames - 1 && BarInfoAryNumBars < MaxBarsInUse) {
      const int32_t K = BarInfoAryNumBars++;
      TBarInfo& New = BarInfoAry[K];
      ContinueMeterOf(New, BarInfoAry[K - 1]);
      New.EighthNoteSamp[0] = FrameOf(A, NumFrames);
      if (New.BarNum == 0) UpdateBar1IdxAndBar1Samp(K);
      New.BarDurSamps = D;
      BarInfoClearOne(K);
      A = ReSpaceBarEighths(New, AtMostLastFrame(New.EighthNoteSamp[0] + E, NumFrames), E, NumFrames);
    }

    TBarInfo& Last = BarInfoAry[BarInfoAryNumBars - 1];
    if (BarEnd(BarInfoAryNumBars - 1) < NumFrames - 1) {
      Last.BarDurSamps = static_cast<int32_t>(NumFrames - 1 - Last.EighthNoteSamp[0]);
    }
  } else if (G == I + 1) {
    // The moved bar ends at a user-set barline: it keeps its end.
    TBarInfo& Bar = BarInfoAry[I];
    const int32_t NewLen = static_cast<int32_t>(BarEnd(I) - S);
    Bar.EighthNoteSamp[0] = S;
    if (Bar.BarNum == 0) UpdateBar1IdxAndBar1Samp(I);
    BarInfoClearOne(I);
    Bar.BarDurSamps = NewLen;
    Bar.IsGBL = true;
    ReSpaceBarEighthsFromStart(Bar, static_cast<double>(NewLen) / Bar.NumEighths, NumFrames);
  } else if (G == BarInfoAryNumBars) {
    // No user-set barline ahead: the bars to the end of the song are laid out again, each
    // fitted to the onsets.
    double E = 0.0;
    int32_t LastLaidOut = I;
    for (int32_t K = I; K < MaxBarsInUse; ++K) {
      if (K > I && !(E > 0 && A + E <= NumFrames - 1)) break;
      if (K >= BarInfoAryNumBars) {
        BarInfoAryNumBars = K + 1;
        ContinueMeterOf(BarInfoAry[K], BarInfoAry[K - 1]);
      }
      TBarInfo& Bar = BarInfoAry[K];
      const int32_t N = Bar.NumEighths;
      E = K == I ? CalcAvgEighthSpanOfABarRange(I - 9, I - 1, false)
                 : CalcAvgEighthSpanOfABarRange(K - 8, K - 1, false);
      int32_t D = CheckedRoundToInt32(N * E);
      const int32_t Start = FrameOf(A, NumFrames);
      FindBestBarDur(N, Bar.InvBeatSize, Start, D);
      E = static_cast<double>(D) / N;
      const bool Cut = static_cast<int64_t>(Start) + D >= NumFrames;
      Bar.EighthNoteSamp[0] = Start;
      if (Bar.BarNum == 0) UpdateBar1IdxAndBar1Samp(K);
      Bar.BarDurSamps = Cut ? static_cast<int32_t>(NumFrames - Start) : D;
      BarInfoClearOne(K);
      if (K == I) {
        Bar.IsGBL = true;
        A = ReSpaceBarEighths(Bar, AtMostLastFrame(A + E, NumFrames), E, NumFrames);
      } else {
        A = ReSpaceBarEighths(Bar, AtMostLastFrame(Start + E, NumFrames), E, NumFrames);
      }
      LastLaidOut = K;
      if (Cut) break;
    }
    // The grid ends with the last bar laid out; bars beyond it fall out of use.
    BarInfoAryNumBars = LastLaidOut + 1;
  } else {
    // A user-set barline further ahead: the bars up to it share one eighth length.
    int64_t EighthSum = 0;
    for (int32_t B = I; B < G; ++B) EighthSum += BarInfoAry[B].NumEighths;
    const double L = static_cast<double>(BarStart(G) - S) / static_cast<double>(EighthSum);
    BarInfoAry[I].IsGBL = true;
    for (int32_t B = I; B < G; ++B) {
      TBarInfo& Bar = BarInfoAry[B];
      Bar.BarDurSamps = CheckedRoundToInt32(Bar.NumEighths * L);
      Bar.EighthNoteSamp[0] = FrameOf(A, NumFrames);
      if (Bar.BarNum == 0) UpdateBar1IdxAndBar1Samp(B);
      BarInfoClearOne(B);
      A = ReSpaceBarEighths(Bar, AtMostLastFrame(A + L, NumFrames), L, NumFrames);
    }
  }

  if (Loudness == TLoudnessPass::Run) CalcBarInfoRMS();
}

void TBeatMapStretch::BarInfoInsertBarline(int32_t InsBarlineIdx, int32_t InsBarlineSamp) {
  // A full table takes no further bar, and an empty one has no bar to split.
  if (BarInfoAryNumBars >= MaxBarsInUse || BarInfoAryNumBars < 1) return;
  const int64_t NumFrames = AudioAryNumSampFrames;
  const int32_t P = std::clamp(InsBarlineIdx, 0, BarInfoAryNumBars - 1);
  const int64_t OldStart = BarStart(P);
  const int64_t OldEnd = BarEnd(P);
  // The new barline must fall strictly inside the bar and inside the audio (the last bar can
  // reach past the end); another frame leaves the grid alone.
  const int64_t S = InsBarlineSamp;
  if (S <= OldStart || S >= OldEnd || S > LastFrame(NumFrames)) return;

  const int32_t OldBar1 = QVL_Bar1_BarIdx;
  const bool AtOrAfterBar1 = BarInfoAry[P].BarNum >= 0;
  for (int32_t J = BarInfoAryNumBars - 1; J >= P + 1; --J) {
    BarInfoAry[J + 1] = BarInfoAry[J];
    if (AtOrAfterBar1) ++BarInfoAry[J + 1].BarNum;
  }
  BarInfoAry[P + 2].IsGBL = true;
  ++BarInfoAryNumBars;

  TBarInfo& Bar = BarInfoAry[P];
  Bar.BarDurSamps = static_cast<int32_t>(S - OldStart);
  Bar.IsGBL = true;
  ClearUnlockedChords(Bar);
  ReSpaceAndResetBar(Bar, NumFrames);

  TBarInfo& New = BarInfoAry[P + 1];
  New.NumEighths = Bar.NumEighths;
  New.NumBeats = Bar.NumBeats;
  New.InvBeatSize = Bar.InvBeatSize;
  New.BarNum = Bar.BarNum + 1;
  New.IsGBL = true;
  New.BarDurSamps = static_cast<int32_t>(OldEnd - S);
  ClearUnlockedChords(New);
  New.EighthNoteSamp[0] = static_cast<int32_t>(S);
  ReSpaceAndResetBar(New, NumFrames);

  if (!AtOrAfterBar1) {
    // A split before bar one pushes bar one up by a record; it keeps its frame and every bar is
    // numbered from it again.
    RenumberRelativeToBar1(OldBar1 + 1);
  }

  CalcBarInfoRMS();
}

void TBeatMapStretch::BarInfoDeleteBarline(int32_t DelBarlineIdx) {
  // Merging needs a bar before the removed barline.
  if (BarInfoAryNumBars < 2) return;
  const int64_t NumFrames = AudioAryNumSampFrames;
  const int32_t D = std::clamp(DelBarlineIdx, 1, BarInfoAryNumBars - 1);
  const int32_t P = D - 1;
  const int32_t OldBar1 = QVL_Bar1_BarIdx;
  const int32_t DelBarNum = BarInfoAry[D].BarNum;

  TBarInfo& Bar = BarInfoAry[P];
  Bar.BarDurSamps += BarInfoAry[D].BarDurSamps;
  Bar.IsGBL = true;
  if (D + 1 < BarInfoAryNumBars) BarInfoAry[D + 1].IsGBL = true;
  ClearUnlockedChords(Bar);
  const int32_t OldLast = BarInfoAryNumBars - 1;
  --BarInfoAryNumBars;
  ReSpaceAndResetBar(Bar, NumFrames);

  for (int32_t J = D + 1; J <= OldLast; ++J) {
    BarInfoAry[J - 1] = BarInfoAry[J];
    if (DelBarNum > 0) --BarInfoAry[J - 1].BarNum;
  }

  if (DelBarNum <= 0) {
    // At or before bar one. Removing bar one's own barline makes the merged bar bar one, which
    // moves bar one's frame and so its onset; removing an earlier one moves bar one down a
    // record at its frame. Either way the bars are numbered from bar one again.
    if (DelBarNum == 0) {
      BarInfoRenumberBars(P);
    } else {
      RenumberRelativeToBar1(OldBar1 - 1);
    }
  }

  CalcBarInfoRMS();
}
