// Writes the demo song and an exchange file naming it into a folder, as the host would before
// starting the program there: make_demo_song <folder>
#include <cstdio>
#include <filesystem>

#include "support/DemoSong.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  const TDemoSong Song = WriteDemoSong(std::filesystem::absolute(argv[1]));
  if (Song.WavPath.empty()) return 1;
  std::printf("%s (%.1f s, %zu bars at %.0f BPM)\n", Song.WavPath.c_str(), Song.Seconds, Song.NumBars, Song.Tempo);
  return 0;
}
