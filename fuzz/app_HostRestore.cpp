// Arbitrary bytes as the images of the host's two exchange files, put back into a real song:
// no crash, no index outside the tables, and the grid stays a grid (at most 2000 bars, each with
// 2 to 12 eighths, starting in order inside the audio) with the key and tuning in range and the
// host's flag words kept. A grid laid from the record is the record's, bar for bar, and may hold
// bars as short as the user made them; a grid laid afresh has no bar up to the last user barline
// shorter than an eighth. Reading the files themselves has a target of its own.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HostRestore.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

// A low rate keeps the song short in frames, so the passes over the whole song that every input
// makes (the layout's loudness, then the restore's) do not set the pace instead of the grid logic.
constexpr int32_t SampRate = 8000;
constexpr int32_t Seconds = 8;

// A click on every quarter note at 120 BPM, louder on each bar's first beat.
bool WriteClickSong(const std::string& Path) {
  SF_INFO Info{};
  Info.samplerate = SampRate;
  Info.channels = 1;
  Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* F = sf_open(Path.c_str(), SFM_WRITE, &Info);
  if (!F) return false;
  std::vector<short> S(static_cast<size_t>(SampRate) * Seconds, 0);
  const int32_t Quarter = SampRate / 2;
  for (int32_t Beat = 0; Beat * Quarter < static_cast<int32_t>(S.size()); ++Beat) {
    const double Amp = Beat % 4 == 0 ? 20000.0 : 9000.0;
    for (int32_t K = 0; K < 400 && Beat * Quarter + K < static_cast<int32_t>(S.size()); ++K)
      S[Beat * Quarter + K] = static_cast<short>(Amp * std::exp(-K / 60.0) * std::sin(K * 0.35));
  }
  const bool Ok = sf_write_short(F, S.data(), static_cast<sf_count_t>(S.size())) == static_cast<sf_count_t>(S.size());
  sf_close(F);
  return Ok;
}

struct TFixture {
  std::string Dir;
  std::string SongPath;
  TBeatMapStretch Song;
  std::vector<uint8_t> MainImage, SecondImage;
  double Median = 0;
  double Average = 0;
};

TFixture& Fixture() {
  static TFixture* F = [] {
    auto* New = new TFixture;
    std::string T = (std::filesystem::temp_directory_path() / "quorvel-fuzz-restore-XXXXXX").string();
    if (!mkdtemp(T.data())) std::abort();
    New->Dir = T + "/";
    New->SongPath = New->Dir + "song.wav";
    InitNoteNumOf();
    if (!WriteClickSong(New->SongPath) || !New->Song.ReadAndParseInWavFile(New->SongPath)) std::abort();
    ClearQVLExchange();
    AvgTempo_TempoTrackRangeMul = 1.0 + DefaultTempoTrackRangePct / 100.0;
    AnalyseSongOnsetsAndTempo(New->Song);
    New->Median = MedianTempo;
    New->Average = AverageTempo;
    return New;
  }();
  return *F;
}

void ImageOf(const uint8_t* Data, size_t Size, size_t ImageSize, bool Repeat, std::vector<uint8_t>& Image) {
  Image.assign(ImageSize, 0);
  if (Size == 0) return;
  if (!Repeat) {
    std::copy(Data, Data + std::min(Size, ImageSize), Image.begin());
    return;
  }
  // Doubling copies keep this cheap for the longest image.
  size_t Filled = std::min(Size, ImageSize);
  std::copy(Data, Data + Filled, Image.begin());
  while (Filled < ImageSize) {
    const size_t N = std::min(Filled, ImageSize - Filled);
    std::copy(Image.begin(), Image.begin() + static_cast<std::ptrdiff_t>(N), Image.begin() + static_cast<std::ptrdiff_t>(Filled));
    Filled += N;
  }
}

void Check(bool Ok) {
  if (!Ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFixture& F = Fixture();
  TBeatMapStretch& Song = F.Song;
  if (Size == 0) return 0;

  // The first byte splits the rest between the two images and says whether each part is repeated
  // to the image's whole length (so that short inputs reach the bars and flags far into the main
  // image) or stands at its start with zeros after it, as a short file reads.
  const uint8_t Mode = Data[0];
  ++Data;
  --Size;
  const size_t Split = (static_cast<size_t>(Mode >> 2) * Size) / 64;
  ImageOf(Data, Split, QVLExchangeFmtSize, Mode & 1, F.MainImage);
  ImageOf(Data + Split, Size - Split, QVLExchangeFmtSSize, Mode & 2, F.SecondImage);
  DecodeQVLExchange(F.MainImage.data(), QVLExchange);
  DecodeQVLExchangeS(F.SecondImage.data(), QVLExchangeS);

  // The song as it stands after its analysis, before any host data.
  ClearBarTableGlobals();
  ClearSongKey();
  SongFineTuneCents = 0;
  MedianTempo = F.Median;
  AverageTempo = F.Average;
  const THostBar1KeyTune Host = LaySongGrid(Song);
  RestoreLockedChords();

  Check(SongKeyNum >= FirstMajorKeyNum && SongKeyNum <= LastKeyNum);
  Check(SongFineTuneCents >= -100 && SongFineTuneCents <= 100);
  Check(BarInfoAryNumBars >= 1 && BarInfoAryNumBars <= MaxBarsInUse);
  Check(QVL_Bar1_BarIdx >= 0 && QVL_Bar1_BarIdx < BarInfoAryNumBars);
  const int64_t NumFrames = Song.AudioAryNumSampFrames;
  for (int32_t I = 0; I < BarInfoAryNumBars; ++I) {
    const TBarInfo& Bar = BarInfoAry[I];
    Check(Bar.NumEighths >= 2 && Bar.NumEighths <= MaxEighthsPerBar);
    Check(Bar.EighthNoteSamp[0] >= 0 && Bar.EighthNoteSamp[0] < NumFrames);
    if (I > 0) Check(Bar.EighthNoteSamp[0] >= BarInfoAry[I - 1].EighthNoteSamp[0]);
  }
  if (Host.GridFromRecord) {
    // The record's grid, bar for bar: its count, bar one, the default time signature, and each
    // bar's meter, number and user flag; the bars follow each other (bars of no length may pile
    // up at the last frame), each inside the song's frames and ending within a frame per eighth
    // of the next one's start; the last ends before twice the song's length.
    const TQVLExchangeFmt& X = QVLExchange;
    Check(BarInfoAryNumBars == X.QVLBarAry_NumBars && QVL_Bar1_BarIdx == X.QVLBarAry_Bar1Idx &&
          QVL_Bar1Samp == X.Bar1Samp);
    Check(DefaultTimeSigNumerator == X.DefaultTimeSigNumerator &&
          DefaultTimeSigDenominator == X.DefaultTimeSigDenominator);
    for (int32_t I = 0; I < BarInfoAryNumBars; ++I) {
      const TBarInfo& Bar = BarInfoAry[I];
      const TQVLBar& Q = X.QVLBarAry[I];
      Check(Bar.NumBeats == Q.TSNumerator && 4 * Bar.InvBeatSize == Q.TSDenominator && Bar.NumEighths == Q.NumEighths &&
            Bar.BarNum == Q.BarNum && Bar.IsGBL == (Q.IsGBL != 0));
      const int64_t End = Bar.EighthNoteSamp[0] + int64_t{Bar.BarDurSamps};
      const bool AtLastFrame = Bar.EighthNoteSamp[0] == NumFrames - 1;
      Check((Bar.BarDurSamps >= 1 || (Bar.BarDurSamps == 0 && AtLastFrame)) &&
            Bar.EighthNoteSamp[Bar.NumEighths - 1] <= End);
      for (int32_t E = 1; E < Bar.NumEighths; ++E) Check(Bar.EighthNoteSamp[E] >= Bar.EighthNoteSamp[E - 1]);
      if (I + 1 < BarInfoAryNumBars) {
        const int64_t Next = BarInfoAry[I + 1].EighthNoteSamp[0];
        Check((Next > Bar.EighthNoteSamp[0] || AtLastFrame) && std::llabs(End - Next) <= Bar.NumEighths);
      } else {
        Check(End <= 2 * NumFrames);
      }
    }
  } else {
    // Every bar bounded by user barlines, bar one's included, is at least one eighth long at the
    // average tempo the restore started from. Left out are the bars that can rightly be shorter:
    // the partial first bar before bar one, and the bars from the last user barline on, which
    // the move lays out afresh to the song's end at the pace of the bars before them.
    const double ShortestBar = Song.SampsPerMinute / (2.0 * F.Average);
    int32_t LastSet = BarInfoAryNumBars - 1;
    while (LastSet > 0 && !BarInfoAry[LastSet].IsGBL) --LastSet;
    for (int32_t I = QVL_Bar1_BarIdx == 0 ? 0 : 1; I < LastSet; ++I) Check(BarInfoAry[I].BarDurSamps >= ShortestBar);
  }
  // The host's flag words come back whole, but for bar one's mark; whatever bytes the chords
  // hold, their texts read the naming tables only within bounds (the sanitizers watch the reads).
  for (int32_t I = 0; I < BarInfoAryLen; ++I) {
    const TBarInfo& Bar = BarInfoAry[I];
    if (Host.RecordUsed) Check((Bar.CSFlags & ~CSF_Bar1) == (QVLExchange.CSFlagsAry[I] & ~CSF_Bar1));
    Check(((Bar.CSFlags & CSF_Bar1) != 0) == (I == QVL_Bar1_BarIdx));
    for (const TChord& C : {Bar.BarTChord, Bar.HalfBarTChord[0], Bar.HalfBarTChord[1]})
      (void)ChordStringOfTChord(C);
  }
  return 0;
}
