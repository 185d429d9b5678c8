#include "support/DemoSong.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/CodePage.h"
#include "support/ChordSong.h"
#include "timeline/HostExchange.h"

TDemoSong WriteDemoSong(const std::filesystem::path& Folder) {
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
    return {};
  }

  // A fresh hand-over: the host names the song and sends no earlier results.
  ClearQVLExchange();
  QVLExchange.FileVersion = 2;
  // The program reads the name in the ANSI code page, as the host writes it.
  QVLExchange.InWavFileName.Assign(
      Platform::Utf8ToAnsi(Wav, Platform::AnsiCodePage(), sizeof QVLExchange.InWavFileName.Ch));
  QVLExchange.SongTitle.Assign("Quorvel demo");
  std::vector<uint8_t> Bytes;
  EncodeQVLExchange(QVLExchange, Bytes);
  const std::string Main = (Folder / QVLExchangeFileName).string();
  std::FILE* F = std::fopen(Main.c_str(), "wb");
  if (!F || std::fwrite(Bytes.data(), 1, Bytes.size(), F) != Bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", Main.c_str());
    if (F) std::fclose(F);
    return {};
  }
  std::fclose(F);
  std::filesystem::remove(Folder / QVLExchangeSFileName);
  return {Wav, Audio.Seconds(), Progression.size(), Tempo};
}
