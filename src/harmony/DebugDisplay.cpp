#include "harmony/DebugDisplay.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "harmony/AnalysisDriver.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordRecognition.h"
#include "timeline/BarTable.h"

namespace {

std::array<std::string, 128> MakeMidiNoteNameFlats() {
  static constexpr const char* PcName[12] = {"C ", "Db", "D ", "Eb", "E ", "F ", "Gb", "G ", "Ab", "A ", "Bb", "B "};
  std::array<std::string, 128> Names;
  for (int32_t n = 0; n < 128; ++n) Names[n] = std::string(PcName[n % 12]) + std::to_string(n / 12);
  return Names;
}

std::string Num(int64_t V) { return std::to_string(V); }

// A pitch class spelt in the song key.
std::string_view SpeltInKey(int32_t Pc) { return Note_Name[NoteNumOf[SongKeyNum.load()][Pc]]; }

// Per pitch class: its name, a blank, the value and ",  ".
std::string PcList(const int32_t (&Values)[12]) {
  std::string S;
  for (int32_t Pc = 0; Pc < 12; ++Pc) S += std::string(ModName[Pc]) + " " + HintToStr(Values[Pc]) + ",  ";
  return S;
}

std::string PcListWithSum(const int32_t (&Values)[12]) {
  int64_t Sum = 0;
  for (int32_t V : Values) Sum += V;
  return PcList(Values) + ", sum=" + Num(Sum);
}

// A whole decimal number with optional blanks around it and an optional sign.
bool ParseBarNum(const std::string& Text, int32_t& Value) {
  const size_t First = Text.find_first_not_of(" \t");
  if (First == std::string::npos) return false;
  const size_t Last = Text.find_last_not_of(" \t");
  const std::string Core = Text.substr(First, Last - First + 1);
  size_t Digits = Core[0] == '-' || Core[0] == '+' ? 1 : 0;
  if (Digits == Core.size()) return false;
  for (size_t i = Digits; i < Core.size(); ++i)
    if (Core[i] < '0' || Core[i] > '9') return false;
  errno = 0;
  const long long V = std::strtoll(Core.c_str(), nullptr, 10);
  if (errno == ERANGE || V < INT32_MIN || V > INT32_MAX) return false;
  Value = static_cast<int32_t>(V);
  return true;
}

}  // namespace

const std::array<std::string, 128> MidiNoteNameFlats = MakeMidiNoteNameFlats();

int32_t FindIdx(int32_t ABar) {
  for (int32_t i = 0; i < BarInfoAryLen; ++i)
    if (BarInfoAry[i].BarNum == ABar) return i;
  return -1;
}

std::string RealToStr(double Value) {
  char Buf[512];
  if (std::trunc(Value) == Value)
    std::snprintf(Buf, sizeof Buf, "%.0f", Value);
  else
    std::snprintf(Buf, sizeof Buf, "%3.2f", Value);
  return Buf;
}

std::string HintToStr(int32_t I) { return (I > 100 ? "* " : "") + std::to_string(I); }

std::vector<std::string> BarAnalysisDump(const std::string& TypedBarNum) {
  std::vector<std::string> L;
  int32_t ABar = 0;
  if (!ParseBarNum(TypedBarNum, ABar)) {
    L.push_back("Bar #" + TypedBarNum + " is not a whole number");
    return L;
  }
  // The recognition's work record is shared with both analysing threads.
  std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
  const int32_t Idx = ABar > INT32_MIN ? FindIdx(ABar - 1) : -1;
  if (Idx == -1) {
    L.push_back("Bar #" + Num(ABar) + ",  Idx bar= NOT FOUND");
    return L;
  }
  // An entry outside the bars in use holds no bar to recognise (a table never filled has
  // zeroed records that would pass for analysed ones).
  if (Idx >= BarInfoAryNumBars || !DataCalculatedForIdx(Idx)) {
    L.push_back("NO DATA CALCULATED YET For that  bar#" + Num(ABar) + ", Idx bar=" + Num(Idx));
    return L;
  }

  const TBarInfo& Bar = BarInfoAry[Idx];
  L.push_back("Bar #" + Num(ABar) + ",  Idx bar=" + Num(Idx));
  L.push_back("Beats=" + Num(Bar.NumBeats) + ",  NumEighths=" + Num(Bar.NumEighths));
  std::string Bass = "BassNotes=";
  for (int32_t e = 0; e < Bar.NumEighths && e < MaxEighthsPerBar; ++e) {
    const int32_t Note = Bar.AnalysisFrame[e].LoudestBassNote[0];
    Bass += (Note >= 0 && Note < 128 ? std::string_view(MidiNoteNameFlats[Note]) : NoBassNoteText);
    Bass += ", ";
  }
  L.push_back(Bass);

  CalcDataForIdx(Idx);
  const std::vector<std::string> Recognition = RecognitionDumpLines(OVData);
  L.insert(L.end(), Recognition.begin(), Recognition.end());
  return L;
}

std::vector<std::string> RecognitionDumpLines(const TOVData& O) {
  std::vector<std::string> L;
  const std::string Blank = " ";
  L.push_back("FullBar Root chosen is: " + std::string(SpeltInKey(O.XWinningRoot)) + " , confidence=" +
              Num(PercentRatio(O.XUltimateWinningRoot[O.XWinningRoot], 3)));
  L.push_back(Blank);
  L.push_back("FirstHalf Root chosen is: " + std::string(SpeltInKey(O.FirstHalf_WinningRoot)) + " , confidence=" +
              Num(PercentRatio(O.FirstHalf_UltimateWinningRoot[O.FirstHalf_WinningRoot], 3)));
  L.push_back(Blank);
  L.push_back("SecondHalf Root chosen is: " + std::string(SpeltInKey(O.SecondHalf_WinningRoot)) + " , confidence=" +
              Num(PercentRatio(O.SecondHalf_UltimateWinningRoot[O.SecondHalf_WinningRoot], 3)));
  L.push_back(Blank);
  L.push_back("*** Chord Chosen based on overall root is ***" + O.WinningChord[2].Str() +
              " , KordStrength[2] strength=" + Num(O.KordStrength[2]));
  L.push_back("first half bar based on overall root only=" + O.WinningChord[0].Str() +
              " , KordStrength[0] strength=" + Num(O.KordStrength[0]));
  L.push_back(
      "Inferred Second half bar strength based on same overall root AND EXT only=KordStrength[2]*2-KordStrength[0] " +
      Num(2 * static_cast<int64_t>(O.KordStrength[2]) - O.KordStrength[0]));
  L.push_back(Blank);
  L.push_back("second half bar based on overall root, maybe different ext only=KordStrength[1] " +
              O.WinningChord[1].Str() + " , strength=" + Num(O.KordStrength[1]));
  L.push_back(Blank);
  L.push_back("*** first half bar based on FirstHalf root only=*** " + O.WinningChord[3].Str() +
              " , strength=KordStrength[3] " + Num(O.KordStrength[3]));
  L.push_back("*** second half bar based on SecondHalf root only=*** " + O.WinningChord[4].Str() +
              " , strength=KordStrength[4]" + Num(O.KordStrength[4]));
  L.push_back("One chord strength=" + Num(O.OneKordPerBarStrength) +
              ",  two chord strength is TwoKordsPerBarstrength" + Num(O.TwoKordsPerBarStrength));
  L.push_back("% ratio odds of one chord vs 2 chords =" + RealToStr(O.KordRatioOneChordPerBarToTWO));
  L.push_back("Bass Movement semitones=" + Num(O.BassNoteMovement));
  L.push_back(O.BarHasTwoKords ? "**  TWO **** CHORDS PER BAR" : "one chord per bar");
  L.push_back("BarHasTwoKordsMethod=" + Num(O.BarHasTwoKordsMethod) + ":" + O.BarHasTwoKordsMethodString.Str());
  L.push_back(Blank);
  L.push_back("Special, for first half bar, wholechord to firsthalfchord = " +
              Num(O.SpecialFirstHalfBarStrengthOfWholeBarChord) + "/" + Num(O.KordStrength[3]) + "  = " +
              RealToStr(O.SpecialRatioFirstHalfBarStrengthOfWholeBarChordToFirstHalfStrengthOfFirstHalfChord));
  L.push_back(O.FirstHalfBarKordIsBestChoiceForWholeBar
                  ? "FirstHalfBarKordIsBestChoiceForWholeBar=true, SO USING FIRST HALF CHORD"
                  : "FirstHalfBarKordIsBestChoiceForWholeBar=false, whole chord is better choice");
  L.push_back("AppearanceOfBRatio:=" + RealToStr(O.AppearanceOfBRatio));
  L.push_back("DisAppearanceOfERatio:=" + RealToStr(O.DisAppearanceOfERatio));
  L.push_back(Blank);
  L.push_back("CompingMODSBarTotal        " + PcListWithSum(O.CompingMODSBarTotal));
  L.push_back(Blank);
  L.push_back("CompingMODSFirstHalfTotal " + PcListWithSum(O.CompingMODSFirstHalfTotal));
  L.push_back(Blank);
  L.push_back("CompingMODSSecondHalfTotal " + PcListWithSum(O.CompingMODSSecondHalfTotal));
  L.push_back(Blank);
  L.push_back("CompingMODSINNERTotal " + PcList(O.CompingMODSINNERTotal));
  L.push_back(Blank);
  L.push_back("CompingFramesFound " + PcList(O.CompingFramesFound));
  L.push_back(Blank);
  L.push_back("CompingFramesFoundUNIQUE " + PcList(O.CompingFramesFoundUNIQUE));
  L.push_back(Blank);
  L.push_back("CompingFramesFoundUNIQUEFirstHalf " + PcList(O.CompingFramesFoundUNIQUEFirstHalf));
  L.push_back(Blank);
  L.push_back("CompingFramesFoundUNIQUESecondHalf " + PcList(O.CompingFramesFoundUNIQUESecondHalf));
  L.push_back(Blank);
  for (int32_t e = 0; e < O.NumRoots && e < MaxEighthsPerBar; ++e) {
    if (e == 4) L.push_back(Blank);
    L.push_back("CompingFrame #" + Num(e) + " :" + PcListWithSum(O.CompingMODS[e]));
  }
  return L;
}
