#include "timeline/HostExchange.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "common/SampleConversion.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "timeline/BarTable.h"
#include "timeline/BarTableDetail.h"
#include "timeline/BeatMapStretch.h"

const char* const QVLExchangeFileName = "QVLPT.bin";
const char* const QVLExchangeSFileName = "QVLSPT.bin";

TQVLExchangeFmt QVLExchange;
TQVLExchangeFmtS QVLExchangeS;
std::string HostSongPath;
int32_t SongFineTuneCents = 0;

namespace {

// The images are the host's little-endian records. On a little-endian machine a number's bytes
// in the image are its own bytes, so each field (or array of fields) is one copy to or from its
// fixed offset.
static_assert(std::endian::native == std::endian::little,
              "the exchange images are copied as this machine holds numbers");
// The host's reals are IEEE 754 doubles; the records hold no other floating-point type.
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "the exchange images' reals are copied as this machine holds doubles");

// Offsets in "QVLPT.bin".
namespace MainOff {
constexpr size_t FileVersion = 0;
constexpr size_t QVLDataIncluded = 4;
constexpr size_t InWavFileName = 8;
constexpr size_t OutWavFileName = 264;
constexpr size_t SongTitle = 520;
constexpr size_t SongRMS = 776;
constexpr size_t MaxRMS = 784;
constexpr size_t Bar1Samp = 792;
constexpr size_t Bar1Ms = 796;
constexpr size_t Bar1Bytes = 804;
constexpr size_t AvgTempoA = 808;
constexpr size_t DefaultTimeSigNumerator = 816;
constexpr size_t DefaultTimeSigDenominator = 820;
constexpr size_t SongKeyNum = 824;
constexpr size_t QVLBarAry_NumBars = 828;
constexpr size_t QVLBarAry_Bar1Idx = 832;
constexpr size_t QVLBarAry = 836;
constexpr size_t CSFlagsAry = 769220;
constexpr size_t SongFineTuneCents = 777224;
}  // namespace MainOff

// Offsets within one TQVLBar.
namespace BarOff {
constexpr size_t BarNum = 0;
constexpr size_t TSNumerator = 4;
constexpr size_t TSDenominator = 8;
constexpr size_t NumEighths = 12;
constexpr size_t Tempo = 16;
constexpr size_t MsDuration = 24;
constexpr size_t IsGBL = 32;
constexpr size_t TChords = 36;
constexpr size_t RMS = 96;
constexpr size_t EighthNoteMs = 192;
constexpr size_t LoudestBassNoteMidiNum = 288;
constexpr size_t LoudestBassNoteMidiVel = 336;
}  // namespace BarOff

// Offsets in "QVLSPT.bin".
namespace SecondOff {
constexpr size_t FileVersion = 0;
constexpr size_t AvgTempoB = 4;
constexpr size_t GblSampPos = 12;
constexpr size_t OVUseOnly = 8016;
}  // namespace SecondOff

static_assert(MainOff::QVLBarAry + QVLExchangeNumBars * QVLBarSize == MainOff::CSFlagsAry);
static_assert(MainOff::CSFlagsAry + 4u * QVLExchangeNumBars == MainOff::SongFineTuneCents);
static_assert(MainOff::SongFineTuneCents + 4 == QVLExchangeFmtSize);
static_assert(MainOff::CSFlagsAry == QVLExchangeFmtV1Size);
static_assert(SecondOff::GblSampPos + 4u * QVLExchangeNumBars == SecondOff::OVUseOnly);
static_assert(SecondOff::OVUseOnly + OVUseOnlySize == QVLExchangeFmtSSize);

// Every field of a bar lies on its own alignment in the image, so the struct's natural layout
// is the packed one: the bars are copied as one block, and these checks keep it that way.
static_assert(std::is_standard_layout_v<TQVLBar> && std::is_trivially_copyable_v<TQVLBar>);
static_assert(sizeof(TQVLBar) == QVLBarSize);
static_assert(offsetof(TQVLBar, BarNum) == BarOff::BarNum);
static_assert(offsetof(TQVLBar, TSNumerator) == BarOff::TSNumerator);
static_assert(offsetof(TQVLBar, TSDenominator) == BarOff::TSDenominator);
static_assert(offsetof(TQVLBar, NumEighths) == BarOff::NumEighths);
static_assert(offsetof(TQVLBar, Tempo) == BarOff::Tempo);
static_assert(offsetof(TQVLBar, MsDuration) == BarOff::MsDuration);
static_assert(offsetof(TQVLBar, IsGBL) == BarOff::IsGBL);
static_assert(offsetof(TQVLBar, TChords) == BarOff::TChords);
static_assert(offsetof(TQVLBar, RMS) == BarOff::RMS);
static_assert(offsetof(TQVLBar, EighthNoteMs) == BarOff::EighthNoteMs);
static_assert(offsetof(TQVLBar, LoudestBassNoteMidiNum) == BarOff::LoudestBassNoteMidiNum);
static_assert(offsetof(TQVLBar, LoudestBassNoteMidiVel) == BarOff::LoudestBassNoteMidiVel);
// A chord is its five bytes in the image's order.
static_assert(sizeof(TChord) == 5 && offsetof(TChord, NoteNum) == 0 && offsetof(TChord, ChordNum) == 1 &&
              offsetof(TChord, SlashNum) == 2 && offsetof(TChord, PushNum) == 3 && offsetof(TChord, RestNum) == 4);

// Numbers and arrays of numbers are copied whole; of the structs, only the bars, checked above.
template <typename T>
constexpr bool IsImageField = std::is_arithmetic_v<std::remove_all_extents_t<T>> ||
                              std::is_same_v<std::remove_all_extents_t<T>, TQVLBar>;

// The two directions of the codec, over an image of the record's whole size.
struct TToImage {
  uint8_t* Image;
  template <typename T>
  void Field(size_t Off, const T& V) const {
    static_assert(IsImageField<T>);
    std::memcpy(Image + Off, &V, sizeof V);
  }
};

struct TFromImage {
  const uint8_t* Image;
  template <typename T>
  void Field(size_t Off, T& V) const {
    static_assert(IsImageField<T>);
    std::memcpy(&V, Image + Off, sizeof V);
  }
};

// The field lists, written once for both directions: the record is const when it is encoded.
template <typename TCopy, typename TText>
void TextField(const TCopy& C, size_t Off, TText& S) {
  C.Field(Off, S.Len);
  C.Field(Off + 1, S.Ch);
}

template <typename TCopy, typename TRec>
void MainFields(const TCopy& C, TRec& Rec) {
  C.Field(MainOff::FileVersion, Rec.FileVersion);
  C.Field(MainOff::QVLDataIncluded, Rec.QVLDataIncluded);
  TextField(C, MainOff::InWavFileName, Rec.InWavFileName);
  TextField(C, MainOff::OutWavFileName, Rec.OutWavFileName);
  TextField(C, MainOff::SongTitle, Rec.SongTitle);
  C.Field(MainOff::SongRMS, Rec.SongRMS);
  C.Field(MainOff::MaxRMS, Rec.MaxRMS);
  C.Field(MainOff::Bar1Samp, Rec.Bar1Samp);
  C.Field(MainOff::Bar1Ms, Rec.Bar1Ms);
  C.Field(MainOff::Bar1Bytes, Rec.Bar1Bytes);
  C.Field(MainOff::AvgTempoA, Rec.AvgTempoA);
  C.Field(MainOff::DefaultTimeSigNumerator, Rec.DefaultTimeSigNumerator);
  C.Field(MainOff::DefaultTimeSigDenominator, Rec.DefaultTimeSigDenominator);
  C.Field(MainOff::SongKeyNum, Rec.SongKeyNum);
  C.Field(MainOff::QVLBarAry_NumBars, Rec.QVLBarAry_NumBars);
  C.Field(MainOff::QVLBarAry_Bar1Idx, Rec.QVLBarAry_Bar1Idx);
  C.Field(MainOff::QVLBarAry, Rec.QVLBarAry);
  C.Field(MainOff::CSFlagsAry, Rec.CSFlagsAry);
  C.Field(MainOff::SongFineTuneCents, Rec.SongFineTuneCents);
}

template <typename TCopy, typename TRec>
void SecondFields(const TCopy& C, TRec& Rec) {
  C.Field(SecondOff::FileVersion, Rec.FileVersion);
  C.Field(SecondOff::AvgTempoB, Rec.AvgTempoB);
  C.Field(SecondOff::GblSampPos, Rec.GblSampPos);
  C.Field(SecondOff::OVUseOnly, Rec.OVUseOnly);
}

// Reads at most Max bytes of a regular file into the front of Buf; nullopt when it cannot be
// opened.
std::optional<size_t> ReadFront(const std::string& Path, uint8_t* Buf, size_t Max) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return std::nullopt;
  In.read(reinterpret_cast<char*>(Buf), static_cast<std::streamsize>(Max));
  return static_cast<size_t>(In.gcount());
}

// The path a file of the program's folder is written to: the existing file of that name in any
// letter case, else the name as given.
std::string ExchangePathForWriting(const char* Name) {
  const std::string Folder = Platform::ProgramFolder();
  if (auto Found = Platform::FindFileNoCase(Folder, Name)) return *Found;
  return Folder + Name;
}

// The image's temporary file beside Path; the host's file is replaced by a rename only once
// everything was written.
std::string TemporaryPathFor(const std::string& Path) { return Path + ".tmp"; }

// Writes the whole image to Tmp; on any failure nothing is left there.
bool WriteTemporary(const std::string& Tmp, const std::vector<uint8_t>& Bytes) {
  {
    std::ofstream Out(Tmp, std::ios::binary | std::ios::trunc);
    if (Out) {
      Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
      // A full disk can show only when the last bytes go out.
      Out.close();
      if (Out) return true;
    }
  }
  std::remove(Tmp.c_str());
  return false;
}

// Both images are written to temporary files first and renamed over the host's files only when
// both were written, so that a failure leaves the host both of its files as they were.
bool WriteBoth(const std::string& MainPath, const std::vector<uint8_t>& MainBytes, const std::string& SecondPath,
               const std::vector<uint8_t>& SecondBytes) {
  const std::string MainTmp = TemporaryPathFor(MainPath);
  const std::string SecondTmp = TemporaryPathFor(SecondPath);
  const auto Discard = [&] {
    std::remove(MainTmp.c_str());
    std::remove(SecondTmp.c_str());
    return false;
  };
  if (!WriteTemporary(MainTmp, MainBytes) || !WriteTemporary(SecondTmp, SecondBytes)) return Discard();
  // A folder in a file's place would refuse its rename only after the other file was replaced.
  std::error_code Ec;
  if (std::filesystem::is_directory(MainPath, Ec) || std::filesystem::is_directory(SecondPath, Ec)) return Discard();
  std::filesystem::rename(MainTmp, MainPath, Ec);
  if (Ec) return Discard();
  // Nothing above leaves this rename a cause to fail; should it fail all the same, the failure is
  // still reported.
  std::filesystem::rename(SecondTmp, SecondPath, Ec);
  if (Ec) return Discard();
  return true;
}

// The records are trivially copyable; all-zero bytes are their empty state.
template <typename T>
void ZeroRecord(T& Rec) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memset(static_cast<void*>(&Rec), 0, sizeof Rec);
}

// The rate the grid's milliseconds are written at, and read back at.
double MsRate(int32_t SampRate) { return SampRate > 0 ? static_cast<double>(SampRate) : 44100.0; }

// A time of the image as a frame at the song's rate: the writer's frame exactly, since
// frame x 1000 / rate x rate / 1000 rounds back to it. INT64_MIN for a value no frame gives.
int64_t FrameOfMs(double Ms, double Rate) { return CheckedRoundToInt64(Ms * Rate / 1000.0); }

// The meters a bar can be laid in: two to six beats over 4, two to twelve over 8. A bar of any
// other would hold more eighths than its twelve slots, or none.
bool IsLayableMeter(int32_t Numerator, int32_t Denominator) {
  return (Denominator == 4 && Numerator >= 2 && Numerator <= 6) ||
         (Denominator == 8 && Numerator >= 2 && Numerator <= 12);
}

// One bar of the image in frames of the song.
struct TImageBar {
  int64_t Length = 0;
  int64_t Eighths[MaxEighthsPerBar] = {};  // the first NumEighths; Eighths[0] is the bar's start
  int64_t End() const { return Eighths[0] + Length; }
};

// The image's grid in frames, when it describes this song as SaveQVLExchange writes a grid:
// - 1 to 2000 bars; bar 0 starts at frame 0 and the starts rise strictly inside the song,
//   but for bars of no length piled up at its last frame, as bar one there leaves them;
// - each bar in a meter the layout can lay, with the eighth count that meter gives, its eighths
//   in order inside the bar and the song (only the eighths in use are read);
// - each bar ends where the next one starts, within a frame for each of its eighths: a move
//   can leave them a frame apart, and merging bars adds those frames up;
// - the last bar ends no more than the song's longest eighth before the song's end. It may
//   reach past the end: the layout's last bar does, by up to all but one of its eighths, and a
//   split or a new meter of the last bar leaves it shorter eighths than the gap the layout left;
//   but by no more than twelve of the longest eighths of the bars before it, nor by more than
//   the song is long, so that the lengths editing adds up stay frame counts;
// - bar one lies inside the grid at Bar1Samp, numbered 0, and the others count from it;
// - the default time signature is a meter the layout can lay;
// - when the second image was read, its barlines for the bars in use are exactly the starts of
//   the bars flagged user-set (bar 0 and bar one's frame left out, as the replay leaves them).
// False for any other image: a host of its own, a damaged file or another length of song.
bool ImageGridOfSong(const TQVLExchangeFmt& X, const TQVLExchangeFmtS& S, int64_t NumFrames, double Rate,
                     std::vector<TImageBar>& Bars) {
  const int32_t NumBars = X.QVLBarAry_NumBars;
  const int32_t Bar1Idx = X.QVLBarAry_Bar1Idx;
  if (NumBars < 1 || NumBars > MaxBarsInUse || Bar1Idx < 0 || Bar1Idx >= NumBars) return false;
  if (!IsLayableMeter(X.DefaultTimeSigNumerator, X.DefaultTimeSigDenominator)) return false;
  const int64_t Last = LastFrame(NumFrames);
  Bars.assign(static_cast<size_t>(NumBars), TImageBar{});
  double LongestEighth = 0.0;
  double LongestEighthBefore = 0.0;  // of the bars before the last
  for (int32_t I = 0; I < NumBars; ++I) {
    const TQVLBar& Q = X.QVLBarAry[I];
    if (!IsLayableMeter(Q.TSNumerator, Q.TSDenominator) || Q.NumEighths != 8 * Q.TSNumerator / Q.TSDenominator)
      return false;
    if (Q.BarNum != I - Bar1Idx) return false;
    TImageBar& Bar = Bars[static_cast<size_t>(I)];
    Bar.Length = FrameOfMs(Q.MsDuration, Rate);
    if (Bar.Length < 0 || Bar.Length > std::numeric_limits<int32_t>::max()) return false;
    // Bar 0 from frame 0, every later bar after the one before, except where bars pile up at
    // the last frame; the eighths after the start.
    int64_t Earliest = 0;
    if (I > 0) {
      const int64_t Before = Bars[static_cast<size_t>(I) - 1].Eighths[0];
      Earliest = Before == Last ? Last : Before + 1;
    }
    for (int32_t E = 0; E < Q.NumEighths; ++E) {
      const int64_t F = FrameOfMs(Q.EighthNoteMs[E], Rate);
      if (F < Earliest || F > Last || (I == 0 && E == 0 && F != 0)) return false;
      Bar.Eighths[E] = Earliest = F;
    }
    // Only a bar laid at the last frame, where bar one there leaves bars, has no length.
    if (Bar.Length == 0 && Bar.Eighths[0] != Last) return false;
    if (Bar.Eighths[Q.NumEighths - 1] > Bar.End()) return false;
    if (I > 0) {
      const TImageBar& Before = Bars[static_cast<size_t>(I) - 1];
      if (std::abs(Before.End() - Bar.Eighths[0]) > X.QVLBarAry[I - 1].NumEighths) return false;
    }
    const double Eighth = static_cast<double>(Bar.Length) / Q.NumEighths;
    LongestEighth = std::max(LongestEighth, Eighth);
    if (I + 1 < NumBars) LongestEighthBefore = std::max(LongestEighthBefore, Eighth);
  }
  const auto PastTheEnd = static_cast<double>(Bars.back().End() - NumFrames);
  if (!(-PastTheEnd <= LongestEighth)) return false;
  if (PastTheEnd > static_cast<double>(NumFrames) ||
      (NumBars > 1 && PastTheEnd > MaxEighthsPerBar * LongestEighthBefore))
    return false;
  if (Bars[static_cast<size_t>(Bar1Idx)].Eighths[0] != X.Bar1Samp) return false;

  if (S.FileVersion > 0) {
    for (int32_t I = 1; I < NumBars; ++I) {
      int32_t Pos = S.GblSampPos[GblSampPosElementOfBar(S.FileVersion, I)];
      if (Pos == X.Bar1Samp) Pos = 0;
      const bool Set = X.QVLBarAry[I].IsGBL != 0 && I != Bar1Idx;
      if (Pos != (Set ? Bars[static_cast<size_t>(I)].Eighths[0] : 0)) return false;
    }
  }
  return true;
}

}  // namespace

void EncodeQVLExchange(const TQVLExchangeFmt& Rec, std::vector<uint8_t>& Bytes) {
  Bytes.assign(QVLExchangeFmtSize, 0);
  MainFields(TToImage{Bytes.data()}, Rec);
}

void DecodeQVLExchange(const uint8_t* Bytes, TQVLExchangeFmt& Rec) { MainFields(TFromImage{Bytes}, Rec); }

void EncodeQVLExchangeS(const TQVLExchangeFmtS& Rec, std::vector<uint8_t>& Bytes) {
  Bytes.assign(QVLExchangeFmtSSize, 0);
  SecondFields(TToImage{Bytes.data()}, Rec);
}

void DecodeQVLExchangeS(const uint8_t* Bytes, TQVLExchangeFmtS& Rec) { SecondFields(TFromImage{Bytes}, Rec); }

int32_t GblSampPosElementOfBar(int32_t FileVersion, int32_t BarIdx) {
  return FileVersion <= 2 ? BarIdx + 1 : BarIdx;
}

void ClearQVLExchange() {
  ZeroRecord(QVLExchange);
  ZeroRecord(QVLExchangeS);
  QVLExchange.FileVersion = -1;
  QVLExchangeS.FileVersion = -1;
  HostSongPath.clear();
}

bool LoadQVLExchange() {
  ZeroRecord(QVLExchange);
  QVLExchange.FileVersion = -1;
  QVLExchangeS.FileVersion = -1;
  HostSongPath.clear();

  const std::string Folder = Platform::ProgramFolder();
  const auto MainPath = Platform::FindFileNoCase(Folder, QVLExchangeFileName);
  if (!MainPath) return false;

  // A shorter file leaves the rest of the record zero.
  std::vector<uint8_t> Buf(QVLExchangeFmtSize, 0);
  const auto NumRead = ReadFront(*MainPath, Buf.data(), Buf.size());
  if (!NumRead) return false;
  DecodeQVLExchange(Buf.data(), QVLExchange);
  if (*NumRead < QVLExchangeFmtV1Size) return false;
  // The host writes the name in the ANSI code page, and Windows finds it in any letter case: the
  // file found is the one opened. A name that does not convert names no file. A FIFO or a device
  // is never opened as the song: only a regular file counts.
  const auto WavName = Platform::AnsiToUtf8Exact(QVLExchange.InWavFileName.View());
  if (!WavName || WavName->empty()) return false;
  const auto Found = Platform::ResolveFileNoCase(*WavName);
  if (!Found) return false;
  HostSongPath = *Found;

  if (const auto SecondPath = Platform::FindFileNoCase(Folder, QVLExchangeSFileName)) {
    // A shorter second file overwrites only the front of what the record held.
    std::vector<uint8_t> SBuf;
    EncodeQVLExchangeS(QVLExchangeS, SBuf);
    if (ReadFront(*SecondPath, SBuf.data(), SBuf.size())) DecodeQVLExchangeS(SBuf.data(), QVLExchangeS);
  }
  return true;
}

bool TBeatMapStretch::SaveQVLExchange(bool UserClickedOK, bool ShowBarChordsOnly, uint8_t KeyNum) {
  ZeroRecord(QVLExchange);
  TQVLExchangeFmt& X = QVLExchange;
  TQVLExchangeFmtS& S = QVLExchangeS;
  X.FileVersion = 2;
  S.FileVersion = 3;
  X.QVLDataIncluded = UserClickedOK ? 0xFFFFFFFFu : 0u;

  // The host reads the name in its ANSI code page.
  X.OutWavFileName.Assign(Platform::Utf8ToAnsi(InWavFileName, Platform::AnsiCodePage(), sizeof X.OutWavFileName.Ch));
  X.AvgTempoA = AverageTempo;
  S.AvgTempoB = AverageTempo;
  X.SongRMS = SongRMS;
  X.MaxRMS = MaxRMS;

  const double Rate = MsRate(SampRate);
  X.QVLBarAry_Bar1Idx = QVL_Bar1_BarIdx;
  if (QVL_Bar1_BarIdx >= 0 && QVL_Bar1_BarIdx < BarInfoAryLen)
    QVL_Bar1Samp = BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0];
  X.Bar1Samp = QVL_Bar1Samp;
  X.Bar1Ms = QVL_Bar1Samp * 1000.0 / Rate;
  const uint64_t BytesPerFrame = 2u * (NChannels > 0 ? NChannels : 1u);
  X.Bar1Bytes = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(QVL_Bar1Samp)) * BytesPerFrame));

  X.DefaultTimeSigNumerator = DefaultTimeSigNumerator;
  X.DefaultTimeSigDenominator = DefaultTimeSigDenominator;
  X.SongKeyNum = KeyNum;
  X.SongFineTuneCents = SongFineTuneCents;
  X.QVLBarAry_NumBars = BarInfoAryNumBars;

  for (int32_t i = 0; i < BarInfoAryNumBars && i < QVLExchangeNumBars; ++i) {
    const TBarInfo& B = BarInfoAry[i];
    TQVLBar& Q = X.QVLBarAry[i];
    Q.BarNum = B.BarNum;
    Q.TSNumerator = B.NumBeats;
    Q.TSDenominator = 4 * B.InvBeatSize;
    Q.NumEighths = B.NumEighths;
    // A bar of no length has no tempo; the host gets 0 rather than an infinity.
    Q.Tempo = B.BarDurSamps > 0 ? B.NumEighths * Rate * 60.0 / (2.0 * B.BarDurSamps) : 0.0;
    Q.MsDuration = B.BarDurSamps * 1000.0 / Rate;
    Q.IsGBL = B.IsGBL ? 0xFFFFFFFFu : 0u;
    if (ShowBarChordsOnly) {
      Q.TChords[0] = B.BarTChord;
    } else {
      Q.TChords[0] = B.HalfBarTChord[0];
      const int32_t Second = B.NumEighths / 2;
      if (!B.HalfBarChordStr[1].Empty() && B.HalfBarChordStr[1].View() != B.HalfBarChordStr[0].View() &&
          Second > 0 && Second < MaxEighthsPerBar)
        Q.TChords[Second] = B.HalfBarTChord[1];
    }
    for (int e = 0; e < MaxEighthsPerBar; ++e) {
      Q.RMS[e] = B.AnalysisFrame[e].RMS;
      Q.EighthNoteMs[e] = B.EighthNoteSamp[e] * 1000.0 / Rate;
      Q.LoudestBassNoteMidiNum[e] = B.AnalysisFrame[e].LoudestBassNote[0];
      Q.LoudestBassNoteMidiVel[e] = B.AnalysisFrame[e].LoudestBassNoteVel[0];
    }
    S.GblSampPos[i] = B.IsGBL ? B.EighthNoteSamp[0] : 0;
    X.CSFlagsAry[i] = B.CSFlags;
  }

  std::vector<uint8_t> MainBytes, SecondBytes;
  EncodeQVLExchange(X, MainBytes);
  EncodeQVLExchangeS(S, SecondBytes);
  return WriteBoth(ExchangePathForWriting(QVLExchangeFileName), MainBytes, ExchangePathForWriting(QVLExchangeSFileName),
                   SecondBytes);
}

bool TBeatMapStretch::LayGridFromQVLExchange() {
  const TQVLExchangeFmt& X = QVLExchange;
  std::vector<TImageBar> Bars;
  if (!ImageGridOfSong(X, QVLExchangeS, AudioAryNumSampFrames, MsRate(SampRate), Bars)) return false;

  BarInfoClearAll(true, true, true, true);
  for (int32_t I = 0; I < X.QVLBarAry_NumBars; ++I) {
    const TQVLBar& Q = X.QVLBarAry[I];
    const TImageBar& From = Bars[static_cast<size_t>(I)];
    TBarInfo& Bar = BarInfoAry[I];
    Bar.BarNum = Q.BarNum;
    Bar.NumBeats = Q.TSNumerator;
    Bar.NumEighths = Q.NumEighths;
    Bar.InvBeatSize = Q.TSDenominator / 4;
    // The length as sent, not the distance to the next bar: a move can leave them a frame apart.
    Bar.BarDurSamps = static_cast<int32_t>(From.Length);
    for (int32_t E = 0; E < Q.NumEighths; ++E) Bar.EighthNoteSamp[E] = static_cast<int32_t>(From.Eighths[E]);
    Bar.IsGBL = Q.IsGBL != 0;
  }
  BarInfoAryNumBars = X.QVLBarAry_NumBars;
  SetDefaultTimeSig(X.DefaultTimeSigNumerator, X.DefaultTimeSigDenominator);
  // Bar one's mark, frame and nearest onset, as setting bar one leaves them.
  BarInfoRenumberBars(X.QVLBarAry_Bar1Idx);
  CalcBarInfoRMS();
  return true;
}
