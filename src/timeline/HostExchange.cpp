#include "timeline/HostExchange.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <type_traits>

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

const char* const QVLExchangeFileName = "QVLPT.bin";
const char* const QVLExchangeSFileName = "QVLSPT.bin";

TQVLExchangeFmt QVLExchange;
TQVLExchangeFmtS QVLExchangeS;
std::string HostSongPath;
int32_t SongFineTuneCents = 0;

namespace {

// Little-endian field writer and reader over a byte image of known size.
class TWriter {
 public:
  explicit TWriter(std::vector<uint8_t>& Bytes) : B(Bytes) {}
  void U32(uint32_t V) {
    for (int i = 0; i < 4; ++i) B.push_back(static_cast<uint8_t>(V >> (8 * i)));
  }
  void S32(int32_t V) { U32(static_cast<uint32_t>(V)); }
  void F64(double V) {
    uint64_t U;
    std::memcpy(&U, &V, 8);
    for (int i = 0; i < 8; ++i) B.push_back(static_cast<uint8_t>(U >> (8 * i)));
  }
  void Raw(const void* P, size_t N) {
    const auto* C = static_cast<const uint8_t*>(P);
    B.insert(B.end(), C, C + N);
  }
  void Text255(const TStr255& S) {
    B.push_back(S.Len);
    Raw(S.Ch, sizeof S.Ch);
  }
  void Chord(const TChord& C) {
    const uint8_t V[5] = {C.NoteNum, C.ChordNum, C.SlashNum, C.PushNum, C.RestNum};
    Raw(V, 5);
  }

 private:
  std::vector<uint8_t>& B;
};

class TReader {
 public:
  explicit TReader(const uint8_t* Bytes) : P(Bytes) {}
  uint32_t U32() {
    uint32_t V = 0;
    for (int i = 0; i < 4; ++i) V |= static_cast<uint32_t>(P[i]) << (8 * i);
    P += 4;
    return V;
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  double F64() {
    uint64_t U = 0;
    for (int i = 0; i < 8; ++i) U |= static_cast<uint64_t>(P[i]) << (8 * i);
    P += 8;
    double V;
    std::memcpy(&V, &U, 8);
    return V;
  }
  void Raw(void* Dst, size_t N) {
    std::memcpy(Dst, P, N);
    P += N;
  }
  void Text255(TStr255& S) {
    S.Len = *P++;
    Raw(S.Ch, sizeof S.Ch);
  }
  void Chord(TChord& C) {
    C = {P[0], P[1], P[2], P[3], P[4]};
    P += 5;
  }

 private:
  const uint8_t* P;
};

void WriteBar(TWriter& W, const TQVLBar& Bar) {
  W.S32(Bar.BarNum);
  W.S32(Bar.TSNumerator);
  W.S32(Bar.TSDenominator);
  W.S32(Bar.NumEighths);
  W.F64(Bar.Tempo);
  W.F64(Bar.MsDuration);
  W.U32(Bar.IsGBL);
  for (const TChord& C : Bar.TChords) W.Chord(C);
  for (double V : Bar.RMS) W.F64(V);
  for (double V : Bar.EighthNoteMs) W.F64(V);
  for (int32_t V : Bar.LoudestBassNoteMidiNum) W.S32(V);
  for (int32_t V : Bar.LoudestBassNoteMidiVel) W.S32(V);
}

void ReadBar(TReader& R, TQVLBar& Bar) {
  Bar.BarNum = R.S32();
  Bar.TSNumerator = R.S32();
  Bar.TSDenominator = R.S32();
  Bar.NumEighths = R.S32();
  Bar.Tempo = R.F64();
  Bar.MsDuration = R.F64();
  Bar.IsGBL = R.U32();
  for (TChord& C : Bar.TChords) R.Chord(C);
  for (double& V : Bar.RMS) V = R.F64();
  for (double& V : Bar.EighthNoteMs) V = R.F64();
  for (int32_t& V : Bar.LoudestBassNoteMidiNum) V = R.S32();
  for (int32_t& V : Bar.LoudestBassNoteMidiVel) V = R.S32();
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

}  // namespace

void EncodeQVLExchange(const TQVLExchangeFmt& Rec, std::vector<uint8_t>& Bytes) {
  Bytes.clear();
  Bytes.reserve(QVLExchangeFmtSize);
  TWriter W(Bytes);
  W.S32(Rec.FileVersion);
  W.U32(Rec.QVLDataIncluded);
  W.Text255(Rec.InWavFileName);
  W.Text255(Rec.OutWavFileName);
  W.Text255(Rec.SongTitle);
  W.F64(Rec.SongRMS);
  W.F64(Rec.MaxRMS);
  W.S32(Rec.Bar1Samp);
  W.F64(Rec.Bar1Ms);
  W.S32(Rec.Bar1Bytes);
  W.F64(Rec.AvgTempoA);
  W.S32(Rec.DefaultTimeSigNumerator);
  W.S32(Rec.DefaultTimeSigDenominator);
  W.S32(Rec.SongKeyNum);
  W.S32(Rec.QVLBarAry_NumBars);
  W.S32(Rec.QVLBarAry_Bar1Idx);
  for (const TQVLBar& Bar : Rec.QVLBarAry) WriteBar(W, Bar);
  for (uint32_t F : Rec.CSFlagsAry) W.U32(F);
  W.S32(Rec.SongFineTuneCents);
}

void DecodeQVLExchange(const uint8_t* Bytes, TQVLExchangeFmt& Rec) {
  TReader R(Bytes);
  Rec.FileVersion = R.S32();
  Rec.QVLDataIncluded = R.U32();
  R.Text255(Rec.InWavFileName);
  R.Text255(Rec.OutWavFileName);
  R.Text255(Rec.SongTitle);
  Rec.SongRMS = R.F64();
  Rec.MaxRMS = R.F64();
  Rec.Bar1Samp = R.S32();
  Rec.Bar1Ms = R.F64();
  Rec.Bar1Bytes = R.S32();
  Rec.AvgTempoA = R.F64();
  Rec.DefaultTimeSigNumerator = R.S32();
  Rec.DefaultTimeSigDenominator = R.S32();
  Rec.SongKeyNum = R.S32();
  Rec.QVLBarAry_NumBars = R.S32();
  Rec.QVLBarAry_Bar1Idx = R.S32();
  for (TQVLBar& Bar : Rec.QVLBarAry) ReadBar(R, Bar);
  for (uint32_t& F : Rec.CSFlagsAry) F = R.U32();
  Rec.SongFineTuneCents = R.S32();
}

void EncodeQVLExchangeS(const TQVLExchangeFmtS& Rec, std::vector<uint8_t>& Bytes) {
  Bytes.clear();
  Bytes.reserve(QVLExchangeFmtSSize);
  TWriter W(Bytes);
  W.S32(Rec.FileVersion);
  W.F64(Rec.AvgTempoB);
  for (int32_t P : Rec.GblSampPos) W.S32(P);
  W.Raw(Rec.OVUseOnly, sizeof Rec.OVUseOnly);
}

void DecodeQVLExchangeS(const uint8_t* Bytes, TQVLExchangeFmtS& Rec) {
  TReader R(Bytes);
  Rec.FileVersion = R.S32();
  Rec.AvgTempoB = R.F64();
  for (int32_t& P : Rec.GblSampPos) P = R.S32();
  R.Raw(Rec.OVUseOnly, sizeof Rec.OVUseOnly);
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

  const double Rate = SampRate > 0 ? static_cast<double>(SampRate) : 44100.0;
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
