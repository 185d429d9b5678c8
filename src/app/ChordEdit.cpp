#include "app/ChordEdit.h"

#include "harmony/ChordText.h"

namespace {

// The part marker and bar one stay with the bar through every chord edit.
constexpr uint32_t KeptFlagBits = 0xFF;
constexpr uint32_t AllChordLocks = CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf;

bool IsTrimmed(char C) { return static_cast<unsigned char>(C) <= ' ' || C == '\x7F'; }

void ClearWholeBarChord(TBarInfo& Bar) {
  Bar.BarChordStr.Clear();
  Bar.BarChordStrBack.Clear();
  Bar.BarTChord = TChord{};
}

void ClearHalfBarChord(TBarInfo& Bar, int32_t Half) {
  Bar.HalfBarChordStr[Half].Clear();
  Bar.HalfBarChordStrBack[Half].Clear();
  Bar.HalfBarTChord[Half] = TChord{};
}

}  // namespace

bool StepToInplaceEditCell(int32_t& BarIdx, int32_t& HalfBarIdx, int32_t NumBars) {
  if (HalfBarIdx < 0) {
    HalfBarIdx = 1;
    --BarIdx;
  } else if (HalfBarIdx > 1) {
    HalfBarIdx = 0;
    ++BarIdx;
  }
  return BarIdx >= 0 && BarIdx < NumBars;
}

std::string TrimInplaceEditText(std::string_view Text) {
  size_t First = 0, End = Text.size();
  while (First < End && IsTrimmed(Text[First])) ++First;
  while (End > First && IsTrimmed(Text[End - 1])) --End;
  return std::string(Text.substr(First, End - First));
}

TChordEditCommit CommitHalfBarChord(TBarInfo& Bar, int32_t Half, std::string_view BoxText, std::string& FirstText,
                                    std::string& LastText) {
  LastText = TrimInplaceEditText(BoxText);
  if (LastText == FirstText) {
    FirstText.clear();
    LastText.clear();
    return TChordEditCommit::Unchanged;
  }
  if (LastText.empty()) {
    EmptyHalfBarChord(Bar, Half);
    return TChordEditCommit::Emptied;
  }
  TChord Chord;
  if (!FindChord(LastText, Chord)) return TChordEditCommit::Refused;
  // Whatever the user typed, the bar keeps the program's own spelling.
  StoreHalfBarChord(Bar, Half, Chord, ChordStringOfTChord(Chord));
  LastText.clear();
  return TChordEditCommit::Stored;
}

void EmptyHalfBarChord(TBarInfo& Bar, int32_t Half) {
  uint32_t Locks = Bar.CSFlags & AllChordLocks;
  if (Half == 0) {
    const std::string OldFirst = Bar.HalfBarChordStr[0].Str();
    ClearWholeBarChord(Bar);
    ClearHalfBarChord(Bar, 0);
    Locks |= CSF_LockWholeBar | CSF_LockFirstHalf;
    // A bar that showed one chord shows none now.
    if (Bar.HalfBarChordStr[1].View() == OldFirst) {
      ClearHalfBarChord(Bar, 1);
      Locks |= CSF_LockSecondHalf;
    }
  } else {
    ClearHalfBarChord(Bar, 1);
    Locks |= CSF_LockSecondHalf;
  }
  Bar.CSFlags = (Bar.CSFlags & KeptFlagBits) | Locks;
}

void StoreHalfBarChord(TBarInfo& Bar, int32_t Half, const TChord& Chord, std::string_view Text) {
  if (Half == 0) {
    Bar.BarTChord = Chord;
    Bar.BarChordStr.Assign(Text);
    Bar.CSFlags |= CSF_LockWholeBar;
    // A bar that showed one chord keeps showing one.
    if (Bar.HalfBarChordStr[0].View() == Bar.HalfBarChordStr[1].View()) {
      Bar.HalfBarTChord[1] = Chord;
      Bar.HalfBarChordStr[1].Assign(Text);
      Bar.CSFlags |= CSF_LockSecondHalf;
    }
  }
  Bar.HalfBarTChord[Half] = Chord;
  Bar.HalfBarChordStr[Half].Assign(Text);
  Bar.CSFlags |= Half == 0 ? CSF_LockFirstHalf : CSF_LockSecondHalf;
}

void RemoveHalfBarChordEdit(TBarInfo& Bar, int32_t Half) {
  uint32_t Locks;
  if (Half == 0) {
    ClearWholeBarChord(Bar);
    ClearHalfBarChord(Bar, 0);
    Locks = Bar.CSFlags & CSF_LockSecondHalf;
  } else {
    ClearHalfBarChord(Bar, 1);
    Locks = Bar.CSFlags & (CSF_LockWholeBar | CSF_LockFirstHalf);
  }
  Bar.CSFlags = (Bar.CSFlags & KeptFlagBits) | Locks;
}

bool RemoveBarChordEdits(TBarInfo& Bar) {
  if (!(Bar.CSFlags & AllChordLocks)) return false;
  Bar.CSFlags &= KeptFlagBits;
  ClearWholeBarChord(Bar);
  ClearHalfBarChord(Bar, 0);
  ClearHalfBarChord(Bar, 1);
  return true;
}

int32_t HalfOfHitEighth(const TBarInfo& Bar, int32_t EighthIdx) { return EighthIdx >= Bar.NumEighths / 2 ? 1 : 0; }
