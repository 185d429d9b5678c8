#include "harmony/ChordRecognition.h"

#include "common/SampleConversion.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "timeline/BarTable.h"

TOVData OVData;

namespace {

using namespace KordInterval;

// Bass-vote weights by eighth index: bars counted in eighth-note beats (x/8) and all others.
constexpr uint8_t BoostOfFrame8[12] = {5, 5, 5, 5, 3, 1, 2, 1, 2, 1, 2, 1};
constexpr uint8_t BoostOfFrame12[12] = {5, 5, 5, 5, 5, 5, 3, 1, 1, 2, 1, 1};

constexpr int32_t NoBass = -1;

// ---- Chord-type decision tree --------------------------------------------------------------

// The working values of one decision-tree call: the scope's chord-note strengths and eighth
// counts rotated so that entry i is the interval i above the root.
struct TIntervalView {
  int32_t Mods[12];
  int32_t Frames[12];
  bool Doubled;  // half-bar strengths and counts are brought to the whole-bar scale
  double VolumeBoost;

  TIntervalView(const int32_t* Strengths, const int32_t* Counts, bool ADoubled, int32_t ARoot)
      : Doubled(ADoubled) {
    int32_t MaxVol = 0;
    for (int I = 0; I < 12; ++I) {
      Mods[I] = Strengths[(ARoot + I) % 12];
      Frames[I] = Counts[(ARoot + I) % 12];
      if (Mods[I] > MaxVol) MaxVol = Mods[I];
    }
    // The loudest interval of the scope, the root included, scores exactly 800.
    VolumeBoost = MaxVol > 0 ? 800.0 / MaxVol : 1.0;
  }

  int32_t ST(int32_t AMod) const { return CheckedRoundToInt32(Mods[AMod] * VolumeBoost); }
  int32_t StAbsolute(int32_t AMod) const { return Doubled ? 2 * Mods[AMod] : Mods[AMod]; }
  int32_t FR(int32_t AMod) const { return Doubled ? 2 * Frames[AMod] : Frames[AMod]; }
  int32_t FramesMore(int32_t F, int32_t E) const { return FR(F) - FR(E); }
  // Small strengths get 5 added on both sides so that near-silence does not give huge ratios.
  double NoteRatio(int32_t U, int32_t V) const {
    if (U == V) return 1.0;
    const double Uu = Mods[U];
    const double Vv = Mods[V];
    if (Mods[U] < 5 || Mods[V] < 5) return (Uu + 5.0) / (Vv + 5.0);
    return Uu / Vv;
  }
};

// The scope's chord-note strengths and eighth counts: first half, second half, or (any other
// value) the whole bar.
void ScopeArrays(int32_t Scope, const int32_t*& Strengths, const int32_t*& Counts) {
  if (Scope == ScopeFirstHalf) {
    Strengths = OVData.CompingMODSFirstHalfTotal;
    Counts = OVData.CompingFramesFoundUNIQUEFirstHalf;
  } else if (Scope == ScopeSecondHalf) {
    Strengths = OVData.CompingMODSSecondHalfTotal;
    Counts = OVData.CompingFramesFoundUNIQUESecondHalf;
  } else {
    Strengths = OVData.CompingMODSBarTotal;
    Counts = OVData.CompingFramesFoundUNIQUE;
  }
}

// Mean strength of the template's notes on the whole-bar scale.
int32_t TemplateStrength(const TIntervalView& W, int32_t Index) {
  const TKord& K = Kord[Index];
  int32_t Sum = 0;
  int32_t Count = 0;
  for (int I = 0; I < 5; ++I) {
    const int32_t Note = K.KordNotes[I];
    if (Note == X) continue;
    Sum += W.StAbsolute(Note);
    ++Count;
  }
  if (Count == 0) return 0;
  return CheckedRoundToInt32(static_cast<double>(Sum) / Count);
}

int32_t ChooseTemplate(const TIntervalView& W) {
  int32_t FifthFound = 0;
  if (W.ST(Gb) > 150 && W.NoteRatio(Gb, G) > 2.0 && W.FR(Gb) >= 4) FifthFound = -1;
  if (W.ST(Ab) > 150 && W.NoteRatio(Ab, G) > 2.0 && W.FR(Ab) >= 4) FifthFound = +1;

  if (FifthFound == -1) {
    if (W.ST(D) > 150 && W.ST(A) > 150 && W.NoteRatio(D, Eb) > 4.0 && W.ST(Bb) < 100) return 13;
    if (W.NoteRatio(E, Eb) > 1.0 && W.ST(Bb) > 100) return 18;
    if (W.NoteRatio(E, Eb) > 1.0) return 4;
    if (W.NoteRatio(Bb, A) > 1.5) return 8;
    return 9;
  }
  if (FifthFound == +1) {
    if (W.ST(Eb) > 100) return 10;
    if (W.ST(Db) > 200 && W.ST(F) > 200) return 15;
    if (W.ST(Db) > 200 && W.ST(E) > 200) return 16;
    return 10;
  }

  constexpr int32_t Undecided = 99;
  int32_t ThirdFound = Undecided;
  if (W.ST(F) > 400 && W.ST(E) < 100 && W.ST(Eb) < 100) ThirdFound = +1;
  if (W.NoteRatio(F, E) > 2.0 && W.NoteRatio(F, Eb) > 2.0 && W.FramesMore(F, E) >= 4 &&
      W.FramesMore(F, Eb) >= 4)
    ThirdFound = +1;
  if (ThirdFound == Undecided && W.ST(D) > 200 && W.ST(E) < 100 && W.ST(Eb) < 100)
    ThirdFound = -2;
  if (ThirdFound == Undecided && W.FR(Eb) > W.FR(E) &&
      ((W.ST(Eb) > 50 && W.NoteRatio(Eb, E) > 2.0) || (W.FR(Eb) > 6 && W.FR(E) < 2)))
    ThirdFound = -1;
  if (ThirdFound == Undecided) ThirdFound = 0;

  switch (ThirdFound) {
    case -2:  // sus2
      if (W.ST(B) > 300 && W.NoteRatio(B, Bb) > 4.0) return 17;
      if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 3.0) return 20;
      return 21;
    case -1:  // minor
      if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 2.0 && W.NoteRatio(Bb, A) > 2.0 &&
          W.ST(D) > 300)
        return 22;
      if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 2.0 && W.NoteRatio(Bb, A) > 2.0) return 5;
      if (W.ST(A) > 300 && W.ST(Bb) < 100 && W.NoteRatio(F, Eb) > 2.0) return 11;
      if (W.ST(A) > 300 && W.ST(Bb) < 100) return 23;
      if (W.ST(B) > 300 && W.NoteRatio(B, Bb) > 2.0) return 24;
      return 1;
    case +1:  // sus
      if (W.ST(A) > 300 && W.NoteRatio(A, Bb) > 2.0) return 11;
      if (W.ST(Bb) > 300) return 7;
      return 2;
    default:  // major
      if (W.ST(A) < 300 && W.ST(Bb) < 300 && W.ST(B) < 300) return 0;
      if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 2.0 && W.ST(Db) > 300 &&
          W.NoteRatio(Db, D) > 3.0)
        return 25;
      if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 2.0 && W.ST(D) > 300 &&
          W.NoteRatio(D, Db) > 3.0)
        return 20;
      if (W.ST(Bb) > 300 && W.NoteRatio(Bb, B) > 2.0) return 6;
      if (W.ST(A) > 300 && W.NoteRatio(A, B) > 1.5) return 3;
      if (W.ST(B) > 300 && W.FR(B) > 4 && W.ST(D) > 300) return 26;
      if (W.ST(B) > 300 && W.FR(B) > 4) return 4;
      return 0;
  }
}

// ---- Bass votes ------------------------------------------------------------------------------

// The bass pitch class of eighth E, or NoBass when the eighth lies outside the bar or has no
// bass note.
int32_t BassOf(const TBarInfo& Bar, int32_t E) {
  if (E < 0 || E >= OVData.NumRoots) return NoBass;
  const int32_t Note = Bar.AnalysisFrame[E].LoudestBassNote[0];
  return Note < 0 ? NoBass : Note % 12;
}

// Eighths Start..Finish (Finish lowered to the bar's last eighth) whose bass is AMod.
int32_t NumberOfWinnersInRange(const TBarInfo& Bar, int32_t Start, int32_t Finish, int32_t AMod) {
  if (Finish > OVData.NumRoots - 1) Finish = OVData.NumRoots - 1;
  int32_t N = 0;
  for (int32_t E = Start; E <= Finish; ++E)
    if (BassOf(Bar, E) == AMod) ++N;
  return N;
}

void Vote(int32_t* Votes, int32_t* MethodForMethod, int32_t Method, int32_t Pc) {
  ++Votes[Pc];
  MethodForMethod[Method] = Pc;
}

// The pitch class with the largest count; a later one replaces the current choice only when
// strictly larger, so the start keeps a shared maximum. Without a start (its eighth has no bass)
// the lowest pitch class with the largest count wins, and nothing wins when every count is 0.
int32_t ArgMaxFrom(const int32_t* Counts, int32_t Start) {
  int32_t Best = Start;
  for (int32_t Pc = 0; Pc < 12; ++Pc) {
    if (Best == NoBass) {
      if (Counts[Pc] > 0) Best = Pc;
    } else if (Counts[Pc] > Counts[Best]) {
      Best = Pc;
    }
  }
  return Best;
}

void VoteArgMax(int32_t* Votes, int32_t* MethodForMethod, const int32_t* Counts, int32_t Start) {
  const int32_t Pc = ArgMaxFrom(Counts, Start);
  if (Pc != NoBass) Vote(Votes, MethodForMethod, 3, Pc);
}

// Method 1 of a half: the half's first two eighths share their bass.
void VoteSameFirstTwo(const TBarInfo& Bar, int32_t* Votes, int32_t* MethodForMethod,
                      int32_t First) {
  const int32_t A = BassOf(Bar, First);
  if (A != NoBass && A == BassOf(Bar, First + 1)) Vote(Votes, MethodForMethod, 1, A);
}

// Method 2 of a half: the pitch class holds most of the half's first beat and of the half.
void VoteBeatAndHalf(const TBarInfo& Bar, int32_t* Votes, int32_t* MethodForMethod,
                     int32_t First, int32_t HalfLen) {
  const int32_t Fpb = OVData.FramesPerBeat;
  for (int32_t Pc = 0; Pc < 12; ++Pc) {
    if (PercentRatio(NumberOfWinnersInRange(Bar, First, First + Fpb - 1, Pc), Fpb) > 45 &&
        PercentRatio(NumberOfWinnersInRange(Bar, First, First + HalfLen - 1, Pc), HalfLen) > 55)
      Vote(Votes, MethodForMethod, 2, Pc);
  }
}

// The pitch class with the most votes, ties to the lowest.
int32_t Winner(const int32_t* Votes) {
  int32_t Best = 0;
  for (int32_t Pc = 1; Pc < 12; ++Pc)
    if (Votes[Pc] > Votes[Best]) Best = Pc;
  return Best;
}

// ---- One or two chords -----------------------------------------------------------------------

// The one-chord strength against the two-chord strength; without a two-chord strength the ratio
// does not exist and counts as above every threshold.
bool RatioAbove(double Threshold) {
  return OVData.TwoKordsPerBarStrength == 0 || OVData.KordRatioOneChordPerBarToTWO > Threshold;
}

// The family of a candidate's template: its parent, or the template itself for a slash chord.
int32_t FamilyOfCandidate(int32_t C) {
  const int32_t K = OVData.WinningKordNum[C];
  return Kord[K].KordSlash != 0 ? K : Kord[K].KordParent;
}

bool ZM(int32_t A, int32_t B) { return FamilyOfCandidate(3) == A && FamilyOfCandidate(4) == B; }
bool ZM2(int32_t A, int32_t B) { return ZM(A, B) || ZM(B, A); }

// Whether two chords over an unmoving bass make sense: the first-half and second-half chords
// belong to families that commonly follow each other over one bass.
bool MovementZeroOK() {
  const TKord& K3 = Kord[OVData.WinningKordNum[3]];
  const TKord& K4 = Kord[OVData.WinningKordNum[4]];
  if (K3.KordSlash == 0 && K4.KordSlash == 0 && K3.KordParent == K4.KordParent) return false;
  return ZM(0, 6) || ZM(0, 1) || ZM(1, 6) || ZM2(11, 0) || ZM2(2, 0);
}

}  // namespace

int32_t PercentRatio(int32_t Num, int32_t Denom) {
  if (Denom == 0) return 0;
  return CheckedRoundToInt32(static_cast<double>(Num) / Denom * 100.0);
}

bool ChordsEqual(const TChord& A, const TChord& B) {
  return A.NoteNum == B.NoteNum && A.ChordNum == B.ChordNum && A.SlashNum == B.SlashNum &&
         A.PushNum == B.PushNum && A.RestNum == B.RestNum;
}

uint8_t BassNoteOfChord(const TChord& AChord) {
  return AChord.SlashNum > 0 ? ModNoteOfKeyNum[AChord.SlashNum] : ModNoteOfKeyNum[AChord.NoteNum];
}

void KordFound(int32_t ARoot, int32_t Index, int32_t& NewRoot, int32_t& Ext, int32_t& Slash,
               int32_t& AKordNum, TStr255& AWinningChord) {
  const TKord& K = Kord[Index];
  NewRoot = (ARoot + K.KordRoot) % 12;
  std::string Text(Note_Name[NoteNumOf[SongKeyNum][NewRoot]]);
  Text += CD_Ext[K.KordExtNum];
  if (K.KordSlash != 0) {
    Text += '/';
    Text += ModName[(ARoot + K.KordRoot + K.KordSlash) % 12];
  }
  Ext = K.KordExtNum;
  Slash = K.KordSlash;
  AKordNum = Index;
  AWinningChord.Assign(Text);
}

int32_t GetChordExtForRoot(int32_t /*Idx*/, int32_t ARoot, uint8_t FirstSecondWholeBar,
                           int32_t& NewRoot, int32_t& Ext, int32_t& Slash, int32_t& AKordNum,
                           TStr255& AWinningChord) {
  const int32_t *Strengths, *Counts;
  ScopeArrays(FirstSecondWholeBar, Strengths, Counts);
  const bool Half = FirstSecondWholeBar == ScopeFirstHalf || FirstSecondWholeBar == ScopeSecondHalf;
  const TIntervalView W(Strengths, Counts, Half, ARoot);
  const int32_t Index = ChooseTemplate(W);
  KordFound(ARoot, Index, NewRoot, Ext, Slash, AKordNum, AWinningChord);
  return TemplateStrength(W, Index);
}

int32_t GetChordScoreForRootAndIndex(int32_t FirstSecondWholeBar, int32_t ARoot,
                                     int32_t AKordNum) {
  // Only scope 2 is left undoubled.
  const int32_t *Strengths, *Counts;
  ScopeArrays(FirstSecondWholeBar, Strengths, Counts);
  const TIntervalView W(Strengths, Counts, FirstSecondWholeBar != ScopeWholeBar, ARoot);
  return TemplateStrength(W, AKordNum);
}

bool DataCalculatedForIdx(int32_t Idx) {
  return BarInfoAry[Idx].AnalysisFrame[0].LoudestBassNote[0] != -1;
}

void CalcDataForIdx(int32_t Idx) {
  const TBarInfo& Bar = BarInfoAry[Idx];
  OVData = TOVData{};
  TOVData& O = OVData;
  O.NumRoots = Bar.NumEighths;
  O.HalfBarNumRoots = O.NumRoots / 2;
  O.SecondHalfBarNumRoots = O.NumRoots - O.HalfBarNumRoots;
  for (int32_t E = 0; E < O.NumRoots; ++E) O.Roots[E] = Bar.AnalysisFrame[E].LoudestBassNote[0];
  O.FramesPerBeat = O.NumRoots / Bar.NumBeats;

  for (int32_t E = 0; E < O.NumRoots; ++E) {
    const TAnalysisFrame& F = Bar.AnalysisFrame[E];
    for (int S = 0; S < 8; ++S) {
      const int32_t Note = F.LoudestChordNote[S];
      const int32_t Vel = F.LoudestChordNoteVel[S];
      if (Note <= 0 || Vel <= 0) continue;
      const int32_t Pc = Note % 12;
      O.CompingMODS[E][Pc] += Vel;
      O.CompingFramesFound[Pc] += 1;
      O.CompingFramesFoundArray[E][Pc] = true;
      if (E < O.HalfBarNumRoots)
        O.CompingMODSFirstHalfTotal[Pc] += Vel;
      else
        O.CompingMODSSecondHalfTotal[Pc] += Vel;
      O.CompingMODSBarTotal[Pc] += Vel;
      if (E > 0 && E < O.NumRoots - 1) O.CompingMODSINNERTotal[Pc] += Vel;
    }
  }
  for (int32_t E = 0; E < O.NumRoots; ++E) {
    for (int32_t Pc = 0; Pc < 12; ++Pc) {
      if (!O.CompingFramesFoundArray[E][Pc]) continue;
      O.CompingFramesFoundUNIQUE[Pc] += 1;
      if (E < O.HalfBarNumRoots)
        O.CompingFramesFoundUNIQUEFirstHalf[Pc] += 1;
      else
        O.CompingFramesFoundUNIQUESecondHalf[Pc] += 1;
    }
  }
  GetWinningRoot(Idx);
  GetWinningChord(Idx);
}

void GetWinningRoot(int32_t Idx) {
  const TBarInfo& Bar = BarInfoAry[Idx];
  TOVData& O = OVData;
  const uint8_t* Boost = Bar.InvBeatSize == 2 ? BoostOfFrame12 : BoostOfFrame8;
  const int32_t H = O.HalfBarNumRoots;

  for (int32_t E = 0; E < O.NumRoots; ++E) {
    const int32_t R = BassOf(Bar, E);
    O.WinningModRoots[E] = R;
    if (R == NoBass) continue;
    if (E < H)
      O.XNumEarlyWinningRootsOfMod[R] += 1;
    else
      O.NumLateWinningRootsOfMod[R] += 1;
    O.NumWinningRootsOfMod[R] += 1;
    O.BoostedNumWinningRootsOfMod[R] += Boost[E];
    // A second-half bass on the fifth of a pitch class heard in the first half supports it.
    const int32_t Below = (R + 5) % 12;
    if (E >= H && O.XNumEarlyWinningRootsOfMod[Below] > 0)
      O.BoostedNumWinningRootsOfMod[Below] += 2;
  }

  // Whole bar.
  for (int32_t Pc = 0; Pc < 12; ++Pc)
    if (PercentRatio(O.XNumEarlyWinningRootsOfMod[Pc], H) >= 70)
      Vote(O.XUltimateWinningRoot, O.XWinningRootMethodForMethod, 1, Pc);
  for (int32_t Pc = 0; Pc < 12; ++Pc)
    if (PercentRatio(O.NumWinningRootsOfMod[Pc], O.NumRoots) >= 50 &&
        PercentRatio(O.XNumEarlyWinningRootsOfMod[Pc], H) >= 50)
      Vote(O.XUltimateWinningRoot, O.XWinningRootMethodForMethod, 2, Pc);
  VoteArgMax(O.XUltimateWinningRoot, O.XWinningRootMethodForMethod,
             O.BoostedNumWinningRootsOfMod, BassOf(Bar, 0));

  // First half.
  VoteSameFirstTwo(Bar, O.FirstHalf_UltimateWinningRoot, O.FirstHalf_WinningRootMethodForMethod,
                   0);
  VoteBeatAndHalf(Bar, O.FirstHalf_UltimateWinningRoot, O.FirstHalf_WinningRootMethodForMethod, 0,
                  H);
  VoteArgMax(O.FirstHalf_UltimateWinningRoot, O.FirstHalf_WinningRootMethodForMethod,
             O.XNumEarlyWinningRootsOfMod, BassOf(Bar, 0));

  // Second half.
  VoteSameFirstTwo(Bar, O.SecondHalf_UltimateWinningRoot,
                   O.SecondHalf_WinningRootMethodForMethod, H);
  VoteBeatAndHalf(Bar, O.SecondHalf_UltimateWinningRoot, O.SecondHalf_WinningRootMethodForMethod,
                  H, O.SecondHalfBarNumRoots);
  VoteArgMax(O.SecondHalf_UltimateWinningRoot, O.SecondHalf_WinningRootMethodForMethod,
             O.NumLateWinningRootsOfMod, BassOf(Bar, H));

  O.XWinningRoot = Winner(O.XUltimateWinningRoot);
  O.XWinningRootPercentConfidence = PercentRatio(O.XUltimateWinningRoot[O.XWinningRoot], 3);
  O.FirstHalf_WinningRoot = Winner(O.FirstHalf_UltimateWinningRoot);
  O.FirstHalf_WinningRootPercentConfidence =
      PercentRatio(O.FirstHalf_UltimateWinningRoot[O.FirstHalf_WinningRoot], 3);
  O.SecondHalf_WinningRoot = Winner(O.SecondHalf_UltimateWinningRoot);
  O.SecondHalf_WinningRootPercentConfidence =
      PercentRatio(O.SecondHalf_UltimateWinningRoot[O.SecondHalf_WinningRoot], 3);
}

void GetWinningChord(int32_t Idx) {
  TOVData& O = OVData;
  const int32_t CandRoot[5] = {O.XWinningRoot, O.XWinningRoot, O.XWinningRoot,
                               O.FirstHalf_WinningRoot, O.SecondHalf_WinningRoot};
  const uint8_t CandScope[5] = {ScopeFirstHalf, ScopeSecondHalf, ScopeWholeBar, ScopeFirstHalf,
                                ScopeSecondHalf};
  int32_t NewRoot[5], KordExt[5], KordSlash[5];
  for (int C = 0; C < 5; ++C)
    O.KordStrength[C] = GetChordExtForRoot(Idx, CandRoot[C], CandScope[C], NewRoot[C], KordExt[C],
                                           KordSlash[C], O.WinningKordNum[C], O.WinningChord[C]);

  O.SpecialFirstHalfBarStrengthOfWholeBarChord =
      GetChordScoreForRootAndIndex(ScopeFirstHalf, O.XWinningRoot, O.WinningKordNum[2]);

  for (int C = 0; C < 5; ++C) {
    TChord& T = O.WinningTChord[C];
    T.NoteNum = NoteNumOf[SongKeyNum][NewRoot[C]];
    T.ChordNum = static_cast<uint8_t>(KordExt[C]);
    T.SlashNum = NoteNumOf[SongKeyNum][(NewRoot[C] + KordSlash[C]) % 12];
    if (T.SlashNum == T.NoteNum) T.SlashNum = 0;
    T.PushNum = 0;
    T.RestNum = 0;
  }

  O.BassNoteMovement =
      (BassNoteOfChord(O.WinningTChord[4]) + 24 - BassNoteOfChord(O.WinningTChord[3])) % 12;

  O.TwoKordsPerBarStrength = O.KordStrength[3] + O.KordStrength[4];
  O.OneKordPerBarStrength = 2 * O.KordStrength[2];
  O.KordRatioOneChordPerBarToTWO =
      O.TwoKordsPerBarStrength != 0
          ? static_cast<double>(O.OneKordPerBarStrength) / O.TwoKordsPerBarStrength
          : 0.0;
  O.SpecialRatioFirstHalfBarStrengthOfWholeBarChordToFirstHalfStrengthOfFirstHalfChord =
      O.KordStrength[3] != 0
          ? static_cast<double>(O.SpecialFirstHalfBarStrengthOfWholeBarChord) / O.KordStrength[3]
          : 0.0;

  const int32_t F = O.FirstHalf_WinningRoot;
  O.AppearanceOfBRatio = (O.CompingMODSSecondHalfTotal[(F + 11) % 12] + 5.0) /
                         (O.CompingMODSFirstHalfTotal[(F + 11) % 12] + 5.0);
  O.DisAppearanceOfERatio = (O.CompingMODSFirstHalfTotal[(F + 4) % 12] + 5.0) /
                            (O.CompingMODSSecondHalfTotal[(F + 4) % 12] + 5.0);

  O.BarHasTwoKords = GetBarHasTwoKords(Idx, O.BarHasTwoKordsMethod);

  // Whether the first-half chord names the whole bar better than the whole-bar chord does.
  bool FirstBest = false;
  // The whole-bar chord is weaker over the first half than the first-half chord; with no
  // first-half strength this holds only when the whole-bar chord scores nothing there either.
  if (O.KordStrength[3] != 0
          ? O.SpecialRatioFirstHalfBarStrengthOfWholeBarChordToFirstHalfStrengthOfFirstHalfChord <
                1.0
          : O.SpecialFirstHalfBarStrengthOfWholeBarChord == 0)
    FirstBest = true;
  const int32_t FirstConfidence = PercentRatio(O.FirstHalf_UltimateWinningRoot[F], 3);
  if (FirstConfidence > 99 && F != O.XWinningRoot) FirstBest = true;
  if (FirstConfidence > PercentRatio(O.XUltimateWinningRoot[O.XWinningRoot], 3)) FirstBest = true;
  if (ChordsEqual(O.WinningTChord[2], O.WinningTChord[3])) FirstBest = false;
  if (Kord[O.WinningKordNum[2]].KordLevel <= Kord[O.WinningKordNum[3]].KordLevel &&
      F == O.XWinningRoot)
    FirstBest = false;
  O.FirstHalfBarKordIsBestChoiceForWholeBar = FirstBest;

  const int Final = !O.BarHasTwoKords && FirstBest ? 3 : 2;
  O.WinningChord[5] = O.WinningChord[Final];
  O.WinningTChord[5] = O.WinningTChord[Final];
}

bool GetBarHasTwoKords(int32_t /*Idx*/, int32_t& ABarHasTwoKordsMethod) {
  TOVData& O = OVData;
  ABarHasTwoKordsMethod = 0;
  auto OneChord = [&](int32_t Method, const char* Text) {
    ABarHasTwoKordsMethod = Method;
    O.BarHasTwoKordsMethodString.Assign(Text);
    return false;
  };
  const int32_t Movement = O.BassNoteMovement;
  if (Movement == 0 && !MovementZeroOK())
    return OneChord(1, "MovementzeroOK=false, BassNoteMovement=0");
  if (Movement == 0 && RatioAbove(0.8))
    return OneChord(1, "BassNoteMovement=0 (KordRatioOneChordPerBarToTWO>0.8)");
  if (PercentRatio(O.FirstHalf_UltimateWinningRoot[O.FirstHalf_WinningRoot], 3) < 34 &&
      RatioAbove(0.8))
    return OneChord(2, "First Root is 33%");
  if (PercentRatio(O.SecondHalf_UltimateWinningRoot[O.SecondHalf_WinningRoot], 3) < 34)
    return OneChord(3, "Second Root is 33%");
  if (Movement == 7 && O.WinningTChord[3].SlashNum == 0 &&
      O.DisAppearanceOfERatio * O.AppearanceOfBRatio < 5.0 && RatioAbove(0.8))
    return OneChord(4, "Downa4th");
  if (Movement == 7 && O.WinningTChord[3].SlashNum == 0 && O.WinningTChord[4].SlashNum != 0)
    return OneChord(4, "Downa4th to a slash chord");
  if (RatioAbove(1.2)) return OneChord(5, "KordRatioOneChordPerBarToTWO>1.2");
  O.BarHasTwoKordsMethodString.Clear();
  return true;
}

std::string GetNVString(int32_t Idx) {
  if (!DataCalculatedForIdx(Idx)) return "NO DATA";
  CalcDataForIdx(Idx);
  TBarInfo& Bar = BarInfoAry[Idx];
  const TOVData& O = OVData;
  const std::string S = O.WinningChord[5].Str();
  if (!(Bar.CSFlags & CSF_LockWholeBar)) {
    Bar.BarChordStr.Assign(S);
    Bar.BarTChord = O.WinningTChord[5];
  }
  if (!O.BarHasTwoKords) {
    if (!(Bar.CSFlags & CSF_LockFirstHalf)) {
      Bar.HalfBarChordStr[0].Assign(S);
      Bar.HalfBarTChord[0] = O.WinningTChord[5];
    }
    if (!(Bar.CSFlags & CSF_LockSecondHalf)) {
      Bar.HalfBarChordStr[1].Clear();
      Bar.HalfBarTChord[1] = TChord{};
    }
  } else {
    if (!(Bar.CSFlags & CSF_LockFirstHalf)) {
      Bar.HalfBarChordStr[0].Assign(O.WinningChord[3].View());
      Bar.HalfBarTChord[0] = O.WinningTChord[3];
    }
    if (!(Bar.CSFlags & CSF_LockSecondHalf)) {
      Bar.HalfBarChordStr[1].Assign(O.WinningChord[4].View());
      Bar.HalfBarTChord[1] = O.WinningTChord[4];
    }
  }
  return S;
}
