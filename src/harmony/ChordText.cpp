#include "harmony/ChordText.h"

#include <array>
#include <utility>

#include "common/Utils.h"
#include "harmony/ChordNames.h"

namespace {

constexpr size_t MaxUpCaseLen = 255;
constexpr size_t MaxTailLen = 16;  // the longest type text the parser keeps

char UpChar(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// Count characters of S from From on, as far as S reaches (an empty text past its end).
std::string Copy(const std::string& S, size_t From, size_t Count) {
  if (From >= S.size()) return {};
  return S.substr(From, Count);
}

bool Contains(const std::string& S, std::string_view Part) {
  return S.find(Part) != std::string::npos;
}

// The six degree tables in the order they are tried for each degree.
constexpr std::array<const TDegreeNames*, 6> DegreeTables = {
    &RomanString,     &RomanString2,    &XNashvilleString,
    &XNashvilleString2, &SolfeggioString, &SolfeggioString2};

constexpr size_t LongestDegreeName = 4;

// Replaces the first degree name whose first occurrence in S (ignoring case) begins at Pos.
void ReplaceDegreeAt(std::string& S, size_t Pos) {
  const std::string Upper = StrUpCase(S);
  for (size_t Len = LongestDegreeName; Len >= 1; --Len) {
    for (int Degree = 0; Degree < 12; ++Degree) {
      for (const TDegreeNames* Table : DegreeTables) {
        const std::string_view Name = (*Table)[Degree];
        if (Name.size() != Len) continue;
        if (Upper.find(StrUpCase(Name)) == Pos) {
          ChangeNoteName(S, Pos, Len, Degree);
          return;
        }
      }
    }
  }
}

}  // namespace

std::string ChordStringOfTChord(const TChord& AChord) {
  // Records read from the host's exchange file may hold any byte; an index that names no note
  // is shown as no chord (root) or no slash bass.
  if (AChord.NoteNum == 0 || AChord.NoteNum >= NoteNameCount) return {};
  std::string S(Note_Name[AChord.NoteNum]);
  S += CD_Ext[AChord.ChordNum];
  if (AChord.SlashNum != 0 && AChord.SlashNum < NoteNameCount) {
    // The bass is spelled in the major key of the chord's root.
    const uint8_t BassPc = ModNoteOfKeyNum[AChord.SlashNum];
    S += '/';
    S += Note_Name[NoteNumOf[AChord.NoteNum][BassPc]];
  }
  return S;
}

std::string StrUpCase(std::string_view S) {
  std::string R(S.substr(0, MaxUpCaseLen));
  for (char& C : R) C = UpChar(C);
  return R;
}

uint8_t StripPushes(std::string& S) {
  if (!Contains(S, "^")) return 0;
  S = After('^', S);
  return 1;
}

uint8_t StripRests(std::string& S) {
  if (!Contains(S, ".")) return 0;
  const std::string Kept = S;
  S = Before('.', Kept);
  int Dots = 1;
  if (Contains(Kept, PushChar2)) Dots = 2;
  if (Contains(Kept, PushChar3)) Dots = 3;
  // Each letter typed after the first dot clears its bit; the low five bits start all set.
  static constexpr std::pair<char, int> RestLetters[] = {
      {'b', 1}, {'d', 2}, {'p', 4}, {'g', 8}, {'s', 16}};
  const std::string Letters = After('.', Kept);
  int Code = ExclToRestNum[Dots - 1] + 31;
  for (const auto& [Letter, Bit] : RestLetters)
    if (Letters.find(Letter) != std::string::npos) Code -= Bit;
  return static_cast<uint8_t>(Code);
}

void ChangeNoteName(std::string& S, size_t Pos, size_t NameLen, int Degree) {
  uint8_t Key = SongKeyNum;
  // The exchange-file restore lets any low byte through; a key past the table is read as C major.
  if (Key > LastKeyNum) Key = FirstMajorKeyNum;
  int Pc = ModNoteOfKeyNum[Key] + Degree + 12;
  if (Key >= FirstMinorKeyNum) Pc += 9;  // minor keys count degrees from the minor tonic
  Pc %= 12;
  const std::string_view Name = Note_Name[NoteNumOf[Key][Pc]];
  S = Copy(S, 0, Pos) + std::string(Name) + Copy(S, Pos + NameLen, MaxTailLen);
}

void StripRomansNashvilleAndSolfeggio(std::string& S) {
  // Faug, the augmented F, would otherwise read as the degree Fa followed by "ug"; that holds
  // with a slash bass too, so that a rendered Faug/E reads back.
  if (!StringsEqual(Before('/', S), "FAUG")) ReplaceDegreeAt(S, 0);
  const size_t Slash = S.find('/');
  if (Slash != std::string::npos) ReplaceDegreeAt(S, Slash + 1);
}

bool XGetNoteNumber(std::string_view NoteName, uint8_t& NoteNumber) {
  NoteNumber = 0;
  if (NoteName.empty()) return false;
  const bool TwoChars = NoteName.size() >= 2 && (NoteName[1] == '#' || NoteName[1] == 'b');
  std::string Candidate(NoteName.substr(0, TwoChars ? 2 : 1));
  // Enharmonic spellings outside the seventeen names.
  if (Candidate == "Cb") Candidate = "B";
  else if (Candidate == "Fb") Candidate = "E";
  else if (Candidate == "B#") Candidate = "C";
  else if (Candidate == "E#") Candidate = "F";
  for (int I = 0; I < NoteNameCount; ++I) {
    if (StringsEqual(Candidate, std::string(Note_Name[I]))) {
      NoteNumber = static_cast<uint8_t>(I);
      return true;
    }
  }
  return false;
}

bool GetChordNumber(std::string_view UserExt, uint8_t& ChordNumber) {
  ChordNumber = 0;
  bool Found = false;
  const std::string Ext(UserExt);
  for (int I = 0; I < ChordTypeCount; ++I) {
    if (StringsEqual(std::string(CD_Ext[I]), Ext)) {
      Found = true;
      ChordNumber = static_cast<uint8_t>(I);
    }
  }
  if (Ext.empty()) {
    ChordNumber = 1;
    Found = true;
  }
  return Found;
}

bool FindNoteNumberAndChordNumber(std::string_view UserChordName, uint8_t& NoteNumber,
                                  uint8_t& ChordNumber) {
  ChordNumber = 0;
  std::string S(UserChordName);
  // "C3" is typed for C#, "EB" for Eb, "c" for C.
  if (S.size() >= 2) {
    if (S[1] == '3') S[1] = '#';
    else if (S[1] == 'B') S[1] = 'b';
  }
  if (!S.empty()) S[0] = UpChar(S[0]);
  if (!XGetNoteNumber(S, NoteNumber)) return false;
  const size_t RootLen = (S.size() >= 2 && (S[1] == '#' || S[1] == 'b')) ? 2 : 1;
  std::string Ext = Copy(S, RootLen, MaxTailLen);
  // 3 stands for # except in 13: 739 is 7#9.
  for (size_t I = 0; I < Ext.size(); ++I)
    if (Ext[I] == '3' && !(I > 0 && Ext[I - 1] == '1')) Ext[I] = '#';
  return GetChordNumber(Ext, ChordNumber);
}

bool FindChord(std::string_view UserChName, TChord& TheChord) {
  TheChord = TChord{};
  if (UserChName.empty()) return true;
  std::string S(UserChName);

  uint8_t Pushes = StripPushes(S);
  Pushes += StripPushes(S);
  TheChord.PushNum = Pushes;
  TheChord.RestNum = StripRests(S);

  StripRomansNashvilleAndSolfeggio(S);

  std::string SlashName;
  if (Contains(S, "/")) {
    SlashName = Copy(After('/', S), 0, 2);
    if (!SlashName.empty()) SlashName[0] = UpChar(SlashName[0]);
    if (SlashName.size() >= 2 && SlashName[1] == '3') SlashName[1] = '#';
    S = Before('/', S);
  }
  if (S.empty()) return false;

  uint8_t Note = 0, Type = 0;
  if (!FindNoteNumberAndChordNumber(S, Note, Type)) return false;
  TheChord.NoteNum = Note;
  TheChord.ChordNum = Type;

  // The bass must be spelled exactly as a note name; an unknown bass is simply left out.
  if (!SlashName.empty()) {
    for (int I = 0; I < NoteNameCount; ++I)
      if (SlashName == Note_Name[I]) TheChord.SlashNum = static_cast<uint8_t>(I);
  }
  return true;
}
