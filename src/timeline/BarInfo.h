#pragma once
// The records of the song's bar grid. They are plain fixed-size structs because the background
// analysis thread and the user-interface thread share them, and the exchange files copy them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A length-prefixed text of at most N characters; a longer text is cut to N.
template <int N>
struct TShortStr {
  uint8_t Len = 0;
  char Ch[N] = {};

  void Assign(std::string_view S) {
    Len = static_cast<uint8_t>(std::min<size_t>(S.size(), N));
    if (Len > 0) std::memcpy(Ch, S.data(), Len);  // an empty view may carry no pointer
    std::memset(Ch + Len, 0, N - Len);
  }
  void Clear() { Assign({}); }
  std::string_view View() const { return {Ch, std::min<size_t>(Len, N)}; }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return Len == 0; }
};
using TStr32 = TShortStr<32>;
using TStr255 = TShortStr<255>;

// A packed chord: note-name indices 1..17 (0 = none), chord type 0..255, push and rest codes.
struct TChord {
  uint8_t NoteNum = 0;
  uint8_t ChordNum = 0;
  uint8_t SlashNum = 0;
  uint8_t PushNum = 0;
  uint8_t RestNum = 0;
  bool operator==(const TChord&) const = default;
};
static_assert(sizeof(TChord) == 5);

// The analysis of one eighth. It carries no chord or chord text of its own: nothing would fill
// or read them.
struct TAnalysisFrame {
  int32_t LoudestBassNote[2];
  int32_t LoudestBassNoteVel[2];
  int32_t LoudestChordNote[8];
  int32_t LoudestChordNoteVel[8];
  double RMS;
  double SpectralFlatness;
};

struct TRect32 {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

constexpr int MaxBarIdx = 2000;          // last index of the table; never a bar in use
constexpr int BarInfoAryLen = MaxBarIdx + 1;
constexpr int MaxEighthsPerBar = 12;

// CSFlags bits.
constexpr uint32_t CSF_PartMarkerMask = 0x7F;
constexpr uint32_t CSF_Bar1 = 0x80;
constexpr uint32_t CSF_LockWholeBar = 0x100;
constexpr uint32_t CSF_LockFirstHalf = 0x200;
constexpr uint32_t CSF_LockSecondHalf = 0x400;

struct TBarInfo {
  int32_t BarNum;
  int32_t NumBeats;
  int32_t NumEighths;
  int32_t InvBeatSize;
  int32_t BarDurSamps;
  int32_t EighthNoteSamp[MaxEighthsPerBar];
  TAnalysisFrame AnalysisFrame[MaxEighthsPerBar];
  TStr32 BarChordStr;
  TStr255 BarChordStrBack;
  TChord BarTChord;
  TStr32 HalfBarChordStr[2];
  TStr32 HalfBarChordStrBack[2];
  TChord HalfBarTChord[2];
  bool IsGBL;
  TRect32 WholeBarRect, VertSpaceRect, BarTextLyricRect, PartMarkerRect;
  TRect32 HalfBarRect[2];
  uint32_t CSFlags;
  int32_t RowNum, ColNum;
};

using TBarInfoAry = TBarInfo[BarInfoAryLen];
