#include "app/AudioBackend.h"

#include <atomic>

namespace {

class TPortAudioBackend final : public IAudioBackend {
 public:
  PaError Initialize() override { return Pa_Initialize(); }
  PaError Terminate() override { return Pa_Terminate(); }
  PaError OpenDefaultStream(PaStream** Stream, int NumOutputChannels, double SampleRate, PaStreamCallback* Callback,
                            void* UserData) override {
    return Pa_OpenDefaultStream(Stream, 0, NumOutputChannels, paInt16, SampleRate, paFramesPerBufferUnspecified,
                                Callback, UserData);
  }
  PaError StartStream(PaStream* Stream) override { return Pa_StartStream(Stream); }
  PaError StopStream(PaStream* Stream) override { return Pa_StopStream(Stream); }
  PaError CloseStream(PaStream* Stream) override { return Pa_CloseStream(Stream); }
  PaTime GetStreamTime(PaStream* Stream) override { return Pa_GetStreamTime(Stream); }
  const char* GetErrorText(PaError Err) override { return Pa_GetErrorText(Err); }
};

TPortAudioBackend PortAudioBackend;
// Read by the stream's callback thread as well.
std::atomic<IAudioBackend*> Installed{&PortAudioBackend};

}  // namespace

IAudioBackend& AudioBackend() { return *Installed.load(std::memory_order_acquire); }

void SetAudioBackend(IAudioBackend* Backend) {
  Installed.store(Backend ? Backend : &PortAudioBackend, std::memory_order_release);
}
