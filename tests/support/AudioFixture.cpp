#include "support/AudioFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

struct TSndFileCloser {
  void operator()(SNDFILE* File) const { sf_close(File); }
};

bool IsFloatFormat(int Format) {
  const int Sub = Format & SF_FORMAT_SUBMASK;
  return Sub == SF_FORMAT_FLOAT || Sub == SF_FORMAT_DOUBLE;
}

int64_t MsToFrames(double Ms, int32_t SampRate) { return std::llround(Ms * 0.001 * SampRate); }

}  // namespace

TBurstShape BurstShapeOf(TBurstKind Kind) {
  switch (Kind) {
    case TBurstKind::Kick: return {60.0, 60.0, 250.0};
    case TBurstKind::Snare: return {630.0, 40.0, 150.0};
    case TBurstKind::HiHat: return {8000.0, 15.0, 60.0};
  }
  return {0, 1, 0};
}

TAudioFixture::TAudioFixture(int32_t SampRate, int32_t Channels, int64_t NumFrames)
    : SampRate_(SampRate), Channels_(Channels), NumFrames_(NumFrames),
      Samples_(static_cast<size_t>(NumFrames * Channels), 0.0f) {}

void TAudioFixture::Add(int64_t Frame, int32_t Channel, double Value) {
  if (Frame < 0 || Frame >= NumFrames_) return;
  if (Channel >= 0) {
    At(Frame, Channel) += static_cast<float>(Value);
    return;
  }
  for (int32_t c = 0; c < Channels_; ++c) At(Frame, c) += static_cast<float>(Value);
}

void TAudioFixture::AddClick(int64_t Frame, float Amp, int32_t LenFrames, int32_t Channel) {
  for (int32_t i = 0; i < LenFrames; ++i) Add(Frame + i, Channel, Amp);
}

void TAudioFixture::AddSine(int64_t StartFrame, int64_t LenFrames, double Freq, float Amp, int32_t Channel) {
  const double Step = 2.0 * std::numbers::pi * Freq / SampRate_;
  for (int64_t i = 0; i < LenFrames; ++i) Add(StartFrame + i, Channel, Amp * std::sin(Step * i));
}

void TAudioFixture::AddBurst(int64_t Frame, TBurstKind Kind, float Amp, int32_t Channel) {
  const TBurstShape Shape = BurstShapeOf(Kind);
  const int64_t Len = MsToFrames(Shape.LengthMs, SampRate_);
  // Raised-cosine edges keep the burst's spectrum in its band.
  const int64_t Rise = std::max<int64_t>(1, MsToFrames(2.0, SampRate_));
  const int64_t Fade = std::max<int64_t>(1, MsToFrames(5.0, SampRate_));
  const double Step = 2.0 * std::numbers::pi * Shape.Freq / SampRate_;
  const double DecayPerFrame = 1000.0 / (Shape.DecayMs * SampRate_);
  const auto Edge = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
  for (int64_t i = 0; i < Len; ++i) {
    double Gain = std::exp(-DecayPerFrame * i);
    if (i < Rise) Gain *= Edge(static_cast<double>(i + 1) / Rise);
    if (i >= Len - Fade) Gain *= Edge(static_cast<double>(Len - i) / Fade);
    Add(Frame + i, Channel, Amp * Gain * std::sin(Step * i));
  }
}

void TAudioFixture::AddNote(int64_t StartFrame, int64_t LenFrames, double Freq, float Amp, int32_t Channel) {
  const int64_t Rise = std::max<int64_t>(1, MsToFrames(1.0, SampRate_));
  const int64_t Fall = std::max<int64_t>(1, MsToFrames(10.0, SampRate_));
  const double Step = 2.0 * std::numbers::pi * Freq / SampRate_;
  for (int64_t i = 0; i < LenFrames; ++i) {
    double Gain = 1.0;
    if (i < Rise) Gain = static_cast<double>(i + 1) / Rise;
    if (i >= LenFrames - Fall) Gain = std::min(Gain, static_cast<double>(LenFrames - i) / Fall);
    Add(StartFrame + i, Channel, Amp * Gain * std::sin(Step * i));
  }
}

int16_t FixtureSampleToShort(float Sample) {
  const double Scaled = std::nearbyint(static_cast<double>(Sample) * 32768.0);
  return static_cast<int16_t>(std::clamp(Scaled, -32768.0, 32767.0));
}

bool WriteShortAudioFile(const std::string& Path, int32_t SampRate, int32_t Channels,
                         const std::vector<int16_t>& Interleaved, int Format) {
  SF_INFO Info{};
  Info.samplerate = SampRate;
  Info.channels = Channels;
  Info.format = Format;
  std::unique_ptr<SNDFILE, TSndFileCloser> File(sf_open(Path.c_str(), SFM_WRITE, &Info));
  if (!File) return false;
  const auto Frames = static_cast<sf_count_t>(Interleaved.size() / static_cast<size_t>(Channels));
  return sf_writef_short(File.get(), Interleaved.data(), Frames) == Frames;
}

bool WriteAudioFile(const std::string& Path, const TAudioFixture& Audio, int Format) {
  if (!IsFloatFormat(Format)) {
    std::vector<int16_t> Shorts(Audio.Samples().size());
    std::transform(Audio.Samples().begin(), Audio.Samples().end(), Shorts.begin(), FixtureSampleToShort);
    return WriteShortAudioFile(Path, Audio.SampRate(), Audio.Channels(), Shorts, Format);
  }
  SF_INFO Info{};
  Info.samplerate = Audio.SampRate();
  Info.channels = Audio.Channels();
  Info.format = Format;
  std::unique_ptr<SNDFILE, TSndFileCloser> File(sf_open(Path.c_str(), SFM_WRITE, &Info));
  if (!File) return false;
  return sf_writef_float(File.get(), Audio.Samples().data(), Audio.NumFrames()) == Audio.NumFrames();
}

TDrumSong AddDrumSong(TAudioFixture& Audio, double Tempo, int64_t FirstBarFrame, int32_t NumBars, bool WithPickup) {
  TDrumSong Song;
  Song.Tempo = Tempo;
  Song.FirstBarFrame = FirstBarFrame;
  Song.QuarterFrames = 60.0 * Audio.SampRate() / Tempo;
  const double Eighth = Song.QuarterFrames / 2;
  const auto EighthFrame = [&](int64_t k) { return FirstBarFrame + std::llround(k * Eighth); };
  const int64_t BassGap = MsToFrames(150.0, Audio.SampRate());
  const int64_t MaxJitter = MsToFrames(2.0, Audio.SampRate());
  uint32_t Seed = 12345;
  const auto Jitter = [&] {
    Seed = Seed * 1664525u + 1013904223u;
    return static_cast<int64_t>(Seed >> 16) % (2 * MaxJitter + 1) - MaxJitter;
  };

  if (WithPickup) {
    for (int64_t k = -2; k < 0; ++k) {
      Song.PickupFrames.push_back(EighthFrame(k));
      Audio.AddBurst(EighthFrame(k), TBurstKind::Snare, 0.25f);
    }
  }
  for (int32_t Bar = 0; Bar < NumBars; ++Bar) {
    const int64_t First = 8 * static_cast<int64_t>(Bar);
    const int64_t BarFrame = EighthFrame(First);
    Song.BarFrames.push_back(BarFrame);
    // The accent: kick and bass note; the note is held through the bar so that the lighter hits
    // that follow do not lift the whole-range envelope.
    Audio.AddBurst(BarFrame, TBurstKind::Kick, 0.4f);
    Audio.AddNote(BarFrame, EighthFrame(First + 8) - BarFrame - BassGap, 110.0, 0.45f);
    for (int64_t e = 0; e < 8; ++e) {
      Audio.AddBurst(EighthFrame(First + e) + Jitter(), TBurstKind::HiHat, 0.05f);
      if (e == 2 || e == 6) Audio.AddBurst(EighthFrame(First + e) + Jitter(), TBurstKind::Snare, 0.12f);
    }
  }
  return Song;
}
