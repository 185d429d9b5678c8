#pragma once
// The demo song, a chord song of 24 bars at 96 BPM, and a fresh host hand-over naming it: what
// scripts/demo starts the program on, and what the window's screenshot test opens.
#include <filesystem>
#include <string>

struct TDemoSong {
  std::string WavPath;  // empty when a file could not be written
  double Seconds = 0;
  size_t NumBars = 0;
  double Tempo = 0;
};

// Writes the song and the main exchange file naming it into Folder and removes a second
// exchange file left there.
TDemoSong WriteDemoSong(const std::filesystem::path& Folder);
