#include "app/Playback.h"

#include <cstring>

#include "app/AudioBackend.h"
#include "app/AudioOutput.h"
#include "common/SampleConversion.h"
#include "timeline/BeatMapStretch.h"

std::atomic<uint32_t> SampFrameSizeBytes{0};
int32_t InitialOutIdx = 0;

namespace {

// The marker follows the audible frame at most this often.
constexpr uint32_t FollowIntervalMs = 16;

// The song the open stream plays; the callback reads it on the audio thread.
std::atomic<TBeatMapStretch*> StreamSong{nullptr};
// The stream has been started and not stopped since (also before its first buffer), and the
// song it renders meanwhile. A stop the library refused leaves it started: the stream may still
// be playing, and the next pause, stop or start stops it first.
bool StreamStarted = false;
TBeatMapStretch* RenderingSong = nullptr;

// The last-buffer record, written by the callback without waiting: the sequence is odd while
// a write is under way, and a reader takes the three values only from one unchanged sequence.
std::atomic<uint32_t> LastWavWrtSeq{0};
std::atomic<int32_t> LastWavWrtSampLoc{0};
std::atomic<double> LastWavWrtCurTimeSecs{0.0};
std::atomic<double> LastWavWrtLatency{0.0};

void SetLastWavWrt(int32_t SampLoc, double CurTimeSecs, double Latency) {
  const uint32_t Seq = LastWavWrtSeq.load(std::memory_order_relaxed);
  LastWavWrtSeq.store(Seq + 1, std::memory_order_relaxed);
  // Release stores (rather than a fence, which the thread checker cannot follow): a reader that
  // sees any new value also sees the odd sequence written before it.
  LastWavWrtSampLoc.store(SampLoc, std::memory_order_release);
  LastWavWrtCurTimeSecs.store(CurTimeSecs, std::memory_order_release);
  LastWavWrtLatency.store(Latency, std::memory_order_release);
  LastWavWrtSeq.store(Seq + 2, std::memory_order_release);
}

void StopStreamIfStarted() {
  if (!StreamStarted) return;
  const PaError Err = AudioBackend().StopStream(FPaStreamP);
  PA_Is_Streaming = false;
  // Only a stopped stream has no callback left that could still be rendering.
  if (Err == paNoError) {
    StreamStarted = false;
    if (RenderingSong) RenderingSong->EndStreamRendering();
    RenderingSong = nullptr;
  }
  PA_Show_Err(Err);
}

}  // namespace

TLastWavWrt LastWavWrt() {
  for (;;) {
    const uint32_t Seq = LastWavWrtSeq.load(std::memory_order_acquire);
    if (Seq & 1u) continue;
    TLastWavWrt W;
    // Acquire loads keep the second look at the sequence after the values.
    W.SampLoc = LastWavWrtSampLoc.load(std::memory_order_acquire);
    W.CurTimeSecs = LastWavWrtCurTimeSecs.load(std::memory_order_acquire);
    W.Latency = LastWavWrtLatency.load(std::memory_order_acquire);
    if (LastWavWrtSeq.load(std::memory_order_relaxed) == Seq) return W;
  }
}

double ClampOutputLatency(double Latency) {
  if (!(Latency > 0.0)) return 0.0;
  return Latency > 1.0 ? 1.0 : Latency;
}

int PlayStreamCallback(const void*, void* Output, unsigned long FrameCount, const PaStreamCallbackTimeInfo* TimeInfo,
                       PaStreamCallbackFlags, void*) {
  const double Now = AudioBackend().GetStreamTime(FPaStreamP);
  TBeatMapStretch* Song = StreamSong.load(std::memory_order_acquire);
  if (!Song) {
    PA_Is_Streaming = false;
    return paAbort;
  }
  // A position set since the last buffer is taken first, so the frame recorded for this buffer
  // is the one it starts with.
  Song->TakeOutIdxRequest();
  const double Latency = ClampOutputLatency(TimeInfo ? TimeInfo->outputBufferDacTime - Now : 0.0);
  SetLastWavWrt(Song->OutIdx.load(std::memory_order_relaxed), Now, Latency);
  const uint64_t Bytes = static_cast<uint64_t>(FrameCount) * SampFrameSizeBytes.load(std::memory_order_relaxed);
  const int32_t RequestedBytes = Bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(Bytes);
  std::memset(Output, 0, static_cast<size_t>(RequestedBytes));
  Song->GetStretchSamples(static_cast<int16_t*>(Output), RequestedBytes, false);
  PA_Is_Streaming = true;
  return paContinue;
}

void CloseOutputStream() {
  if (!FPaStreamP) return;
  const PaError Err = AudioBackend().CloseStream(FPaStreamP);
  FPaStreamP = nullptr;
  StreamSong = nullptr;
  // Closing ends even a stream that would not stop; the song it rendered may be gone already.
  StreamStarted = false;
  RenderingSong = nullptr;
  PA_Show_Err(Err);
}

void CloseOutputStreamIfStillStarted() {
  if (StreamStarted) CloseOutputStream();
}

bool OpenOutputStreamForSong(TBeatMapStretch& Song) {
  if (!PA_Is_Initted) return false;
  CloseOutputStream();
  SampFrameSizeBytes = 2 * Song.NChannels;
  PaStream* Stream = nullptr;
  const PaError Err = AudioBackend().OpenDefaultStream(&Stream, static_cast<int>(Song.NChannels),
                                                       static_cast<double>(Song.SampRate), PlayStreamCallback, nullptr);
  if (Err != paNoError || !Stream) {
    PA_Show_Err(Err);
    return false;
  }
  FPaStreamP = Stream;
  StreamSong = &Song;
  return true;
}

bool StartAudioOutput(TBeatMapStretch* Song) {
  if (!Song || !FPaStreamP || StreamSong.load() != Song) return false;
  StopStreamIfStarted();
  if (StreamStarted) return false;
  SetLastWavWrt(Song->OutIdx.load(), 0.0, 0.0);
  Song->BeginStreamRendering();
  const PaError Err = AudioBackend().StartStream(FPaStreamP);
  PA_Show_Err(Err);
  if (Err != paNoError) {
    Song->EndStreamRendering();
    return false;
  }
  StreamStarted = true;
  RenderingSong = Song;
  PlayState = 2;
  return true;
}

void PauseAudioOutput(TBeatMapStretch* Song, IPlaybackWindow& Window) {
  if (!Song || !FPaStreamP) return;
  PlayState = 1;
  // Taken before the stream stops, while its clock still runs.
  const int32_t Heard = CalcRTSampLoc(*Song);
  StopStreamIfStarted();
  Window.SetPlayButtonCaption(PlayCaptionId);
  SetPlayPosition(*Song, Heard, false, Window);
}

void StopAudioOutput(TBeatMapStretch* Song, IPlaybackWindow& Window) {
  Window.SetPlayButtonCaption(PlayCaptionId);
  if (!Song || !FPaStreamP) return;
  Song->JumpToSrcMeasure(1, -Song->TickOffsetSampFrames, false);
  PlayState = 0;
  StopStreamIfStarted();
  Window.UpdateOnscreenPlaybackPos(0);
  SetPlayPosition(*Song, 0, false, Window);
  Window.ProcessPendingMessages();
}

int32_t CalcRTSampLoc(const TBeatMapStretch& Song) {
  int32_t Loc = Song.OutIdx.load();
  if (PA_Is_Streaming) {
    const TLastWavWrt W = LastWavWrt();
    const double Now = AudioBackend().GetStreamTime(FPaStreamP);
    Loc = SCTruncToInteger((Now - W.CurTimeSecs - W.Latency) * Song.SampRate + W.SampLoc);
  }
  return Loc < InitialOutIdx ? InitialOutIdx : Loc;
}

void SetPlayPosition(TBeatMapStretch& Song, int32_t SampLoc, bool XFade, IPlaybackWindow& Window) {
  const int64_t NumFrames = Song.AudioAryNumSampFrames;
  if (SampLoc < 0) SampLoc = 0;
  // A song without frames has no last frame: its only position is 0.
  if (SampLoc >= NumFrames) SampLoc = NumFrames > 0 ? static_cast<int32_t>(NumFrames - 1) : 0;
  Song.SetOutIdx(SampLoc, XFade);
  InitialOutIdx = SampLoc;
  if (PlayState != 2) Window.UpdateOnscreenPlaybackPos(SampLoc);
}

void PlayCommand(TBeatMapStretch* Song, bool FromMarker, IPlaybackWindow& Window) {
  if (!Song) return;
  switch (PlayState.load()) {
    case 0:
      if (!FromMarker) SetPlayPosition(*Song, 0, false, Window);
      if (StartAudioOutput(Song)) Window.SetPlayButtonCaption(PauseCaptionId);
      break;
    case 1:
      if (StartAudioOutput(Song)) Window.SetPlayButtonCaption(PauseCaptionId);
      break;
    default:
      PauseAudioOutput(Song, Window);
      Window.SetPlayButtonCaption(PlayCaptionId);
      break;
  }
}

void StopCommand(TBeatMapStretch* Song, IPlaybackWindow& Window) {
  if (!Song) return;
  StopAudioOutput(Song, Window);
  Window.UpdateOnscreenPlaybackPos(0);
  SetPlayPosition(*Song, 0, false, Window);
}

bool PlaybackFollowStep(TBeatMapStretch* Song, uint32_t NowMs, uint32_t& NextUpdateTime, IPlaybackWindow& Window) {
  if (!Song || Song->AudioAryNumSampFrames == 0 || PlayState != 2) return false;
  // The due time is always set 16 ms ahead, so it is still to come only while it lies 1..16 ms
  // after now; any other reading of the wrapping clock (the start value 0 included) is due.
  const uint32_t Ahead = NextUpdateTime - NowMs;
  if (Ahead >= 1 && Ahead <= FollowIntervalMs) return false;
  // Set first: moving the marker can scroll the views, whose repaint processes pending
  // messages, and a timer step arriving then must not run this step again inside it.
  NextUpdateTime = NowMs + FollowIntervalMs;
  const int32_t RT = CalcRTSampLoc(*Song);
  Window.UpdateOnscreenPlaybackPos(RT);
  if (static_cast<int64_t>(RT) >= static_cast<int64_t>(Song->AudioAryNumSampFrames)) StopCommand(Song, Window);
  return true;
}

bool IsMarkerDoubleClick(uint32_t NowMs, uint32_t LastDownMs, uint32_t DblClickTimeMs) {
  return LastDownMs != 0 && NowMs - LastDownMs < DblClickTimeMs;
}

void ClearPlaybackGlobals() {
  SampFrameSizeBytes = 0;
  InitialOutIdx = 0;
  StreamSong = nullptr;
  StreamStarted = false;
  RenderingSong = nullptr;
  SetLastWavWrt(0, 0.0, 0.0);
}
