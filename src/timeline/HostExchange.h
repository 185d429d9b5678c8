#pragma once
// The two files the host music application and this program talk through, "QVLPT.bin" and
// "QVLSPT.bin" in the program's folder. Each is the packed little-endian image of one record;
// the layout is the host's contract, so the records are encoded field by field at fixed offsets.
// Only TQVLBar is copied as it lies in memory: its natural layout is the packed one, which the
// codec checks at compile time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/BarInfo.h"

constexpr size_t QVLExchangeFmtSize = 777228;    // "QVLPT.bin"
constexpr size_t QVLExchangeFmtV1Size = 769220;  // the first version, without the flags and tuning
constexpr size_t QVLBarSize = 384;
constexpr size_t QVLExchangeFmtSSize = 10016;    // "QVLSPT.bin"
constexpr size_t OVUseOnlySize = 2000;
constexpr int32_t QVLExchangeNumBars = BarInfoAryLen;

extern const char* const QVLExchangeFileName;
extern const char* const QVLExchangeSFileName;

struct TQVLBar {
  int32_t BarNum;
  int32_t TSNumerator;
  int32_t TSDenominator;
  int32_t NumEighths;
  double Tempo;
  double MsDuration;
  uint32_t IsGBL;
  TChord TChords[MaxEighthsPerBar];
  double RMS[MaxEighthsPerBar];
  double EighthNoteMs[MaxEighthsPerBar];
  int32_t LoudestBassNoteMidiNum[MaxEighthsPerBar];
  int32_t LoudestBassNoteMidiVel[MaxEighthsPerBar];
};

struct TQVLExchangeFmt {
  int32_t FileVersion;
  uint32_t QVLDataIncluded;
  TStr255 InWavFileName;
  TStr255 OutWavFileName;
  TStr255 SongTitle;
  double SongRMS;
  double MaxRMS;
  int32_t Bar1Samp;
  double Bar1Ms;
  int32_t Bar1Bytes;
  double AvgTempoA;
  int32_t DefaultTimeSigNumerator;
  int32_t DefaultTimeSigDenominator;
  int32_t SongKeyNum;
  int32_t QVLBarAry_NumBars;
  int32_t QVLBarAry_Bar1Idx;
  TQVLBar QVLBarAry[QVLExchangeNumBars];
  uint32_t CSFlagsAry[QVLExchangeNumBars];
  int32_t SongFineTuneCents;
};

struct TQVLExchangeFmtS {
  int32_t FileVersion;
  double AvgTempoB;
  int32_t GblSampPos[QVLExchangeNumBars];
  uint8_t OVUseOnly[OVUseOnlySize];  // the host's own bytes, sent back exactly as read
};

// The images read at start and rebuilt when the results are sent.
extern TQVLExchangeFmt QVLExchange;
extern TQVLExchangeFmtS QVLExchangeS;

// The audio file the host's InWavFileName names, as found on disk (UTF-8, in its own letter
// case); set by a successful LoadQVLExchange, empty otherwise.
extern std::string HostSongPath;

// The song's fine tuning in cents, -100..+100.
extern int32_t SongFineTuneCents;

// Record <-> bytes. Decoding takes a buffer of the record's whole size.
void EncodeQVLExchange(const TQVLExchangeFmt& Rec, std::vector<uint8_t>& Bytes);
void DecodeQVLExchange(const uint8_t* Bytes, TQVLExchangeFmt& Rec);
void EncodeQVLExchangeS(const TQVLExchangeFmtS& Rec, std::vector<uint8_t>& Bytes);
void DecodeQVLExchangeS(const uint8_t* Bytes, TQVLExchangeFmtS& Rec);

// Reads both files from the program's folder into QVLExchange and QVLExchangeS. True when the
// main file is usable: at least the first version's length was read and InWavFileName, taken
// from the ANSI code page and matched without regard to case, names an existing regular file,
// whose path HostSongPath then holds. Input errors are silent.
bool LoadQVLExchange();

// The element of the second image's GblSampPos that holds bar BarIdx's barline in a record of
// this FileVersion: element BarIdx + 1 in versions 1 and 2, BarIdx from version 3 on.
int32_t GblSampPosElementOfBar(int32_t FileVersion, int32_t BarIdx);

// Zeroes both images and marks them unread, as at program start.
void ClearQVLExchange();
