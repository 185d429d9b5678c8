#pragma once
// What a JACK server's playback ports are sent, heard by a client of the test's own process: it
// takes in whatever feeds system:playback_1 and _2 and records, for each period the server runs,
// the period's frame time and the song frames it carried. The songs it hears are frame-code songs:
// each frame names its own index, the left channel its low 15 bits, the right channel 1 plus the
// rest, so that silence, a lost channel or swapped channels name no frame.
#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The interleaved stereo samples of a frame-code song of Frames frames.
std::vector<int16_t> FrameCodeSamples(int32_t Frames);
// The frame a stereo sample pair names, or -1 when it names none.
int32_t FrameOfCode(int32_t Left, int32_t Right);

class TJackListener {
 public:
  // One period as the server ran it: its frame time, its length, the frame its first sample pair
  // named (-1 for none) and whether every pair named the frame after the one before.
  struct TPeriod {
    jack_nframes_t Start = 0;
    jack_nframes_t Frames = 0;
    int32_t FirstFrame = -1;
    bool Whole = false;
  };

  // A client of the default server (JACK_DEFAULT_SERVER), which it never starts; Error() says why
  // there is none.
  TJackListener();
  ~TJackListener();
  TJackListener(const TJackListener&) = delete;
  TJackListener& operator=(const TJackListener&) = delete;

  bool Ok() const { return Client != nullptr; }
  const std::string& Error() const { return Why; }
  jack_nframes_t Rate() const { return jack_get_sample_rate(Client); }
  jack_nframes_t PeriodFrames() const { return jack_get_buffer_size(Client); }
  jack_nframes_t FrameTime() const { return jack_frame_time(Client); }

  // Takes in the ports of this process that feed system:playback_1 and _2, waiting for them up
  // to a few seconds; false when there were none.
  bool ListenToThisProcessesPlayback();

  // The periods run so far.
  std::vector<TPeriod> Periods() const;
  // The frame the server took in at frame time At: the frame the period it ran then carried at
  // that point, when that period carried the song whole.
  static std::optional<int32_t> FrameTakenAt(const std::vector<TPeriod>& Ran, jack_nframes_t At);

 private:
  static int Process(jack_nframes_t Frames, void* Self);

  jack_client_t* Client = nullptr;
  jack_port_t* In[2] = {nullptr, nullptr};
  std::string Why;
  std::vector<TPeriod> Runs;  // written by the server's thread up to Count, read up to Count
  std::atomic<size_t> Count{0};
};
