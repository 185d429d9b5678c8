// Arbitrary bytes as an audio file: the read must refuse or accept them cleanly, and an accepted
// song must go through onsets, tempo and bar fitting without faults.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/MessageBoxes.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

class TQuietBoxes final : public Platform::IMessageBoxes {
 public:
  void ShowOk(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void Beep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TQuietBoxes Boxes;
  Platform::SetMessageBoxes(&Boxes);
  // An in-memory file the library opens by name like any other.
  const int Fd = memfd_create("quorvel-fuzz-audio", 0);
  if (Fd < 0) return 0;
  size_t Written = 0;
  while (Written < Size) {
    const ssize_t N = write(Fd, Data + Written, Size - Written);
    if (N <= 0) break;
    Written += static_cast<size_t>(N);
  }
  {
    TBeatMapStretch Song;
    if (Song.ReadAndParseInWavFile("/proc/self/fd/" + std::to_string(Fd))) {
      Song.MakeMultiBandCueList();
      const double Median = Song.CalcMedianTempo(40, 160);
      AverageTempo = Song.CalcTempoMap_CueTempos(static_cast<int32_t>(Median / 1.08), static_cast<int32_t>(Median * 1.08));
      const int32_t Bar1 = Song.GuessTheBarOneSample();
      int32_t Len = static_cast<int32_t>(Song.SampRate * 2);
      Song.FindBestBarDur(8, 1, Bar1, Len);
    }
  }
  close(Fd);
  return 0;
}
