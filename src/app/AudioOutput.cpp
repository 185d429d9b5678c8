#include "app/AudioOutput.h"

#include "app/AudioBackend.h"
#include "platform/MessageBoxes.h"

std::atomic<int32_t> PlayState{0};
bool PA_Is_Initted = false;
PaStream* FPaStreamP = nullptr;
std::atomic<bool> PA_Is_Streaming{false};

void PA_Show_Err(PaError Err) {
  if (Err == paNoError) return;
  const char* Text = AudioBackend().GetErrorText(Err);
  Platform::MessageBoxes().ShowOk(Text ? Text : "", "Quorvel");
}

void StartAudioLibrary() {
  FPaStreamP = nullptr;
  PA_Is_Streaming = false;
  const PaError Err = AudioBackend().Initialize();
  PA_Is_Initted = Err == paNoError;
  PA_Show_Err(Err);
}

void StopAudioLibrary() {
  if (!PA_Is_Initted) return;
  if (FPaStreamP) {
    const PaError Err = AudioBackend().CloseStream(FPaStreamP);
    FPaStreamP = nullptr;
    PA_Show_Err(Err);
  }
  const PaError Err = AudioBackend().Terminate();
  PA_Is_Initted = false;
  PA_Show_Err(Err);
}

void ClearAudioOutputGlobals() {
  PlayState = 0;
  PA_Is_Initted = false;
  FPaStreamP = nullptr;
  PA_Is_Streaming = false;
}
