#pragma once
// Bar chord recognition: names one chord per bar, or one per half bar, from the bar's analysed
// eighths. The bass notes vote for a root of the whole bar and of each half; a decision tree over
// the chord notes picks a chord template for five (root, scope) candidates; their strengths
// decide between one and two chords.
//
// Thread rule: every intermediate result lives in the one global work record OVData, so the
// recognition is not re-entrant. Callers (the eighth analysis on either thread, the dump window)
// hold the analysis lock from CalcDataForIdx (or GetNVString) until their last read of OVData.
// The chord templates and the naming tables are read-only and need no lock.
#include <cstdint>
#include <string>

#include "timeline/BarInfo.h"

struct TOVData {
  int32_t MidiStrength[12][128];
  int32_t MidiModStrength[12][12];
  int32_t Roots[12];                      // per eighth: its loudest bass note (-1 none)
  int32_t CompingMODS[12][12];            // [eighth][pitch class]: chord-note velocity sum
  int32_t CompingMODSFirstHalfTotal[12];
  int32_t CompingMODSSecondHalfTotal[12];
  int32_t CompingMODSBarTotal[12];
  int32_t CompingMODSINNERTotal[12];      // eighths other than the bar's first and last
  int32_t CompingFramesFound[12];         // chord-note slots holding the pitch class
  bool CompingFramesFoundArray[12][12];   // [eighth][pitch class]
  int32_t CompingFramesFoundUNIQUE[12];   // eighths in which the pitch class sounds
  int32_t CompingFramesFoundUNIQUEFirstHalf[12];
  int32_t CompingFramesFoundUNIQUESecondHalf[12];
  int32_t NumRoots;
  int32_t HalfBarNumRoots;
  int32_t SecondHalfBarNumRoots;
  int32_t XWinningRoot;
  int32_t FirstHalf_WinningRoot;
  int32_t SecondHalf_WinningRoot;
  TStr255 WinningChord[6];                // candidates 0..4, then the final whole-bar chord
  int32_t WinningKordNum[6];
  int32_t KordStrength[6];
  int32_t FramesPerBeat;
  int32_t NumWinningRootsOfMod[12];
  int32_t XNumEarlyWinningRootsOfMod[12];
  int32_t NumLateWinningRootsOfMod[12];
  int32_t BoostedNumWinningRootsOfMod[12];
  int32_t WinningModRoots[12];            // per eighth: its bass pitch class, -1 without a bass
  int32_t XUltimateWinningRoot[12];       // votes per pitch class, 0..3
  int32_t FirstHalf_UltimateWinningRoot[12];
  int32_t SecondHalf_UltimateWinningRoot[12];
  int32_t XWinningRootMethodForMethod[12];  // [1..3]: the pitch class each method voted for
  int32_t FirstHalf_WinningRootMethodForMethod[12];
  int32_t SecondHalf_WinningRootMethodForMethod[12];
  int32_t WinningRootMethod;
  int32_t XWinningRootPercentConfidence;
  int32_t FirstHalf_WinningRootPercentConfidence;
  int32_t SecondHalf_WinningRootPercentConfidence;
  TChord WinningTChord[6];
  int32_t TwoKordsPerBarStrength;
  int32_t OneKordPerBarStrength;
  // One / Two; left 0 when TwoKordsPerBarStrength is 0 (the ratio does not exist then, and the
  // one-or-two rules treat it as above every threshold).
  double KordRatioOneChordPerBarToTWO;
  bool BarHasTwoKords;
  int32_t BarHasTwoKordsMethod;
  int32_t BassNoteMovement;
  TStr255 BarHasTwoKordsMethodString;
  int32_t SpecialFirstHalfBarStrengthOfWholeBarChord;
  // Special / KordStrength[3]; left 0 when KordStrength[3] is 0 (the ratio does not exist then).
  double SpecialRatioFirstHalfBarStrengthOfWholeBarChordToFirstHalfStrengthOfFirstHalfChord;
  bool FirstHalfBarKordIsBestChoiceForWholeBar;
  double AppearanceOfBRatio;
  double DisAppearanceOfERatio;
};

extern TOVData OVData;

// Scopes of the chord-type decision tree.
constexpr uint8_t ScopeFirstHalf = 0;
constexpr uint8_t ScopeSecondHalf = 1;
constexpr uint8_t ScopeWholeBar = 2;

// Num / Denom x 100, rounded half to even; 0 when Denom is 0.
int32_t PercentRatio(int32_t Num, int32_t Denom);

// True when every byte of the two chords is equal.
bool ChordsEqual(const TChord& A, const TChord& B);

// The pitch class of the chord's bass: its slash note when it has one, else its root. The
// chord's note-name indices must be 0..17.
uint8_t BassNoteOfChord(const TChord& AChord);

// Records template Index as the chord over ARoot: its own root, type, slash interval, template
// number and text (root spelled in the song key, slash bass in the fixed pitch-class spelling).
void KordFound(int32_t ARoot, int32_t Index, int32_t& NewRoot, int32_t& Ext, int32_t& Slash,
               int32_t& AKordNum, TStr255& AWinningChord);

// Decides which template the chord notes of a scope of the bar (first half, second half, whole
// bar) form above ARoot (0..11), reading the comping totals of OVData. Returns the chord's
// strength, on the whole-bar scale for every scope. Idx takes no part in the computation.
int32_t GetChordExtForRoot(int32_t Idx, int32_t ARoot, uint8_t FirstSecondWholeBar,
                           int32_t& NewRoot, int32_t& Ext, int32_t& Slash, int32_t& AKordNum,
                           TStr255& AWinningChord);

// The strength template AKordNum would have over ARoot in a scope.
int32_t GetChordScoreForRootAndIndex(int32_t FirstSecondWholeBar, int32_t ARoot,
                                     int32_t AKordNum);

// The bar functions below take the index of a bar in use in BarInfoAry (NumBeats >= 1,
// NumEighths 2..12). An eighth without a bass note (-1) is left out of every bass count and vote.

// True when the bar's first eighth is analysed.
bool DataCalculatedForIdx(int32_t Idx);
// Fills OVData for the bar and chooses its chords; writes nothing into the bar.
void CalcDataForIdx(int32_t Idx);
// Votes the whole-bar, first-half and second-half roots.
void GetWinningRoot(int32_t Idx);
// Names the five candidates, decides between one and two chords and picks the whole-bar chord.
void GetWinningChord(int32_t Idx);
// False (one chord) when a rule for one chord holds, with the rule's number in
// ABarHasTwoKordsMethod; true (two chords, method 0) otherwise.
bool GetBarHasTwoKords(int32_t Idx, int32_t& ABarHasTwoKordsMethod);

// Recognises the bar's chords and writes them into its record, sparing the chords locked by
// CSFlags (whole bar, first half, second half). Returns the whole-bar chord text, or "NO DATA"
// (writing nothing) when the bar's first eighth is not analysed.
std::string GetNVString(int32_t Idx);
