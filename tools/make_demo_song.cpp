// Writes the demo song and an exchange file naming it into a folder, as the host would before
// starting the program there: make_demo_song <folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Folders.h"
#include "support/ChordSong.h"
#include "timeline/HostExchange.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path Folder = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(Folder);

  const int32_t Rate = 44100;
  const double Tempo = 96.0;
  const int64_t Lead = Rate / 2;
  const std::vector<std::string> Progression{
      "C", "G", "Am", "F", "C", "G", "F", "C", "Am", "Em", "F", "G",
      "C", "Am", "Dm", "G7", "C", "E7", "Am", "F", "C", "G", "F", "C"};
  TAudioFixture Audio(Rate, 2, ChordSongFrames(Rate, Tempo, Lead, Progression.size()));
  AddChordSong(Audio, Tempo, Lead, Progression, true);
  const std::string Wav = (Folder / "QuorvelDemo.wav").string();
  if (!WriteAudioFile(Wav, Audio)) {
    std::fprintf(stderr, "cannot write %s\n", Wav.c_str());
    return 1;
  }

  // A fresh hand-over: the host names the song and sends no earlier results.
  ClearQVLExchange();
  QVLExchange.FileVersion = 2;
  QVLExchange.InWavFileName.Assign(Wav);
  QVLExchange.SongTitle.Assign("Quorvel demo");
  std::vector<uint8_t> Bytes;
  EncodeQVLExchange(QVLExchange, Bytes);
  const std::string Main = (Folder / QVLExchangeFileName).string();
  std::FILE* F = std::fopen(Main.c_str(), "wb");
  if (!F || std::fwrite(Bytes.data(), 1, Bytes.size(), F) != Bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", Main.c_str());
    if (F) std::fclose(F);
    return 1;
  }
  std::fclose(F);
  std::filesystem::remove(Folder / QVLExchangeSFileName);
  std::printf("%s (%.1f s, %zu bars at %.0f BPM)\n", Wav.c_str(), Audio.Seconds(), Progression.size(), Tempo);
  return 0;
}
