#pragma once
// Playing the song through the one output stream, and the play position as the listener hears
// it: the play state machine, the stream's callback, the audible-frame arithmetic and the
// setting of the play position. Free of widgets: the main window lends its Play caption, its
// position marker and its message processing through IPlaybackWindow.
#include <portaudio.h>

#include <atomic>
#include <cstdint>

class TBeatMapStretch;

// Captions of the Play button.
constexpr int32_t PlayCaptionId = 15325;   // "Play"
constexpr int32_t PauseCaptionId = 4432;   // "Pause"

// Bytes per frame of the open stream (2 per channel), set when the stream is opened.
extern std::atomic<uint32_t> SampFrameSizeBytes;
// The position last set through SetPlayPosition; the audible frame never reads before it.
extern int32_t InitialOutIdx;

// What the callback records of each buffer it fills, read back whole by CalcRTSampLoc.
struct TLastWavWrt {
  int32_t SampLoc = 0;       // the song frame the buffer starts with
  double CurTimeSecs = 0.0;  // the stream time when it was filled
  double Latency = 0.0;      // seconds from filling to playing
};
TLastWavWrt LastWavWrt();

// Devices that report no playing time (0) or a stale one would put the audible frame far off;
// a latency outside 0..1 s, or none at all, is taken as the nearest of those bounds (NaN as 0).
double ClampOutputLatency(double Latency);

// The stream's callback: fills each output buffer from the song the stream was opened for.
int PlayStreamCallback(const void* Input, void* Output, unsigned long FrameCount,
                       const PaStreamCallbackTimeInfo* TimeInfo, PaStreamCallbackFlags StatusFlags, void* UserData);

// Closes the open stream, when there is one, and shows an error of the close; no stream remains.
void CloseOutputStream();

// Closes the open stream when a stop the library refused may have left it playing, so that the
// song it renders can be freed.
void CloseOutputStreamIfStillStarted();

// Closes a stream still open (its error shown) and opens one for the song: its channels, 16-bit
// samples, its rate. The frame size is taken from the song first, so the callback never clears
// more than the new stream's buffers hold. False, with the library's text shown, when it cannot
// be opened; nothing happens (and False) while the audio library is not started. Playback must
// be stopped.
bool OpenOutputStreamForSong(TBeatMapStretch& Song);

// What the playback code needs of the main window.
class IPlaybackWindow {
 public:
  virtual ~IPlaybackWindow() = default;
  virtual void SetPlayButtonCaption(int32_t StringId) = 0;
  // Moves the marker to the frame and lets the views follow it.
  virtual void UpdateOnscreenPlaybackPos(int32_t SampLocation) = 0;
  virtual void ProcessPendingMessages() = 0;
};

// False without a song, without a stream, or for a song the stream was not opened for;
// otherwise starts the stream (an error is shown and gives False) and plays. A stream whose last
// stop the library refused is stopped first; refused again, it is not started.
bool StartAudioOutput(TBeatMapStretch* Song);
// Paused at the frame the listener heard last.
void PauseAudioOutput(TBeatMapStretch* Song, IPlaybackWindow& Window);
// Stopped at frame 0.
void StopAudioOutput(TBeatMapStretch* Song, IPlaybackWindow& Window);

// The audible frame: while buffers are being played, the frame of the last buffer plus the
// stream time since it was filled less its latency; otherwise the song's position. Never before
// InitialOutIdx.
int32_t CalcRTSampLoc(const TBeatMapStretch& Song);

// The one way the user interface sets the play position: kept inside the song's frames (frame
// 0 for a song without frames), with a crossfade when XFade, becomes the floor of the audible
// frame, and moves the marker while not playing (while playing the follow step does).
void SetPlayPosition(TBeatMapStretch& Song, int32_t SampLoc, bool XFade, IPlaybackWindow& Window);

// The Play button, play keys and marker double click: from stopped, plays from frame 0 (or, when
// FromMarker, from the current position); from paused, resumes; while playing, pauses.
void PlayCommand(TBeatMapStretch* Song, bool FromMarker, IPlaybackWindow& Window);
// Stop and rewind to frame 0.
void StopCommand(TBeatMapStretch* Song, IPlaybackWindow& Window);

// One step of following the playback: while playing a song with frames, at most every 16 ms
// (NextUpdateTime, on the wrapping millisecond clock), the marker goes to the audible frame,
// and reaching the end of the song stops and rewinds. True when the step ran.
bool PlaybackFollowStep(TBeatMapStretch* Song, uint32_t NowMs, uint32_t& NextUpdateTime, IPlaybackWindow& Window);

// A marker press at NowMs is the second of a double click when the first came less than the
// double-click time before it (LastDownMs 0: no first press).
bool IsMarkerDoubleClick(uint32_t NowMs, uint32_t LastDownMs, uint32_t DblClickTimeMs);

// Back to the program-start state without touching the library (for tests).
void ClearPlaybackGlobals();
