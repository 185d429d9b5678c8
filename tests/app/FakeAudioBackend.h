#pragma once
// An audio library without a device: one scripted output stream whose clock the test sets and
// whose buffers the test asks for, calling the stream's callback as the library would.
// Install it with TAudioBackendInstall for the test's life.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AudioBackend.h"
#include "app/Playback.h"
#include "platform/Clock.h"

class TFakeAudioBackend final : public IAudioBackend {
 public:
  // Results the calls give.
  PaError InitializeErr = paNoError, OpenErr = paNoError, StartErr = paNoError, StopErr = paNoError;
  PaError CloseErr = paNoError, TerminateErr = paNoError;

  // What was asked.
  int InitializeCount = 0, TerminateCount = 0, OpenCount = 0, StartCount = 0, StopCount = 0, CloseCount = 0;
  int Channels = 0;
  double Rate = 0.0;
  uint32_t FrameSizeAtOpen = 0;  // SampFrameSizeBytes when the stream was opened
  uint32_t LastOpenMs = 0, LastCloseMs = 0;  // millisecond clock at the last open and close
  PaStreamCallback* Callback = nullptr;
  bool IsOpen = false;
  bool IsRunning = false;

  // The stream clock in seconds, and how far after filling a buffer it reaches the device.
  std::atomic<double> Clock{0.0};
  double DacDelay = 0.05;
  // When set, reading the stream clock fails with an error.
  bool ClockFails = false;
  // When set, the device reports this as every buffer's playing time instead.
  bool ReportFixedDacTime = false;
  double FixedDacTime = 0.0;

  std::vector<int16_t> LastBuffer;  // the buffer the last callback filled, interleaved

  PaError Initialize() override {
    ++InitializeCount;
    return InitializeErr;
  }
  PaError Terminate() override {
    ++TerminateCount;
    return TerminateErr;
  }
  PaError OpenDefaultStream(PaStream** Stream, int NumOutputChannels, double SampleRate, PaStreamCallback* Cb,
                            void*) override {
    ++OpenCount;
    LastOpenMs = Platform::TimeGetTimeMs();
    FrameSizeAtOpen = SampFrameSizeBytes.load();
    if (OpenErr != paNoError) return OpenErr;
    Channels = NumOutputChannels;
    Rate = SampleRate;
    Callback = Cb;
    IsOpen = true;
    *Stream = Handle();
    return paNoError;
  }
  PaError StartStream(PaStream* S) override {
    ++StartCount;
    if (S != Handle() || !IsOpen) return paBadStreamPtr;
    if (StartErr != paNoError) return StartErr;
    // As the library: a stream that is still running (a stop failed) is not started again.
    if (IsRunning) return paStreamIsNotStopped;
    IsRunning = true;
    return paNoError;
  }
  PaError StopStream(PaStream* S) override {
    ++StopCount;
    if (S != Handle()) return paBadStreamPtr;
    // A stop that fails leaves the stream playing.
    if (StopErr != paNoError) return StopErr;
    IsRunning = false;
    return paNoError;
  }
  PaError CloseStream(PaStream* S) override {
    ++CloseCount;
    LastCloseMs = Platform::TimeGetTimeMs();
    if (S != Handle()) return paBadStreamPtr;
    IsOpen = IsRunning = false;
    return CloseErr;
  }
  PaTime GetStreamTime(PaStream*) override {
    if (ClockFails) throw std::runtime_error("the stream clock failed");
    return Clock.load();
  }
  const char* GetErrorText(PaError Err) override {
    ErrorText = ErrorTextOf(Err);
    return ErrorText.c_str();
  }
  // The library's text for an error, which the program shows as it is.
  static std::string ErrorTextOf(PaError Err) { return "fake audio error " + std::to_string(Err); }

  // One buffer of Frames frames at stream time T, as the running stream would ask for it; the
  // buffer starts out filled with garbage so a callback that does not clear it shows. The
  // callback's result.
  int RunBufferAt(double T, unsigned long Frames = 512) {
    Clock = T;
    LastBuffer.assign(Frames * static_cast<unsigned long>(Channels), 0x7A7A);
    PaStreamCallbackTimeInfo Time{};
    Time.currentTime = Clock.load();
    Time.outputBufferDacTime = ReportFixedDacTime ? FixedDacTime : Clock.load() + DacDelay;
    return Callback(nullptr, LastBuffer.data(), Frames, &Time, 0, nullptr);
  }

 private:
  PaStream* Handle() { return &StreamToken; }
  char StreamToken = 0;
  std::string ErrorText;
};

class TAudioBackendInstall {
 public:
  explicit TAudioBackendInstall(IAudioBackend& Backend) { SetAudioBackend(&Backend); }
  ~TAudioBackendInstall() { SetAudioBackend(nullptr); }
  TAudioBackendInstall(const TAudioBackendInstall&) = delete;
  TAudioBackendInstall& operator=(const TAudioBackendInstall&) = delete;
};
