// The demo song's round trip without the window: opening it as the main window does (reading,
// onsets in all bands, tempo, bar one, the grid and the host's data, the banks given the audio)
// and analysing it whole before its results are sent, each as time per second of audio. The
// window adds two fixed 500 ms pauses around reopening the output stream when there is sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSongFile.h"
#include "app/HostRestore.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/ChordTemplates.h"
#include "harmony/FilterBank.h"
#include "support/ChordSong.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

// The demo song's arrangement (tools/make_demo_song.cpp).
constexpr int32_t Rate = 44100;
constexpr double Tempo = 96.0;
const std::vector<std::string> Progression{"C", "G", "Am", "F", "C", "G", "F", "C", "Am", "Em", "F", "G",
                                           "C", "Am", "Dm", "G7", "C", "E7", "Am", "F", "C", "G", "F", "C"};

const TBenchSongFile& DemoSong() {
  static const auto Song = [] {
    auto S = std::make_unique<TBenchSongFile>();
    TAudioFixture Audio(Rate, 2, ChordSongFrames(Rate, Tempo, Rate / 2, Progression.size()));
    AddChordSong(Audio, Tempo, Rate / 2, Progression);
    S->Path = S->Dir.File("QuorvelDemo.wav");
    WriteAudioFile(S->Path, Audio);
    S->Seconds = Audio.Seconds();
    InitKordStuff();
    return S;
  }();
  return *Song;
}

struct TOpenSong {
  std::unique_ptr<TBeatMapStretch> Song = std::make_unique<TBeatMapStretch>();
  TFilterBank Fgnd, Bgnd;
};

void Open(TOpenSong& S) {
  ClearQVLExchange();
  S.Song->ReadAndParseInWavFile(DemoSong().Path);
  SetUpSongTimeline(*S.Song);
  for (TFilterBank* Bank : {&S.Fgnd, &S.Bgnd}) {
    Bank->SetMasterParams(S.Song->PAudioAryMonoFloat, static_cast<int32_t>(S.Song->AudioAryNumSampFrames), S.Song->SampRate);
    Bank->SetFineTune(SongFineTuneCents);
  }
  RestoreLockedChords();
  S.Song->ReadyToGo = true;
}

void BM_OpenDemoSong(benchmark::State& State) {
  DemoSong();
  for (auto _ : State) {
    TOpenSong S;
    Open(S);
    benchmark::DoNotOptimize(BarInfoAryNumBars);
  }
  DemoSong().ReportPerAudioSecond(State);
}

// Threads 0: one per core, as OK does; 1: the calling thread alone.
void BM_AnalyseDemoSongWhole(benchmark::State& State) {
  TOpenSong S;
  Open(S);
  TAnalysisDriver Driver(S.Fgnd, S.Bgnd);
  Driver.SetSong(S.Song.get());
  Driver.FullAnalyzeThreadCount = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    S.Song->BarInfoClearAll(false, true, true, false);
    State.ResumeTiming();
    Driver.FullAnalyzeSong();
  }
  DemoSong().ReportPerAudioSecond(State);
}

}  // namespace

BENCHMARK(BM_OpenDemoSong)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalyseDemoSongWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
