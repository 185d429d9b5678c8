#!/usr/bin/env python3
"""Checks that the tests notice a change of any constant that decides the analysis results.

Each entry of MUTATIONS below is a one-line change: a file, its exact original text (found once
in that file), the replacement and a short label. The entries are applied one at a time to a
scratch copy of the source tree; the copy is built (Release, without the windows) and its test
programs are run. A change that leaves every test passing "survived" and is reported.

The tree the script is run from is only read: the copy holds its tracked and untracked
(not ignored) files as they are now, edits included.

  tools/mutation_check.py [-j N] [--work DIR] [--only TEXT ...] [--tests NAME ...]
  tools/mutation_check.py --list | --check

-j caps the build jobs and the test programs run at once (default 3). --work keeps the scratch
copy and its build in DIR, so a later run only rebuilds what changed; without it a temporary
folder is used and removed. --only runs the entries whose group or label contains any of the
given texts. --check only verifies that every entry's original text is still found exactly once.
The test programs are those of DEFAULT_TESTS unless --tests names others; GTEST_FILTER in the
environment reaches each of them (for instance to see what the tests notice without the
end-to-end songs), with the tests of LEFT_OUT_TESTS always left out. The exit status is 0 when
every entry applied was noticed, 1 otherwise.
"""
import argparse
import concurrent.futures
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path


@dataclass(frozen=True)
class Mutation:
    group: str
    label: str
    file: str
    original: str
    replacement: str


def M(group, label, file, original, replacement):
    return Mutation(group, label, file, original, replacement)


def Variants(group, file, original, *changes):
    """Entries that change one original text in several ways, each a (label, replacement)."""
    return [Mutation(group, label, file, original, replacement) for label, replacement in changes]


ONSETS = "src/timeline/BeatMapStretchOnsets.cpp"
TEMPO = "src/timeline/BeatMapStretchTempo.cpp"
BARFIT = "src/timeline/BeatMapStretchBarFit.cpp"
SONG = "src/timeline/BeatMapStretch.cpp"
SAMPCONV = "src/common/SampleConversion.cpp"
LAYOUT = "src/timeline/BarLayout.cpp"
BANK_H = "src/harmony/FilterBank.h"
BANK = "src/harmony/FilterBank.cpp"
DIGFILT = "src/common/DigFilt.cpp"
APP_SETTINGS = "src/app/AnalysisSettings.cpp"
APP_RESTORE = "src/app/HostRestore.cpp"
CHORDS = "src/harmony/ChordRecognition.cpp"

# Where the bar-one guess stops looking for candidates.
BAR_ONE_SEARCH_END = "PCueAry[1].SampIdx + 2 * static_cast<int64_t>(BarAtAverage)"

MUTATIONS = [
    # Onset detection: band filters.
    M("onsets", "low band: first stage edge 200 -> 210 Hz", ONSETS,
      "LoChain[] = {{200, RBJLowPass}", "LoChain[] = {{210, RBJLowPass}"),
    M("onsets", "low band: second stage edge 200 -> 210 Hz", ONSETS,
      "RBJLowPass}, {200, RBJLowPass}};", "RBJLowPass}, {210, RBJLowPass}};"),
    M("onsets", "low band: first stage low-pass -> high-pass", ONSETS,
      "LoChain[] = {{200, RBJLowPass}", "LoChain[] = {{200, RBJHighPass}"),
    M("onsets", "low band: second stage low-pass -> band-pass", ONSETS,
      "RBJLowPass}, {200, RBJLowPass}};", "RBJLowPass}, {200, RBJBandPass}};"),
    M("onsets", "mid band: first stage edge 2000 -> 2100 Hz", ONSETS,
      "MidChain[] = {{2000, RBJLowPass}", "MidChain[] = {{2100, RBJLowPass}"),
    M("onsets", "mid band: second stage edge 2000 -> 2100 Hz", ONSETS,
      "{2000, RBJLowPass}, {200, RBJHighPass}", "{2100, RBJLowPass}, {200, RBJHighPass}"),
    M("onsets", "mid band: third stage edge 200 -> 210 Hz", ONSETS,
      "RBJLowPass}, {200, RBJHighPass}, {200,", "RBJLowPass}, {210, RBJHighPass}, {200,"),
    M("onsets", "mid band: fourth stage edge 200 -> 210 Hz", ONSETS,
      "{200, RBJHighPass}};", "{210, RBJHighPass}};"),
    M("onsets", "mid band: first stage low-pass -> high-pass", ONSETS,
      "MidChain[] = {{2000, RBJLowPass}", "MidChain[] = {{2000, RBJHighPass}"),
    M("onsets", "mid band: third stage high-pass -> low-pass", ONSETS,
      "RBJLowPass}, {200, RBJHighPass}, {200,", "RBJLowPass}, {200, RBJLowPass}, {200,"),
    M("onsets", "mid band: fourth stage high-pass -> band-pass", ONSETS,
      "{200, RBJHighPass}};", "{200, RBJBandPass}};"),
    M("onsets", "mid band: three stages instead of four", ONSETS,
      "const int NumStages = Band == CUE_BAND_MID ? 4 : 2;", "const int NumStages = Band == CUE_BAND_MID ? 3 : 2;"),
    M("onsets", "high band: first stage edge 2000 -> 2100 Hz", ONSETS,
      "HiChain[] = {{2000, RBJHighPass}", "HiChain[] = {{2100, RBJHighPass}"),
    M("onsets", "high band: second stage edge 2000 -> 2100 Hz", ONSETS,
      "{2000, RBJHighPass}};", "{2100, RBJHighPass}};"),
    M("onsets", "high band: first stage high-pass -> low-pass", ONSETS,
      "HiChain[] = {{2000, RBJHighPass}", "HiChain[] = {{2000, RBJLowPass}"),
    *Variants("onsets", ONSETS, "Chain[s].Fc, 0.707, 1.0,",
      ("band filter Q 0.707 -> 0.75", "Chain[s].Fc, 0.75, 1.0,"),
      ("band filter output gain 1.0 -> 1.05", "Chain[s].Fc, 0.707, 1.05,")),
    # Onset detection: what decides an onset.
    M("onsets", "a song of exactly four look-aheads is detected", ONSETS,
      "if (4 * static_cast<int64_t>(L) >= NumSampFrames || L < 0) {",
      "if (4 * static_cast<int64_t>(L) > NumSampFrames || L < 0) {"),
    M("onsets", "envelope release 10 -> 12 ms", ONSETS,
      "const double R = 1.0 / (SampRate * 0.01);", "const double R = 1.0 / (SampRate * 0.012);"),
    *Variants("onsets", ONSETS, "constexpr uint32_t MinMarkEnv = 33;",
      ("smallest marking envelope 33 -> 32", "constexpr uint32_t MinMarkEnv = 32;"),
      ("smallest marking envelope 33 -> 34", "constexpr uint32_t MinMarkEnv = 34;")),
    M("onsets", "envelope must exceed, not reach, the smallest mark", ONSETS,
      "(Ahead > MinMarkEnv && Rises)", "(Ahead >= MinMarkEnv && Rises)"),
    *Variants("onsets", ONSETS, "(3 * Now) / 2 <= Ahead",
      ("3 dB rise: factor 3/2 -> 7/5", "(7 * Now) / 5 <= Ahead"),
      ("3 dB rise: reaching the factor no longer marks", "(3 * Now) / 2 < Ahead")),
    *Variants("onsets", ONSETS, ": 2 * Now <= Ahead;",
      ("6 dB rise: factor 2 -> 5/2", ": (5 * Now) / 2 <= Ahead;"),
      ("6 dB rise: reaching the factor no longer marks", ": 2 * Now < Ahead;")),
    M("onsets", "broadband look-ahead 10 -> 12 ms", ONSETS,
      "static_cast<int32_t>(AudioAryNumSampFrames), 10, true, CUE_BAND_FULLRANGE,",
      "static_cast<int32_t>(AudioAryNumSampFrames), 12, true, CUE_BAND_FULLRANGE,"),
    M("onsets", "low band look-ahead 10 -> 12 ms", ONSETS,
      "CalcAuxCueAry(CUE_BAND_BASS, 10);", "CalcAuxCueAry(CUE_BAND_BASS, 12);"),
    M("onsets", "mid band look-ahead 10 -> 12 ms", ONSETS,
      "CalcAuxCueAry(CUE_BAND_MID, 10);", "CalcAuxCueAry(CUE_BAND_MID, 12);"),
    M("onsets", "high band look-ahead 10 -> 12 ms", ONSETS,
      "CalcAuxCueAry(CUE_BAND_HI, 10);", "CalcAuxCueAry(CUE_BAND_HI, 12);"),
    M("onsets", "minimum onset spacing 40 -> 45 ms", ONSETS,
      "MinCueDurInSamples = CheckedRoundToInt32(SampRate * 0.04);",
      "MinCueDurInSamples = CheckedRoundToInt32(SampRate * 0.045);"),
    M("onsets", "marks exactly the spacing apart both stay", ONSETS,
      "i - Kept > MinCueDurInSamples", "i - Kept >= MinCueDurInSamples"),
    M("onsets", "equal marks: the earlier stays", ONSETS,
      "} else if (Env[i] >= Env[Kept]) {", "} else if (Env[i] > Env[Kept]) {"),
    M("onsets", "merge offset 10 -> 12 ms", ONSETS,
      "const int32_t Offset = CheckedRoundToInt32(SampRate * 0.01);",
      "const int32_t Offset = CheckedRoundToInt32(SampRate * 0.012);"),
    M("onsets", "pruning: a gap of exactly the spacing is too short", ONSETS,
      "if (Gap >= m) {", "if (Gap > m) {"),
    M("onsets", "pruning: equal peaks keep the later cue", ONSETS,
      "PCueAry[i].PeakAmp >= PCueAry[i + 1].PeakAmp", "PCueAry[i].PeakAmp > PCueAry[i + 1].PeakAmp"),
    # Onset detection: the mono mix of a stereo song.
    *Variants("onsets", SONG, "SplitStereoShortToMonoShort(PAudioAryLeft, PAudioAryRight, Work, NumBytes);",
      ("stereo mix: the left channel left out",
       "SplitStereoShortToMonoShort(PAudioAryRight, PAudioAryRight, Work, NumBytes);"),
      ("stereo mix: the right channel left out",
       "SplitStereoShortToMonoShort(PAudioAryLeft, PAudioAryLeft, Work, NumBytes);")),
    *Variants("onsets", SAMPCONV,
              "StoreShort(OutMonoShortPtr, i, HalfSum(LoadShort(InMonoLeftShortPtr, i), "
              "LoadShort(InMonoRightShortPtr, i)));",
      ("stereo mix: each channel at full weight",
       "StoreShort(OutMonoShortPtr, i, static_cast<int16_t>(LoadShort(InMonoLeftShortPtr, i) + "
       "LoadShort(InMonoRightShortPtr, i)));"),
      ("stereo mix: each channel halved before the sum",
       "StoreShort(OutMonoShortPtr, i, static_cast<int16_t>((LoadShort(InMonoLeftShortPtr, i) >> 1) + "
       "(LoadShort(InMonoRightShortPtr, i) >> 1)));"),
      ("stereo mix: the half-sum rounded toward zero",
       "StoreShort(OutMonoShortPtr, i, static_cast<int16_t>((LoadShort(InMonoLeftShortPtr, i) + "
       "LoadShort(InMonoRightShortPtr, i)) / 2));")),

    # Tempo estimation.
    *Variants("tempo", TEMPO, "const double W = Q / 6.0;",
      ("window half-width Q/6 -> Q/5", "const double W = Q / 5.0;"),
      ("window half-width Q/6 -> Q/7", "const double W = Q / 7.0;")),
    M("tempo", "quarter-note error weight 1 -> 1.5", TEMPO,
      "NoteValues[3] = {{1.0, 1.0, 1.0},", "NoteValues[3] = {{1.0, 1.5, 1.0},"),
    M("tempo", "half-note error weight 2 -> 3", TEMPO,
      "{2.0, 2.0, 0.5}", "{2.0, 3.0, 0.5}"),
    M("tempo", "whole-note error weight 4 -> 3", TEMPO,
      "{4.0, 4.0, 0.25}", "{4.0, 3.0, 0.25}"),
    M("tempo", "half-note quarter factor 0.5 -> 0.45", TEMPO,
      "{2.0, 2.0, 0.5}", "{2.0, 2.0, 0.45}"),
    M("tempo", "whole-note quarter factor 0.25 -> 0.3", TEMPO,
      "{4.0, 4.0, 0.25}", "{4.0, 4.0, 0.3}"),
    M("tempo", "half note 2Q -> 3Q", TEMPO,
      "{2.0, 2.0, 0.5}", "{3.0, 2.0, 0.5}"),
    M("tempo", "whole note 4Q -> 3Q", TEMPO,
      "{4.0, 4.0, 0.25}", "{3.0, 4.0, 0.25}"),
    M("tempo", "note-value factor N^2/E -> N/E", TEMPO,
      "static_cast<double>(Matches) * Matches / ErrSum", "static_cast<double>(Matches) / ErrSum"),
    M("tempo", "fold with a third of the tempo instead of half", TEMPO,
      "Score[T] *= Score[T / 2];", "Score[T] *= Score[T / 3];"),
    M("tempo", "equal scores: the later tempo wins", TEMPO,
      "if (Score[T] > BestScore) {", "if (Score[T] >= BestScore) {"),
    M("tempo", "lowest test tempo 30 -> 40", TEMPO,
      "constexpr int32_t LowestTestTempo = 30;", "constexpr int32_t LowestTestTempo = 40;"),
    M("tempo", "highest test tempo 300 -> 250", TEMPO,
      "constexpr int32_t HighestTestTempo = 300;", "constexpr int32_t HighestTestTempo = 250;"),
    M("tempo", "window of 32 cues -> 31", TEMPO,
      "constexpr int32_t TempoWindowCues = 32;", "constexpr int32_t TempoWindowCues = 31;"),
    M("tempo", "median of an even count: the lower of the two middle values", TEMPO,
      "const auto Middle = Estimates.begin() + n / 2;", "const auto Middle = Estimates.begin() + (n - 1) / 2;"),
    *Variants("tempo", TEMPO, "if (++Bars > 4) break;",
      ("correction: five-bar limit -> six", "if (++Bars > 5) break;"),
      ("correction: five-bar limit -> four", "if (++Bars > 3) break;")),
    M("tempo", "correction: window catches up several bars per cue", TEMPO,
      "      if (d > Hi) {", "      while (d > Hi) {"),
    M("tempo", "correction: a bar of four quarter notes whatever the time signature", TEMPO,
      "const double b = DefaultBarSizeInQuarterNotes * q;", "const double b = 4.0 * q;"),
    M("tempo", "correction: the mean match over four quarter notes whatever the time signature", TEMPO,
      "MatchSum / (MatchCount * DefaultBarSizeInQuarterNotes)", "MatchSum / (MatchCount * 4.0)"),
    M("tempo", "correction: matches reduced by bars plus the tolerance", TEMPO,
      "MatchSum += d - std::nearbyint(Bars * b);", "MatchSum += d - std::nearbyint(Bars * (b + t));"),
    M("tempo", "correction: the whole bars taken off a match not rounded", TEMPO,
      "MatchSum += d - std::nearbyint(Bars * b);", "MatchSum += d - Bars * b;"),
    *Variants("tempo", APP_RESTORE, "CalcMedianTempo(40, 160);",
      ("median range 40..160: lower bound 40 -> 45 (song opening)", "CalcMedianTempo(45, 160);"),
      ("median range 40..160: upper bound 160 -> 150 (song opening)", "CalcMedianTempo(40, 150);")),
    *Variants("tempo", APP_SETTINGS, "CalcMedianTempo(40, 160);",
      ("median range 40..160: lower bound 40 -> 45 (sensitivity toggle)", "CalcMedianTempo(45, 160);"),
      ("median range 40..160: upper bound 160 -> 150 (sensitivity toggle)", "CalcMedianTempo(40, 150);")),

    # Bar one and bar length.
    M("bar fit", "the bar's own barline is scored", BARFIT,
      "if (k > 0 && k != NumBeatsInBar) BeatBest[k]", "if (k > 0) BeatBest[k]"),
    M("bar fit", "beats of three bars scored instead of two", BARFIT,
      "const int32_t LastBeat = 2 * NumBeatsInBar;", "const int32_t LastBeat = 3 * NumBeatsInBar;"),
    M("bar fit", "cues scanned to one and a half bars instead of two", BARFIT,
      "BarStart + 2 * Len[FBBD_HI_IDX];", "BarStart + Len[FBBD_HI_IDX] * 3 / 2;"),
    M("bar fit", "the first cue past two long bars is not scored", BARFIT,
      "ScanLast = Beyond == PCueAry + NumCues ? NumCues - 1 : static_cast<int32_t>(Beyond - PCueAry);",
      "ScanLast = Beyond == PCueAry + NumCues ? NumCues - 1 : static_cast<int32_t>(Beyond - PCueAry) - 1;"),
    M("bar fit", "cues measured from the exact half-beat, not a whole number of frames", BARFIT,
      "const int64_t T = SampAt(j) - BarStart - RoundedH;",
      "const double T = static_cast<double>(SampAt(j) - BarStart) - H;"),
    M("bar fit", "confidence counts beats from closeness 0.4", BARFIT,
      "if (BeatBest[k] >= 0.5) Confidence", "if (BeatBest[k] >= 0.4) Confidence"),
    M("bar fit", "equal confidences: the later candidate wins", BARFIT,
      "if (Confidence > BestConfidence) {", "if (Confidence >= BestConfidence) {"),
    M("bar fit", "shortest candidate two sixteenths short", BARFIT,
      "P * (NumSixteenths - 1)", "P * (NumSixteenths - 2)"),
    M("bar fit", "longest candidate two sixteenths long", BARFIT,
      "P * (NumSixteenths + 1)", "P * (NumSixteenths + 2)"),
    M("bar fit", "grid score counts points from closeness 0.4", BARFIT,
      "if (Best[k] >= 0.5) Sum += Best[k];", "if (Best[k] >= 0.4) Sum += Best[k];"),
    *Variants("bar fit", BARFIT, "ScoreASampSpacing(i, BarLen, 4, 2)",
      ("bar-one guess scores three barlines instead of four", "ScoreASampSpacing(i, BarLen, 3, 2)"),
      ("bar-one guess: any band matches", "ScoreASampSpacing(i, BarLen, 4, 0)")),
    M("bar fit", "bar-one guess searches three average bars", BARFIT, BAR_ONE_SEARCH_END,
      "PCueAry[1].SampIdx + 3 * static_cast<int64_t>(BarAtAverage)"),
    M("bar fit", "bar-one guess: equal scores, the later cue wins", BARFIT,
      "if (Score > BestScore) {", "if (Score >= BestScore) {"),
    *Variants("bar fit", BARFIT, BAR_ONE_SEARCH_END,
      ("bar-one search ends two average bars after cue 0",
       "PCueAry[0].SampIdx + 2 * static_cast<int64_t>(BarAtAverage)"),
      ("bar-one search ends two average bars after cue 2",
       "PCueAry[2].SampIdx + 2 * static_cast<int64_t>(BarAtAverage)"),
      ("bar-one search ends two average bars after the song's start", "2 * static_cast<int64_t>(BarAtAverage)")),
    M("bar fit", "a substituted long candidate past the audio is not cut", BARFIT,
      "  if (!Valid4 && BarStart + Len[FBBD_HI_IDX] >= NumFrames) Len[FBBD_HI_IDX] = NumFrames - 1 - BarStart;\n", ""),
    M("bar fit", "a substituted long candidate ending on the frame count is not cut", BARFIT,
      "BarStart + Len[FBBD_HI_IDX] >= NumFrames)", "BarStart + Len[FBBD_HI_IDX] > NumFrames)"),
    M("bar fit", "a substituted long candidate is cut to the frame count", BARFIT,
      "Len[FBBD_HI_IDX] = NumFrames - 1 - BarStart;", "Len[FBBD_HI_IDX] = NumFrames - BarStart;"),
    M("bar fit", "a long candidate on a cue past the audio is cut too", BARFIT,
      "if (!Valid4 && BarStart + Len[FBBD_HI_IDX] >= NumFrames)", "if (BarStart + Len[FBBD_HI_IDX] >= NumFrames)"),
    *Variants("bar fit", BARFIT, "if (ProposedBarline >= NumFrames) {",
      ("a proposed barline on the last frame counts as at the end", "if (ProposedBarline >= NumFrames - 1) {"),
      ("a proposed barline on the frame count is scored", "if (ProposedBarline > NumFrames) {")),
    M("bar fit", "a proposed barline on cue 0 counts as after it", BARFIT,
      "} else if (ProposedBarline <= SampAt(0)) {", "} else if (ProposedBarline < SampAt(0)) {"),
    M("bar fit", "cue 0 after the proposed barline is the long candidate however far", BARFIT,
      "Len[FBBD_HI_IDX] = SampAt(0) - BarStart;\n    Valid4 = Len[FBBD_HI_IDX] <= MaxBarDur;",
      "Len[FBBD_HI_IDX] = SampAt(0) - BarStart;\n    Valid4 = true;"),

    # Full bar-grid layout.
    *Variants("layout", LAYOUT, "if (Bar1Samp <= CheckedRoundToInt32(SampRate * 0.015)) {",
      ("bar one at the start within 16 ms instead of 15", "if (Bar1Samp <= CheckedRoundToInt32(SampRate * 0.016)) {"),
      ("bar one at the start only before the 15 ms frame", "if (Bar1Samp < CheckedRoundToInt32(SampRate * 0.015)) {")),
    M("layout", "the bar after bar one is not refined", LAYOUT,
      "    FitBarDur(Bar.NumEighths, Bar.InvBeatSize, CheckedRoundToInt32(A), Len);\n", "\n"),
    M("layout", "the bar after bar one is fitted from bar one's start", LAYOUT,
      "FitBarDur(Bar.NumEighths, Bar.InvBeatSize, CheckedRoundToInt32(A), Len);",
      "FitBarDur(Bar.NumEighths, Bar.InvBeatSize, Bar1Samp, Len);"),
    M("layout", "bar one later in the song is not refined", LAYOUT,
      "    FitBarDur(NumEighths, TSDenominator / 4, Bar1Samp, Len);\n", "\n"),
    M("layout", "bar one at the start is not refined", LAYOUT,
      "    FitBarDur(Bar.NumEighths, Bar.InvBeatSize, 0, Len);\n", "\n"),

    # Note filter bank.
    M("filter bank", "band-pass Q 17.31516 -> 17.3", BANK_H,
      "constexpr double FilterBankQ = 17.31516;", "constexpr double FilterBankQ = 17.3;"),
    M("filter bank", "scaling exponent 0.3333333333 -> 1/3", BANK_H,
      "constexpr double HarmScalingExponent = 0.3333333333;", "constexpr double HarmScalingExponent = 1.0 / 3.0;"),
    # Not listed: the band-pass gain passed when the bank makes its coefficients. A band-pass
    # applies its gain to its output, which the bank never uses, so no value can change a result.
    M("filter bank", "scaling reads the fifth instead of the octave", BANK,
      "SCPow(RawLevelAry[n + 12] * RawLevelAry[n]", "SCPow(RawLevelAry[n + 7] * RawLevelAry[n]"),
    M("filter bank", "scan reaches an octave up instead of 19 notes", BANK,
      "      HiScanNote = HiMidiNote + 19;", "      HiScanNote = HiMidiNote + 12;"),
    M("filter bank", "flatness offset 1e-13 -> 1e-12", BANK,
      "const double V = Power[n] * InvMinPower + 1e-13;", "const double V = Power[n] * InvMinPower + 1e-12;"),
    M("filter bank", "filter output not rounded to float before the power", BANK,
      "const v4d g = {f[0], f[1], f[2], f[3]};", "const v4d g = y;"),
    M("filter bank", "Goertzel real part 0.5 -> 0.49", BANK,
      "(P.RealW[j] * 0.5 * P.D1[j] - P.D2[j])", "(P.RealW[j] * 0.49 * P.D1[j] - P.D2[j])"),

    # Digital filters.
    *Variants("digital filters", DIGFILT, "HammingGainAry[i] = 0.54 - 0.46 *",
      ("Hamming 0.54 -> 0.55", "HammingGainAry[i] = 0.55 - 0.46 *"),
      ("Hamming 0.46 -> 0.45", "HammingGainAry[i] = 0.54 - 0.45 *")),
    M("digital filters", "Hamming table step 2 pi / 2047", DIGFILT,
      "const double step = 2.0 * Pi / 2048.0;", "const double step = 2.0 * Pi / 2047.0;"),
    M("digital filters", "Hamming position step 2047 / N", DIGFILT,
      "gainTableIncNearest = 2048.0 / NumFramesToProc;", "gainTableIncNearest = 2047.0 / NumFramesToProc;"),
    # Not listed: the 1e-13 added to the Hamming position before it is truncated. It moves the
    # index only where the position lies within 1e-13 below a table entry, and there both pairs of
    # entries give the same float (seen for every length up to 20000 frames).
    M("digital filters", "corner ceiling 0.47619 -> 0.49 of the rate", DIGFILT,
      "constexpr double FcCeilingOfFs = 0.47619;", "constexpr double FcCeilingOfFs = 0.49;"),
    M("digital filters", "smallest Q 0.5 -> 0.4", DIGFILT,
      "if (!(Q >= 0.5)) Q = 0.5;", "if (!(Q >= 0.4)) Q = 0.4;"),
    M("digital filters", "largest Q 100 -> 50", DIGFILT,
      "if (Q > 100.0) Q = 100.0;", "if (Q > 50.0) Q = 50.0;"),
    M("digital filters", "alpha sin / 2Q -> sin / Q", DIGFILT,
      "const double alpha = sn / (2.0 * Q);", "const double alpha = sn / Q;"),
    M("digital filters", "gain root exponent 0.5 -> 0.4", DIGFILT,
      "const double a = SCPow(GainMult, 0.5);", "const double a = SCPow(GainMult, 0.4);"),
    M("digital filters", "shelf term root 0.5 -> 0.4", DIGFILT,
      "(a - 1.0) * (a - 1.0), 0.5);", "(a - 1.0) * (a - 1.0), 0.4);"),
    M("digital filters", "low-pass B0 (1 - cos) / 2 -> / 2.5", DIGFILT,
      "B0 = (1.0 - cs) / 2.0;", "B0 = (1.0 - cs) / 2.5;"),
    M("digital filters", "low-pass B1 1 - cos -> 1 + cos", DIGFILT,
      "B1 = 1.0 - cs;", "B1 = 1.0 + cs;"),
    M("digital filters", "band-pass B2 -alpha -> alpha", DIGFILT,
      "B2 = -alpha;", "B2 = alpha;"),
    M("digital filters", "band-pass B0 alpha -> 2 alpha", DIGFILT,
      "B0 = alpha;", "B0 = 2.0 * alpha;"),
    M("digital filters", "high-pass B1 -(1 + cos) -> -(1 - cos)", DIGFILT,
      "B1 = -(1.0 + cs);", "B1 = -(1.0 - cs);"),
    M("digital filters", "high-pass B0 (1 + cos) / 2 -> / 2.5", DIGFILT,
      "B0 = (1.0 + cs) / 2.0;", "B0 = (1.0 + cs) / 2.5;"),
    M("digital filters", "notch B0 1 -> 1.1", DIGFILT,
      "      B0 = 1.0;\n", "      B0 = 1.1;\n"),
    M("digital filters", "all-pass B0 1 - alpha -> 1 + alpha", DIGFILT,
      "B0 = 1.0 - alpha;", "B0 = 1.0 + alpha;"),
    M("digital filters", "all-pass B2 1 + alpha -> 1 - alpha", DIGFILT,
      "      B2 = 1.0 + alpha;\n", "      B2 = 1.0 - alpha;\n"),
    M("digital filters", "peaking B0 1 + alpha A -> 1 + alpha / A", DIGFILT,
      "B0 = 1.0 + alpha * a;", "B0 = 1.0 + alpha / a;"),
    M("digital filters", "peaking A0 1 + alpha / A -> 1 + alpha A", DIGFILT,
      "A0 = 1.0 + alpha / a;", "A0 = 1.0 + alpha * a;"),
    M("digital filters", "low shelf B1 sign of the cos term", DIGFILT,
      "B1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cs);", "B1 = 2.0 * a * ((a - 1.0) + (a + 1.0) * cs);"),
    M("digital filters", "high shelf A1 sign of the cos term", DIGFILT,
      "A1 = 2.0 * ((a - 1.0) - (a + 1.0) * cs);", "A1 = 2.0 * ((a - 1.0) + (a + 1.0) * cs);"),
    M("digital filters", "output gain applied in modes 1 to 4 only", DIGFILT,
      "F.FilterMode > RBJAllPass ? 1.0 : F.GainMult;", "F.FilterMode > RBJNotch ? 1.0 : F.GainMult;"),
    M("digital filters", "16-bit output truncated instead of rounded", DIGFILT,
      "const double out = std::nearbyint(v);", "const double out = std::trunc(v);"),

    # Chord-type decision tree.
    M("chord tree", "scaled strengths truncated instead of rounded", CHORDS,
      "return CheckedRoundToInt32(Mods[AMod] * VolumeBoost);",
      "return static_cast<int32_t>(Mods[AMod] * VolumeBoost);"),
    *Variants("chord tree", CHORDS, "W.ST(Ab) > 150",
      ("sharp fifth: Ab at 150 passes", "W.ST(Ab) >= 150"),
      ("sharp fifth: Ab must pass 151", "W.ST(Ab) > 151")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Ab, G) > 2.0",
      ("sharp fifth: twice the fifth passes", "W.NoteRatio(Ab, G) >= 2.0"),
      ("sharp fifth: ratio limit 2.0 -> 2.1", "W.NoteRatio(Ab, G) > 2.1")),
    *Variants("chord tree", CHORDS, "W.FR(Ab) >= 4",
      ("sharp fifth: four eighths are too few", "W.FR(Ab) > 4"),
      ("sharp fifth: three eighths pass", "W.FR(Ab) >= 3")),
    *Variants("chord tree", CHORDS, "W.ST(D) > 150 && W.ST(A) > 150",
      ("flat fifth over D: D at 150 passes", "W.ST(D) >= 150 && W.ST(A) > 150"),
      ("flat fifth over D: D must pass 151", "W.ST(D) > 151 && W.ST(A) > 150")),
    *Variants("chord tree", CHORDS, "W.ST(A) > 150 && W.NoteRatio(D, Eb)",
      ("flat fifth over D: sixth at 150 passes", "W.ST(A) >= 150 && W.NoteRatio(D, Eb)"),
      ("flat fifth over D: sixth must pass 151", "W.ST(A) > 151 && W.NoteRatio(D, Eb)")),
    *Variants("chord tree", CHORDS, "W.ST(Bb) < 100) return 13;",
      ("flat fifth over D: seventh at 100 passes", "W.ST(Bb) <= 100) return 13;"),
      ("flat fifth over D: seventh must stay below 99", "W.ST(Bb) < 99) return 13;")),
    *Variants("chord tree", CHORDS, "W.ST(Bb) > 100) return 18;",
      ("7b5: seventh at 100 passes", "W.ST(Bb) >= 100) return 18;"),
      ("7b5: seventh must pass 101", "W.ST(Bb) > 101) return 18;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(E, Eb) > 1.0) return 4;",
      ("flat fifth: thirds alike make it major", "W.NoteRatio(E, Eb) >= 1.0) return 4;"),
      ("flat fifth: major over minor third limit 1.0 -> 1.1", "W.NoteRatio(E, Eb) > 1.1) return 4;")),
    *Variants("chord tree", CHORDS, "W.ST(E) > 200) return 16;",
      ("Dbm/C: major third at 200 passes", "W.ST(E) >= 200) return 16;"),
      ("Dbm/C: major third must pass 201", "W.ST(E) > 201) return 16;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(F, E) > 2.0",
      ("sus by eighths: twice the major third passes", "W.NoteRatio(F, E) >= 2.0"),
      ("sus by eighths: ratio over the major third 2.0 -> 2.1", "W.NoteRatio(F, E) > 2.1")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(F, Eb) > 2.0 &&",
      ("sus by eighths: twice the minor third passes", "W.NoteRatio(F, Eb) >= 2.0 &&"),
      ("sus by eighths: ratio over the minor third 2.0 -> 2.1", "W.NoteRatio(F, Eb) > 2.1 &&")),
    *Variants("chord tree", CHORDS, "W.FramesMore(F, Eb) >= 4",
      ("sus by eighths: four more than the minor third are too few", "W.FramesMore(F, Eb) > 4"),
      ("sus by eighths: three more than the minor third pass", "W.FramesMore(F, Eb) >= 3")),
    *Variants("chord tree", CHORDS, "W.FR(Eb) > W.FR(E) &&",
      ("minor third: as many eighths as the major third pass", "W.FR(Eb) >= W.FR(E) &&"),
      ("minor third: must sound in two more eighths", "W.FR(Eb) > W.FR(E) + 1 &&")),
    *Variants("chord tree", CHORDS, "W.ST(Eb) > 50",
      ("minor third: 50 passes", "W.ST(Eb) >= 50"),
      ("minor third: must pass 51", "W.ST(Eb) > 51")),
    *Variants("chord tree", CHORDS, "W.FR(E) < 2",
      ("soft minor third: a major third in two eighths passes", "W.FR(E) <= 2"),
      ("soft minor third: a major third in one eighth is too many", "W.FR(E) < 1")),
    *Variants("chord tree", CHORDS, "W.ST(B) > 300 && W.NoteRatio(B, Bb) > 4.0",
      ("sus2 G/C: major seventh at 300 passes", "W.ST(B) >= 300 && W.NoteRatio(B, Bb) > 4.0"),
      ("sus2 G/C: major seventh must pass 301", "W.ST(B) > 301 && W.NoteRatio(B, Bb) > 4.0")),
    *Variants("chord tree", CHORDS, "W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 3.0",
      ("sus2 9: seventh at 300 passes", "W.ST(Bb) >= 300 && W.NoteRatio(Bb, B) > 3.0"),
      ("sus2 9: seventh must pass 301", "W.ST(Bb) > 301 && W.NoteRatio(Bb, B) > 3.0")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Bb, A) > 2.0) return 5;",
      ("m7: seventh twice the sixth passes", "W.NoteRatio(Bb, A) >= 2.0) return 5;"),
      ("m7: seventh over sixth limit 2.0 -> 2.1", "W.NoteRatio(Bb, A) > 2.1) return 5;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(F, Eb) > 2.0) return 11;",
      ("minor F/C: fourth twice the minor third passes", "W.NoteRatio(F, Eb) >= 2.0) return 11;"),
      ("minor F/C: ratio limit 2.0 -> 2.1", "W.NoteRatio(F, Eb) > 2.1) return 11;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(A, Bb) > 2.0) return 11;",
      ("sus F/C: sixth twice the seventh passes", "W.NoteRatio(A, Bb) >= 2.0) return 11;"),
      ("sus F/C: ratio limit 2.0 -> 2.1", "W.NoteRatio(A, Bb) > 2.1) return 11;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(B, Bb) > 2.0) return 24;",
      ("mMaj7: major seventh twice the seventh passes", "W.NoteRatio(B, Bb) >= 2.0) return 24;"),
      ("mMaj7: ratio limit 2.0 -> 2.1", "W.NoteRatio(B, Bb) > 2.1) return 24;")),
    *Variants("chord tree", CHORDS, "W.ST(Db) > 300 &&",
      ("7b9: flat ninth at 300 passes", "W.ST(Db) >= 300 &&"),
      ("7b9: flat ninth must pass 301", "W.ST(Db) > 301 &&")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Bb, B) > 2.0) return 6;",
      ("7: seventh twice the major seventh passes", "W.NoteRatio(Bb, B) >= 2.0) return 6;"),
      ("7: ratio limit 2.0 -> 2.1", "W.NoteRatio(Bb, B) > 2.1) return 6;")),
    *Variants("chord tree", CHORDS, "W.ST(B) > 300 && W.FR(B) > 4) return 4;",
      ("major seventh: 300 passes", "W.ST(B) >= 300 && W.FR(B) > 4) return 4;"),
      ("major seventh: must pass 301", "W.ST(B) > 301 && W.FR(B) > 4) return 4;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(D, Eb) > 4.0",
      ("flat fifth over D: D four times the minor third passes", "W.NoteRatio(D, Eb) >= 4.0"),
      ("flat fifth over D: ratio limit 4.0 -> 4.1", "W.NoteRatio(D, Eb) > 4.1")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Bb, A) > 1.5",
      ("flat fifth: seventh 1.5 times the sixth passes", "W.NoteRatio(Bb, A) >= 1.5"),
      ("flat fifth: seventh over sixth limit 1.5 -> 1.6", "W.NoteRatio(Bb, A) > 1.6")),
    *Variants("chord tree", CHORDS, "if (W.ST(Eb) > 100) return 10;",
      ("sharp fifth row 1: minor third at 100 passes", "if (W.ST(Eb) >= 100) return 10;"),
      ("sharp fifth row 1: minor third must pass 101", "if (W.ST(Eb) > 101) return 10;")),
    *Variants("chord tree", CHORDS, "W.ST(Db) > 200 && W.ST(F) > 200",
      ("sharp fifth row 2: minor second at 200 passes", "W.ST(Db) >= 200 && W.ST(F) > 200"),
      ("sharp fifth row 2: minor second must pass 201", "W.ST(Db) > 201 && W.ST(F) > 200")),
    *Variants("chord tree", CHORDS, "if (W.ST(F) > 400 &&",
      ("sus third: fourth at 400 passes", "if (W.ST(F) >= 400 &&"),
      ("sus third: fourth must pass 401", "if (W.ST(F) > 401 &&")),
    M("chord tree", "sus third: a major third at 100 passes", CHORDS,
      "if (W.ST(F) > 400 && W.ST(E) < 100", "if (W.ST(F) > 400 && W.ST(E) <= 100"),
    M("chord tree", "sus third: a minor third at 100 passes", CHORDS,
      "W.ST(Eb) < 100) ThirdFound = +1;", "W.ST(Eb) <= 100) ThirdFound = +1;"),
    M("chord tree", "sus2 third: a major third at 100 passes", CHORDS,
      "W.ST(D) > 200 && W.ST(E) < 100", "W.ST(D) > 200 && W.ST(E) <= 100"),
    M("chord tree", "sus2 third: a minor third at 100 passes", CHORDS,
      "W.ST(Eb) < 100)\n    ThirdFound = -2;", "W.ST(Eb) <= 100)\n    ThirdFound = -2;"),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Eb, E) > 2.0",
      ("minor third: twice the major third passes", "W.NoteRatio(Eb, E) >= 2.0"),
      ("minor third: ratio limit 2.0 -> 2.1", "W.NoteRatio(Eb, E) > 2.1")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(B, Bb) > 4.0",
      ("sus2 G/C: major seventh four times the seventh passes", "W.NoteRatio(B, Bb) >= 4.0"),
      ("sus2 G/C: ratio limit 4.0 -> 4.1", "W.NoteRatio(B, Bb) > 4.1")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Bb, B) > 3.0",
      ("sus2 9: seventh three times the major seventh passes", "W.NoteRatio(Bb, B) >= 3.0"),
      ("sus2 9: ratio limit 3.0 -> 3.1", "W.NoteRatio(Bb, B) > 3.1")),
    *Variants("chord tree", CHORDS, "W.ST(D) > 300)\n",
      ("m9: ninth at 300 passes", "W.ST(D) >= 300)\n"),
      ("m9: ninth must pass 301", "W.ST(D) > 301)\n")),
    *Variants("chord tree", CHORDS,
              "if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 2.0 && W.NoteRatio(Bb, A) > 2.0) return 5;",
      ("m7: seventh at 300 passes",
       "if (W.ST(Bb) >= 300 && W.NoteRatio(Bb, B) > 2.0 && W.NoteRatio(Bb, A) > 2.0) return 5;"),
      ("m7: seventh twice the major seventh passes",
       "if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) >= 2.0 && W.NoteRatio(Bb, A) > 2.0) return 5;")),
    M("chord tree", "minor F/C: seventh at 100 passes", CHORDS,
      "if (W.ST(A) > 300 && W.ST(Bb) < 100 && W.NoteRatio(F, Eb) > 2.0) return 11;",
      "if (W.ST(A) > 300 && W.ST(Bb) <= 100 && W.NoteRatio(F, Eb) > 2.0) return 11;"),
    M("chord tree", "mMaj7: major seventh at 300 passes", CHORDS,
      "if (W.ST(B) > 300 && W.NoteRatio(B, Bb) > 2.0) return 24;",
      "if (W.ST(B) >= 300 && W.NoteRatio(B, Bb) > 2.0) return 24;"),
    M("chord tree", "sus F/C: sixth at 300 passes", CHORDS,
      "if (W.ST(A) > 300 && W.NoteRatio(A, Bb) > 2.0) return 11;",
      "if (W.ST(A) >= 300 && W.NoteRatio(A, Bb) > 2.0) return 11;"),
    *Variants("chord tree", CHORDS, "if (W.ST(A) > 300 && W.ST(Bb) < 100) return 23;",
      ("m6: sixth at 300 passes", "if (W.ST(A) >= 300 && W.ST(Bb) < 100) return 23;"),
      ("m6: sixth must pass 301", "if (W.ST(A) > 301 && W.ST(Bb) < 100) return 23;"),
      ("m6: seventh at 100 passes", "if (W.ST(A) > 300 && W.ST(Bb) <= 100) return 23;")),
    *Variants("chord tree", CHORDS, "if (W.ST(Bb) > 300) return 7;",
      ("7sus: seventh at 300 passes", "if (W.ST(Bb) >= 300) return 7;"),
      ("7sus: seventh must pass 301", "if (W.ST(Bb) > 301) return 7;")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(Db, D) > 3.0",
      ("7b9: flat ninth three times the ninth passes", "W.NoteRatio(Db, D) >= 3.0"),
      ("7b9: ratio limit 3.0 -> 3.1", "W.NoteRatio(Db, D) > 3.1")),
    *Variants("chord tree", CHORDS, "W.NoteRatio(D, Db) > 3.0",
      ("9: ninth three times the flat ninth passes", "W.NoteRatio(D, Db) >= 3.0"),
      ("9: ratio limit 3.0 -> 3.1", "W.NoteRatio(D, Db) > 3.1")),
    M("chord tree", "major 9: ninth at 300 passes", CHORDS, "&& W.ST(D) > 300 &&", "&& W.ST(D) >= 300 &&"),
    M("chord tree", "Maj9: ninth at 300 passes", CHORDS,
      "W.FR(B) > 4 && W.ST(D) > 300) return 26;", "W.FR(B) > 4 && W.ST(D) >= 300) return 26;"),
    *Variants("chord tree", CHORDS, "W.NoteRatio(A, B) > 1.5",
      ("sixth: 1.5 times the major seventh passes", "W.NoteRatio(A, B) >= 1.5"),
      ("sixth: ratio limit 1.5 -> 1.6", "W.NoteRatio(A, B) > 1.6")),
    *Variants("chord tree", CHORDS, "W.FR(B) > 4 && W.ST(D) > 300) return 26;",
      ("Maj9: major seventh in four eighths passes", "W.FR(B) >= 4 && W.ST(D) > 300) return 26;"),
      ("Maj9: major seventh must sound in six eighths", "W.FR(B) > 5 && W.ST(D) > 300) return 26;")),
    *Variants("chord tree", CHORDS, "W.FR(B) > 4) return 4;",
      ("major seventh: four eighths pass", "W.FR(B) >= 4) return 4;"),
      ("major seventh: must sound in six eighths", "W.FR(B) > 5) return 4;")),
    M("chord tree", "note ratio of a soft note without the 5 added", CHORDS,
      "return (Uu + 5.0) / (Vv + 5.0);", "return Uu / Vv;"),
    *Variants("chord tree", CHORDS, "(Uu + 5.0)",
      ("note ratio: 4 added above instead of 5", "(Uu + 4.0)"),
      ("note ratio: 6 added above instead of 5", "(Uu + 6.0)")),
    *Variants("chord tree", CHORDS, "(Vv + 5.0)",
      ("note ratio: 4 added below instead of 5", "(Vv + 4.0)"),
      ("note ratio: 6 added below instead of 5", "(Vv + 6.0)")),
    *Variants("chord tree", CHORDS, "Mods[V] < 5",
      ("note ratio: 5 added when the lower strength is 5", "Mods[V] <= 5"),
      ("note ratio: 5 added only below 4", "Mods[V] < 4")),
    # Not listed: the same slips on the upper strength's test (u < 5). When u is below 5 and v is
    # not, both forms of the ratio stay below 1, and no limit of the tree is below 1.

    # Bar chord recognition.
    *Variants("bar chords", CHORDS, "PercentRatio(O.XNumEarlyWinningRootsOfMod[Pc], H) >= 70)",
      ("whole-bar method 1 takes two thirds of the first half",
       "PercentRatio(O.XNumEarlyWinningRootsOfMod[Pc], H) >= 67)"),
      ("whole-bar method 1 needs more than three quarters",
       "PercentRatio(O.XNumEarlyWinningRootsOfMod[Pc], H) >= 76)")),
    # Not listed: limits that no bar can tell apart from these. A half of one to six eighths holds
    # no share between 67 and 75 % or between 50 and 60 %, so 70 may become anything from 68 to
    # 75 and the half's 55 anything from 51 to 59; three methods give 0, 33, 67 or 100 %, so the
    # first half's 99 may become anything from 67 to 99. Nor raising 99 past 100: when all three
    # first-half methods agree on a root other than the whole bar's, that root holds over half of
    # the first half, the whole bar's root has at most one vote, and the next step already takes
    # the first-half chord.
    *Variants("bar chords", CHORDS, "HalfLen) > 55)",
      ("half-bar method 2 takes half of the half", "HalfLen) >= 50)"),
      ("half-bar method 2 needs more than three fifths", "HalfLen) > 60)")),
    M("bar chords", "first-half chord preferred when two of three methods agree", CHORDS,
      "FirstConfidence > 99 &&", "FirstConfidence > 66 &&"),
    M("bar chords", "a surer first-half root does not make the first-half chord the bar's", CHORDS,
      "  if (FirstConfidence > PercentRatio(O.XUltimateWinningRoot[O.XWinningRoot], 3)) FirstBest = true;\n", ""),
    M("bar chords", "a first-half chord equal to the whole bar's may still be taken for it", CHORDS,
      "  if (ChordsEqual(O.WinningTChord[2], O.WinningTChord[3])) FirstBest = false;\n", ""),
    M("bar chords", "the third's leaving measured on the fourth", CHORDS,
      "O.DisAppearanceOfERatio = (O.CompingMODSFirstHalfTotal[(F + 4) % 12] + 5.0) /\n"
      "                            (O.CompingMODSSecondHalfTotal[(F + 4) % 12] + 5.0);",
      "O.DisAppearanceOfERatio = (O.CompingMODSFirstHalfTotal[(F + 5) % 12] + 5.0) /\n"
      "                            (O.CompingMODSSecondHalfTotal[(F + 5) % 12] + 5.0);"),
    M("bar chords", "down a fourth: one chord whatever the strength ratio", CHORDS,
      "O.DisAppearanceOfERatio * O.AppearanceOfBRatio < 5.0 && RatioAbove(0.8))",
      "O.DisAppearanceOfERatio * O.AppearanceOfBRatio < 5.0)"),
    *Variants("bar chords", CHORDS, "{5, 5, 5, 5, 5, 5, 3, 1, 1, 2, 1, 1}",
      ("x/8 bass weight of eighth 6: 3 -> 2", "{5, 5, 5, 5, 5, 5, 2, 1, 1, 2, 1, 1}"),
      ("x/8 bass weight of eighth 6: 3 -> 4", "{5, 5, 5, 5, 5, 5, 4, 1, 1, 2, 1, 1}")),
    *Variants("bar chords", CHORDS, "(O.CompingMODSSecondHalfTotal[(F + 11) % 12] + 5.0)",
      ("major seventh coming in: 4 added to the second half", "(O.CompingMODSSecondHalfTotal[(F + 11) % 12] + 4.0)"),
      ("major seventh coming in: 6 added to the second half", "(O.CompingMODSSecondHalfTotal[(F + 11) % 12] + 6.0)")),
    *Variants("bar chords", CHORDS, "(O.CompingMODSFirstHalfTotal[(F + 11) % 12] + 5.0)",
      ("major seventh coming in: 4 added to the first half", "(O.CompingMODSFirstHalfTotal[(F + 11) % 12] + 4.0)"),
      ("major seventh coming in: 6 added to the first half", "(O.CompingMODSFirstHalfTotal[(F + 11) % 12] + 6.0)")),
]

DEFAULT_TESTS = ["tests_common", "tests_timeline", "tests_harmony", "tests_app"]
TEST_TIMEOUT_S = 300


def repo_root():
    here = Path(__file__).resolve().parent
    out = subprocess.run(["git", "-C", str(here), "rev-parse", "--show-toplevel"],
                         check=True, capture_output=True, text=True)
    return Path(out.stdout.strip())


def source_files(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         check=True, capture_output=True)
    return sorted({f for f in out.stdout.decode().split("\0") if f and (root / f).is_file()})


def sync_tree(root, files, tree):
    """Makes tree a copy of the listed files of root, touching only the files that differ."""
    wanted = set(files)
    for f in files:
        src, dst = root / f, tree / f
        if dst.is_file() and filecmp.cmp(src, dst, shallow=False):
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(src, dst)
    for path in sorted(tree.rglob("*"), reverse=True):
        rel = path.relative_to(tree).as_posix()
        if path.is_file() and rel not in wanted:
            path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()


def count_in(tree, m):
    return (tree / m.file).read_text().count(m.original)


def build(build_dir, jobs, tests):
    r = subprocess.run(["ninja", "-C", str(build_dir), "-j", str(jobs), *tests], capture_output=True, text=True)
    return r.returncode == 0, r.stdout + r.stderr


# Tests that need more than the scratch build gives: the playing-rate test needs the paced
# output that scripts/test starts for it alone.
LEFT_OUT_TESTS = ["PortAudioRealTimeTest.*"]


def test_filter(given):
    """GTEST_FILTER as given, with LEFT_OUT_TESTS added to its negative patterns."""
    positive, _, negative = (given or "*").partition("-")
    return f"{positive or '*'}-" + ":".join([p for p in negative.split(":") if p] + LEFT_OUT_TESTS)


def run_one(build_dir, tree, name):
    env = dict(os.environ, QUORVEL_TEST_DATA=str(tree / "tests" / "data"), QT_QPA_PLATFORM="offscreen",
               GTEST_FILTER=test_filter(os.environ.get("GTEST_FILTER")))
    try:
        r = subprocess.run([str(build_dir / "tests" / name), "--gtest_brief=1", "--gtest_fail_fast"],
                           capture_output=True, text=True, env=env, timeout=TEST_TIMEOUT_S, cwd=str(build_dir))
    except subprocess.TimeoutExpired:
        return name, False, "timed out"
    if r.returncode == 0:
        return name, True, ""
    failed = [line.split("]", 1)[1].strip() for line in r.stdout.splitlines() if line.startswith("[  FAILED  ]")]
    return name, False, failed[0] if failed else f"exit status {r.returncode}"


def run_tests(build_dir, tree, jobs, tests):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda t: run_one(build_dir, tree, t), tests))
    return [(name, why) for name, ok, why in results if not ok]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-j", type=int, default=3, help="build jobs and test programs at once (default 3)")
    ap.add_argument("--work", type=Path, help="keep the scratch copy and its build here")
    ap.add_argument("--only", nargs="+", help="run the entries whose group or label contains one of these")
    ap.add_argument("--tests", nargs="+", default=DEFAULT_TESTS, help="test programs to build and run")
    ap.add_argument("--list", action="store_true", help="list the entries and stop")
    ap.add_argument("--check", action="store_true", help="only check that every original text is found once")
    args = ap.parse_args()
    jobs = max(1, args.j)

    entries = MUTATIONS
    if args.only:
        entries = [m for m in MUTATIONS if any(o in m.group or o in m.label for o in args.only)]
    if args.list:
        for m in entries:
            print(f"{m.group:16} {m.label}  [{m.file}]")
        return 0

    root = repo_root()
    bad = [(m, n) for m in entries if (n := count_in(root, m)) != 1]
    for m, n in bad:
        print(f"STALE  {m.group}: {m.label}: original text found {n} times in {m.file}")
    if args.check:
        print(f"{len(entries) - len(bad)} of {len(entries)} entries apply")
        return 1 if bad else 0

    started = time.monotonic()
    work = args.work.resolve() if args.work else Path(tempfile.mkdtemp(prefix="quorvel-mutation-"))
    tree, build_dir = work / "tree", work / "build"
    if work == root or root in work.parents:
        sys.exit("the scratch folder must lie outside the tree it copies")
    try:
        tree.mkdir(parents=True, exist_ok=True)
        sync_tree(root, source_files(root), tree)
        subprocess.run(["cmake", "-S", str(tree), "-B", str(build_dir), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DQUORVEL_GUI=OFF"], check=True, capture_output=True)
        ok, log = build(build_dir, jobs, args.tests)
        if not ok:
            print(log[-4000:])
            sys.exit("the unchanged tree does not build")
        failures = run_tests(build_dir, tree, jobs, args.tests)
        if failures:
            sys.exit("the unchanged tree fails its tests: " + "; ".join(f"{n}: {w}" for n, w in failures))
        print(f"unchanged tree builds and passes ({time.monotonic() - started:.0f} s)", flush=True)

        survived, broken = [], [m for m, _ in bad]
        for m in entries:
            if m in broken:
                continue
            path = tree / m.file
            original = path.read_text()
            t0 = time.monotonic()
            try:
                path.write_text(original.replace(m.original, m.replacement, 1))
                ok, log = build(build_dir, jobs, args.tests)
                if not ok:
                    status, detail = "NO BUILD", next((ln for ln in log.splitlines() if "error" in ln), "")
                    broken.append(m)
                else:
                    failures = run_tests(build_dir, tree, jobs, args.tests)
                    if failures:
                        status, detail = "killed", f"{failures[0][0]}: {failures[0][1]}"
                    else:
                        status, detail = "SURVIVED", ""
                        survived.append(m)
            finally:
                path.write_text(original)
            print(f"{status:8} {m.group}: {m.label}  ({time.monotonic() - t0:.0f} s)  {detail}", flush=True)

        print(f"\n{len(entries)} entries, {len(survived)} survived, {len(broken)} did not apply or build, "
              f"{time.monotonic() - started:.0f} s in all")
        for m in survived:
            print(f"  survived: {m.group}: {m.label}  [{m.file}]")
        for m in broken:
            print(f"  broken entry: {m.group}: {m.label}  [{m.file}]")
        return 1 if survived or broken else 0
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
