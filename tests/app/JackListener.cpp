#include "JackListener.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Periods kept: over a minute and a half at 44100 frames and 512-frame periods.
constexpr size_t PeriodsKept = 8192;
constexpr int32_t LowBits = 15;
constexpr int32_t LowMask = (1 << LowBits) - 1;

const char* const PlaybackPorts[2] = {"system:playback_1", "system:playback_2"};

// ALSA's jack plugin names its client after the program, a P for playback, the process and a count.
bool PortOfThisProcess(const std::string& Name) {
  return Name.find(".P." + std::to_string(getpid()) + ".") != std::string::npos;
}

// The 16-bit sample a float sample of the port stands for.
int32_t SampleOf(float V) { return static_cast<int32_t>(std::lrint(V * 32768.0f)); }

}  // namespace

std::vector<int16_t> FrameCodeSamples(int32_t Frames) {
  std::vector<int16_t> Samples;
  Samples.reserve(2 * static_cast<size_t>(Frames));
  for (int32_t F = 0; F < Frames; ++F) {
    Samples.push_back(static_cast<int16_t>(F & LowMask));
    Samples.push_back(static_cast<int16_t>(1 + (F >> LowBits)));
  }
  return Samples;
}

int32_t FrameOfCode(int32_t Left, int32_t Right) {
  if (Right < 1 || Left < 0 || Left > LowMask) return -1;
  return ((Right - 1) << LowBits) | Left;
}

TJackListener::TJackListener() : Runs(PeriodsKept) {
  jack_status_t Status{};
  Client = jack_client_open("quorvel-listener", JackNoStartServer, &Status);
  if (!Client) {
    Why = "no JACK server to listen to (status " + std::to_string(Status) + ")";
    return;
  }
  const char* Names[2] = {"in_1", "in_2"};
  for (int C = 0; C < 2; ++C) In[C] = jack_port_register(Client, Names[C], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  if (!In[0] || !In[1] || jack_set_process_callback(Client, &TJackListener::Process, this) != 0 ||
      jack_activate(Client) != 0) {
    Why = "the listening client could not be set up";
    jack_client_close(Client);
    Client = nullptr;
  }
}

TJackListener::~TJackListener() {
  if (Client) jack_client_close(Client);
}

int TJackListener::Process(jack_nframes_t Frames, void* Self) {
  auto& L = *static_cast<TJackListener*>(Self);
  const size_t N = L.Count.load(std::memory_order_relaxed);
  if (N >= L.Runs.size()) return 0;
  const auto* Left = static_cast<const float*>(jack_port_get_buffer(L.In[0], Frames));
  const auto* Right = static_cast<const float*>(jack_port_get_buffer(L.In[1], Frames));
  TPeriod& P = L.Runs[N];
  P.Start = jack_last_frame_time(L.Client);
  P.Frames = Frames;
  P.FirstFrame = Frames > 0 ? FrameOfCode(SampleOf(Left[0]), SampleOf(Right[0])) : -1;
  P.Whole = P.FirstFrame >= 0;
  for (jack_nframes_t I = 1; I < Frames && P.Whole; ++I)
    P.Whole = FrameOfCode(SampleOf(Left[I]), SampleOf(Right[I])) == P.FirstFrame + static_cast<int32_t>(I);
  L.Count.store(N + 1, std::memory_order_release);
  return 0;
}

bool TJackListener::ListenToThisProcessesPlayback() {
  for (int Try = 0; Try < 300; ++Try) {
    int Found = 0;
    for (int C = 0; C < 2; ++C) {
      jack_port_t* Out = jack_port_by_name(Client, PlaybackPorts[C]);
      const char** Feeds = Out ? jack_port_get_all_connections(Client, Out) : nullptr;
      for (const char** F = Feeds; F && *F; ++F) {
        if (!PortOfThisProcess(*F)) continue;
        const int Err = jack_connect(Client, *F, jack_port_name(In[C]));
        if (Err == 0 || Err == EEXIST) ++Found;
      }
      jack_free(Feeds);
    }
    if (Found == 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<TJackListener::TPeriod> TJackListener::Periods() const {
  const size_t N = Count.load(std::memory_order_acquire);
  return {Runs.begin(), Runs.begin() + static_cast<std::ptrdiff_t>(N)};
}

std::optional<int32_t> TJackListener::FrameTakenAt(const std::vector<TPeriod>& Ran, jack_nframes_t At) {
  // Frame times count on modulo 2^32, so they are compared by their differences.
  for (const TPeriod& P : Ran) {
    const auto Into = static_cast<int32_t>(At - P.Start);
    if (Into >= 0 && Into < static_cast<int32_t>(P.Frames))
      return P.Whole ? std::optional<int32_t>(P.FirstFrame + Into) : std::nullopt;
  }
  return std::nullopt;
}
