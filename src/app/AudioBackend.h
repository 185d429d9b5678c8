#pragma once
// The audio library as the playback code calls it. The program uses PortAudio itself; tests
// install a scripted stream whose clock and buffers they drive by hand.
#include <portaudio.h>

class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual PaError Initialize() = 0;
  virtual PaError Terminate() = 0;
  // The default output device: no inputs, NumOutputChannels channels of 16-bit samples at
  // SampleRate, the buffer size left to the library.
  virtual PaError OpenDefaultStream(PaStream** Stream, int NumOutputChannels, double SampleRate,
                                    PaStreamCallback* Callback, void* UserData) = 0;
  virtual PaError StartStream(PaStream* Stream) = 0;
  virtual PaError StopStream(PaStream* Stream) = 0;
  virtual PaError CloseStream(PaStream* Stream) = 0;
  // Also called from the stream's callback, so it must not wait.
  virtual PaTime GetStreamTime(PaStream* Stream) = 0;
  virtual const char* GetErrorText(PaError Err) = 0;
};

// The installed backend; never null.
IAudioBackend& AudioBackend();
// nullptr puts PortAudio back. Only while no stream is open.
void SetAudioBackend(IAudioBackend* Backend);
