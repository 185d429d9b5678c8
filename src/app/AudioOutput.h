#pragma once
// The audio library's state as the main window's life cycle sees it: started or not, the one
// output stream, and the showing of the library's own error texts.
#include <portaudio.h>

#include <atomic>
#include <cstdint>

// 0 stopped, 1 paused, 2 playing; read by the background analysis too.
extern std::atomic<int32_t> PlayState;
extern bool PA_Is_Initted;                  // Pa_Initialize succeeded and Pa_Terminate has not run
extern PaStream* FPaStreamP;                // the open output stream, or none
extern std::atomic<bool> PA_Is_Streaming;   // written by the audio callback too

// Shows the library's text for Err in a plain message box; 0 shows nothing.
void PA_Show_Err(PaError Err);

// Starts the audio library (FormCreate): no stream, not streaming, and PA_Is_Initted from the
// result; a failure is shown and the program runs on without sound.
void StartAudioLibrary();
// Closes the open stream and ends the library (FormClose); errors are shown and closing goes on.
// Without a started library it does nothing.
void StopAudioLibrary();

// Back to the program-start state without touching the library (for tests).
void ClearAudioOutputGlobals();
