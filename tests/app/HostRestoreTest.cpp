#include "app/HostRestore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "harmony/ChordNames.h"
#include "platform/Folders.h"
#include "support/AudioFixture.h"
#include "support/ByteFile.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/GridTestSupport.h"
#include "timeline/HostExchange.h"

namespace {

// Field offsets of the host's two files.
constexpr size_t OffFileVersion = 0;
constexpr size_t OffDataIncluded = 4;
constexpr size_t OffInWavFileName = 8;
constexpr size_t OffBar1Samp = 792;
constexpr size_t OffSongKeyNum = 824;
constexpr size_t OffBar1Idx = 832;
constexpr size_t OffBars = 836;
constexpr size_t OffBarNumEighths = 12;
constexpr size_t OffBarChords = 36;
constexpr size_t OffCSFlags = 769220;
constexpr size_t OffFineTune = 777224;
constexpr size_t OffGblSampPos = 12;

// A file image built byte by byte, little-endian.
struct TFileBytes {
  std::vector<uint8_t> B;
  void S32(size_t Off, int32_t V) {
    for (int i = 0; i < 4; ++i) B.at(Off + i) = static_cast<uint8_t>(static_cast<uint32_t>(V) >> (8 * i));
  }
  void U32(size_t Off, uint32_t V) { S32(Off, static_cast<int32_t>(V)); }
  void Chord(size_t Off, TChord C) {
    const uint8_t V[5] = {C.NoteNum, C.ChordNum, C.SlashNum, C.PushNum, C.RestNum};
    for (int i = 0; i < 5; ++i) B.at(Off + i) = V[i];
  }
  void WriteTo(const std::string& Path) const {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }
};

// The host names the song it hands over.
void NameSong(TFileBytes& Main, const std::string& Audio) {
  Main.B[OffInWavFileName] = static_cast<uint8_t>(Audio.size());
  std::copy(Audio.begin(), Audio.end(), Main.B.begin() + OffInWavFileName + 1);
}

// The host's main file naming Audio, marked as sent back accepted unless DataIncluded says not.
TFileBytes MainFile(const std::string& Audio, uint32_t DataIncluded = 0xFFFFFFFFu) {
  TFileBytes F;
  F.B.assign(QVLExchangeFmtSize, 0);
  F.S32(OffFileVersion, 2);
  F.U32(OffDataIncluded, DataIncluded);
  NameSong(F, Audio);
  return F;
}

TFileBytes SecondFile(int32_t Version) {
  TFileBytes F;
  F.B.assign(QVLExchangeFmtSSize, 0);
  F.S32(OffFileVersion, Version);
  return F;
}

void SetBarline(TFileBytes& Second, int32_t Element, int32_t Frame) {
  Second.S32(OffGblSampPos + 4 * static_cast<size_t>(Element), Frame);
}

size_t BarOff(int32_t Bar) { return OffBars + QVLBarSize * static_cast<size_t>(Bar); }

std::vector<int32_t> BarStarts() {
  std::vector<int32_t> Starts;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) Starts.push_back(BarInfoAry[B].EighthNoteSamp[0]);
  return Starts;
}

int32_t UserBarlineCount() {
  int32_t N = 0;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) N += BarInfoAry[B].IsGBL;
  return N;
}

// A minute-long drum song at 120 BPM, read and analysed once for all tests; each test lays its
// grid afresh from the host files it writes.
class HostRestore : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitNoteNumOf();
    SongDir = new TTempDir;
    // The first whole bar two and a quarter bars in, so the guessed grid has three bars before
    // bar one.
    TAudioFixture Audio(44100, 1, 44100 * 60);
    Drums = new TDrumSong(AddDrumSong(Audio, 120.0, 2 * 88200 + 22050, 27, false));
    SongPath = SongDir->File("song.wav");
    ASSERT_TRUE(WriteAudioFile(SongPath, Audio));
    Song = new TBeatMapStretch;
    ASSERT_TRUE(Song->ReadAndParseInWavFile(SongPath));
    ClearBarTableGlobals();
    AvgTempo_TempoTrackRangeMul = 1.0 + DefaultTempoTrackRangePct / 100.0;
    AnalyseSongOnsetsAndTempo(*Song);
    SongMedianTempo = MedianTempo;
    SongAverageTempo = AverageTempo;
  }
  static void TearDownTestSuite() {
    delete Song;
    delete Drums;
    delete SongDir;
  }

  void SetUp() override {
    Platform::SetProgramFolder(Dir.Path().string());
    ClearQVLExchange();
    ClearBarTableGlobals();
    ClearSongKey();
    SongFineTuneCents = 0;
    MedianTempo = SongMedianTempo;
    AverageTempo = SongAverageTempo;
    // The grid the song gets without any host data.
    LaySongGrid(*Song);
    GuessedBar1Samp = QVL_Bar1Samp;
    GuessedBar1Idx = QVL_Bar1_BarIdx;
    PlainStarts = BarStarts();
    ClearBarTableGlobals();
    AverageTempo = SongAverageTempo;
  }
  void TearDown() override { Platform::SetProgramFolder(""); }

  // Reads the files as the program does at start and lays the grid with what they carry.
  THostBar1KeyTune Open(const TFileBytes& Main, const TFileBytes* Second = nullptr) {
    Main.WriteTo(Dir.File(QVLExchangeFileName));
    if (Second) {
      Second->WriteTo(Dir.File(QVLExchangeSFileName));
    } else {
      std::filesystem::remove(Dir.File(QVLExchangeSFileName));
    }
    EXPECT_TRUE(LoadQVLExchange());
    AverageTempo = SongAverageTempo;
    const THostBar1KeyTune Host = LaySongGrid(*Song);
    RestoreLockedChords();
    return Host;
  }

  static TTempDir* SongDir;
  static TDrumSong* Drums;
  static std::string SongPath;
  static TBeatMapStretch* Song;
  static double SongMedianTempo, SongAverageTempo;

  TTempDir Dir;
  int32_t GuessedBar1Samp = 0;
  int32_t GuessedBar1Idx = 0;
  std::vector<int32_t> PlainStarts;
};

TTempDir* HostRestore::SongDir = nullptr;
TDrumSong* HostRestore::Drums = nullptr;
std::string HostRestore::SongPath;
TBeatMapStretch* HostRestore::Song = nullptr;
double HostRestore::SongMedianTempo = 0;
double HostRestore::SongAverageTempo = 0;

TEST_F(HostRestore, AcceptedResultsReplaceTheGuessedBarOneKeyAndTuning) {
  const int32_t Bar1 = static_cast<int32_t>(Drums->BarFrames[3]);
  ASSERT_NE(Bar1, GuessedBar1Samp);
  TFileBytes Main = MainFile(SongPath);
  Main.S32(OffBar1Samp, Bar1);
  Main.S32(OffSongKeyNum, 0x0305);  // only the low byte is the key
  Main.S32(OffFineTune, -37);

  const THostBar1KeyTune Host = Open(Main);
  EXPECT_TRUE(Host.RecordUsed);
  EXPECT_TRUE(Host.Bar1Restored);
  EXPECT_EQ(SongKeyNum.load(), 5);
  EXPECT_EQ(SongFineTuneCents, -37);
  EXPECT_EQ(QVL_Bar1Samp, Bar1);
  EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], Bar1);
  GridTest::ExpectSoundGrid(*Song);
}

TEST_F(HostRestore, CancelledResultsRestoreOnlyTheUserBarlines) {
  SongKeyNum = 7;
  SongFineTuneCents = 12;
  TFileBytes Main = MainFile(SongPath, 0);
  Main.S32(OffBar1Samp, static_cast<int32_t>(Drums->BarFrames[3]));
  Main.S32(OffSongKeyNum, 9);
  Main.S32(OffFineTune, 50);
  Main.U32(OffCSFlags + 4 * 5, CSF_LockWholeBar);
  Main.Chord(BarOff(5) + OffBarChords, {1, 1, 0, 0, 0});
  TFileBytes Second = SecondFile(3);
  const int32_t Moved = GuessedBar1Idx + 2;
  const int32_t Pos = PlainStarts.at(Moved) + 3000;
  SetBarline(Second, Moved, Pos);

  const THostBar1KeyTune Host = Open(Main, &Second);
  EXPECT_FALSE(Host.RecordUsed);
  EXPECT_FALSE(Host.Bar1Restored);
  EXPECT_EQ(SongKeyNum.load(), 7);
  EXPECT_EQ(SongFineTuneCents, 12);
  EXPECT_EQ(QVL_Bar1Samp, GuessedBar1Samp);
  EXPECT_EQ(BarInfoAry[5].CSFlags & CSF_LockWholeBar, 0u);
  EXPECT_TRUE(BarInfoAry[5].BarChordStr.Empty());
  EXPECT_EQ(BarInfoAry[Moved].EighthNoteSamp[0], Pos);
  EXPECT_TRUE(BarInfoAry[Moved].IsGBL);
}

TEST_F(HostRestore, StoredKeysOutsideTheKeyTableGiveCMajor) {
  const struct {
    int32_t Stored;
    uint8_t Key;
  } Cases[] = {{0, 1}, {1, 1}, {18, 18}, {34, 34}, {35, 1}, {255, 1}, {0x0102, 2}, {0x0100, 1}, {-1, 1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored);
    ClearSongKey();
    SongKeyNum = 20;
    TFileBytes Main = MainFile(SongPath);
    Main.S32(OffSongKeyNum, C.Stored);
    Open(Main);
    EXPECT_EQ(SongKeyNum.load(), C.Key);
  }
}

TEST_F(HostRestore, StoredFineTuningOutsideItsRangeGivesZero) {
  const struct {
    int32_t Stored;
    int32_t Cents;
  } Cases[] = {{-100, -100}, {100, 100}, {0, 0}, {7, 7}, {101, 0}, {-101, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored);
    SongFineTuneCents = 55;
    TFileBytes Main = MainFile(SongPath);
    Main.S32(OffFineTune, C.Stored);
    Open(Main);
    EXPECT_EQ(SongFineTuneCents, C.Cents);
  }
}

TEST_F(HostRestore, BarOneOutsideTheSongKeepsTheGuess) {
  const int32_t NumFrames = static_cast<int32_t>(Song->AudioAryNumSampFrames);
  const struct {
    int32_t Bar1Samp;
    int32_t Bar1Idx;
  } Cases[] = {{-1, 0}, {NumFrames, 0}, {INT32_MAX, 3}, {INT32_MIN, -4}, {NumFrames + 44100, 5000}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bar1Samp);
    TFileBytes Main = MainFile(SongPath);
    Main.S32(OffBar1Samp, C.Bar1Samp);
    Main.S32(OffBar1Idx, C.Bar1Idx);
    Main.S32(OffSongKeyNum, 4);
    const THostBar1KeyTune Host = Open(Main);
    EXPECT_TRUE(Host.RecordUsed);
    EXPECT_FALSE(Host.Bar1Restored);
    EXPECT_EQ(SongKeyNum.load(), 4);  // the rest of the record still counts
    EXPECT_EQ(QVL_Bar1Samp, GuessedBar1Samp);
    EXPECT_EQ(BarStarts(), PlainStarts);
    GridTest::ExpectSoundGrid(*Song);
  }
}

TEST_F(HostRestore, EachSecondFileVersionKeepsTheBarlineInItsOwnElement) {
  const struct {
    int32_t Version;
    int32_t ElementOffset;
  } Cases[] = {{1, 1}, {2, 1}, {3, 0}, {4, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Version);
    const int32_t Bar = GuessedBar1Idx + 3;
    const int32_t Pos = PlainStarts.at(Bar) + 2500;
    TFileBytes Second = SecondFile(C.Version);
    SetBarline(Second, Bar + C.ElementOffset, Pos);
    Open(MainFile(SongPath, 0), &Second);
    EXPECT_EQ(BarInfoAry[Bar].EighthNoteSamp[0], Pos);
    EXPECT_TRUE(BarInfoAry[Bar].IsGBL);
    EXPECT_EQ(UserBarlineCount(), 2);  // bar one and the restored one
    GridTest::ExpectSoundGrid(*Song);
  }
}

TEST_F(HostRestore, SecondFileOfNoVersionRestoresNothing) {
  for (int32_t Version : {0, -1}) {
    TFileBytes Second = SecondFile(Version);
    SetBarline(Second, GuessedBar1Idx + 3, PlainStarts.at(GuessedBar1Idx + 3) + 2500);
    Open(MainFile(SongPath, 0), &Second);
    EXPECT_EQ(BarStarts(), PlainStarts);
  }
}

TEST_F(HostRestore, BarlinesThatAreNoneOrContradictTheGridAreSkipped) {
  const int32_t NumFrames = static_cast<int32_t>(Song->AudioAryNumSampFrames);
  const int32_t B1 = GuessedBar1Idx;
  ASSERT_GE(B1, 2);  // the song has bars before bar one
  const int32_t NumBars = static_cast<int32_t>(PlainStarts.size());
  const struct {
    const char* What;
    int32_t Bar;
    int32_t Pos;
  } Cases[] = {
      {"at frame 0", B1 + 2, 0},
      {"at bar one's frame", B1 + 2, GuessedBar1Samp},
      {"negative", B1 + 2, -500},
      {"past the audio", B1 + 2, NumFrames},
      {"bar 0", 0, PlainStarts[0] + 100},
      {"before bar one but after its frame", B1 - 1, GuessedBar1Samp + 1000},
      {"bar one's own barline moved", B1, GuessedBar1Samp - 1000},
      {"after bar one but before its frame", B1 + 1, GuessedBar1Samp - 1000},
      {"one past the grid", NumBars, NumFrames - 100},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TFileBytes Second = SecondFile(3);
    SetBarline(Second, C.Bar, C.Pos);
    Open(MainFile(SongPath, 0), &Second);
    EXPECT_EQ(BarStarts(), PlainStarts);
    EXPECT_EQ(UserBarlineCount(), 1);
  }
}

TEST_F(HostRestore, BarlinesOutOfOrderAreSkipped) {
  const int32_t B = GuessedBar1Idx + 2;
  const int32_t First = PlainStarts.at(B) + 2000;
  TFileBytes Second = SecondFile(3);
  SetBarline(Second, B, First);
  SetBarline(Second, B + 1, First - 10);          // before the barline of the bar ahead of it
  SetBarline(Second, B + 3, PlainStarts.at(B + 3));  // in order again
  Open(MainFile(SongPath, 0), &Second);
  EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], First);
  EXPECT_FALSE(BarInfoAry[B + 1].IsGBL);
  EXPECT_TRUE(BarInfoAry[B + 3].IsGBL);
  EXPECT_EQ(BarInfoAry[B + 3].EighthNoteSamp[0], PlainStarts.at(B + 3));
  GridTest::ExpectSoundGrid(*Song);
}

TEST_F(HostRestore, ABarlineClosingABarShorterThanAnEighthIsSkipped) {
  // One eighth at the song's average tempo, in frames.
  const double Eighth = Song->SampsPerMinute / (2.0 * SongAverageTempo);
  const int32_t Shortest = static_cast<int32_t>(std::ceil(Eighth));
  const int32_t B1 = GuessedBar1Idx;
  const struct {
    const char* What;
    int32_t Bar;
    int32_t AfterPrevious;  // frames after the start of the bar before, as laid out
    bool Restored;
  } Cases[] = {
      {"three frames after bar one", B1 + 1, 3, false},
      {"one frame short of an eighth after bar one", B1 + 1, Shortest - 1, false},
      {"an eighth after bar one", B1 + 1, Shortest, true},
      {"three frames into a bar before bar one", B1 - 1, 3, false},
      {"an eighth into a bar before bar one", B1 - 1, Shortest, true},
      {"three frames into a later bar", B1 + 4, 3, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const int32_t Pos = PlainStarts.at(C.Bar - 1) + C.AfterPrevious;
    TFileBytes Second = SecondFile(3);
    SetBarline(Second, C.Bar, Pos);
    Open(MainFile(SongPath, 0), &Second);
    EXPECT_EQ(BarInfoAry[C.Bar].IsGBL, C.Restored);
    if (C.Restored) {
      EXPECT_EQ(BarInfoAry[C.Bar].EighthNoteSamp[0], Pos);
    } else {
      EXPECT_EQ(BarStarts(), PlainStarts);
    }
    GridTest::ExpectSoundGrid(*Song);
  }
}

// Before a later bar one, bar 0 is the partial bar from the song's start, which the user can make
// shorter than an eighth (the ruler lets barline 1 go down to bar 0's second eighth); it only has
// to keep a frame. Bar one at bar 0 is a whole bar and keeps the eighth.
TEST_F(HostRestore, OnlyAPartialFirstBarMayStayShorterThanAnEighth) {
  const int32_t Shortest = static_cast<int32_t>(std::ceil(Song->SampsPerMinute / (2.0 * SongAverageTempo)));
  ASSERT_GT(GuessedBar1Idx, 1);
  const struct {
    const char* What;
    bool Bar1First;  // the host's bar one at frame 0, else the guess
    int32_t Pos;
    bool Restored;
  } Cases[] = {
      {"a frame into a partial first bar", false, 1, true},
      {"a frame short of an eighth into a partial first bar", false, Shortest - 1, true},
      {"three frames into a first bar that is bar one", true, 3, false},
      {"a frame short of an eighth into a first bar that is bar one", true, Shortest - 1, false},
      {"an eighth into a first bar that is bar one", true, Shortest, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TFileBytes Second = SecondFile(3);
    SetBarline(Second, 1, C.Pos);
    Open(C.Bar1First ? MainFile(SongPath) : MainFile(SongPath, 0), &Second);
    ASSERT_EQ(QVL_Bar1_BarIdx, C.Bar1First ? 0 : GuessedBar1Idx);
    EXPECT_EQ(BarInfoAry[1].IsGBL, C.Restored);
    if (C.Restored) {
      EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[0], C.Pos);
    }
    GridTest::ExpectSoundGrid(*Song);
  }
}

TEST_F(HostRestore, AShortBarIsCountedFromTheBarlinesAsRestoredSoFar) {
  const double Eighth = Song->SampsPerMinute / (2.0 * SongAverageTempo);
  const int32_t B = GuessedBar1Idx + 2;
  const int32_t Bar = PlainStarts.at(B + 1) - PlainStarts.at(B);
  // Bar B's barline goes most of a bar later; the next one lies well inside the bar as first
  // laid out, but only half an eighth after the barline just put back.
  const int32_t First = PlainStarts.at(B) + Bar - static_cast<int32_t>(Eighth);
  const int32_t Next = First + static_cast<int32_t>(Eighth / 2);
  ASSERT_GT(Next - PlainStarts.at(B), Eighth);
  TFileBytes Second = SecondFile(3);
  SetBarline(Second, B, First);
  SetBarline(Second, B + 1, Next);
  Open(MainFile(SongPath, 0), &Second);
  EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], First);
  EXPECT_TRUE(BarInfoAry[B].IsGBL);
  EXPECT_FALSE(BarInfoAry[B + 1].IsGBL);
  EXPECT_GT(BarInfoAry[B].BarDurSamps, Eighth);
  GridTest::ExpectSoundGrid(*Song);
}

TEST_F(HostRestore, ABarlineBeforeBarOneLeavesNoBarUpToItShorterThanAnEighth) {
  const double Eighth = Song->SampsPerMinute / (2.0 * SongAverageTempo);
  const int32_t Shortest = static_cast<int32_t>(std::ceil(Eighth));
  // The host's bar one fifteen bars in, on the drums' thirteenth bar.
  TFileBytes Main = MainFile(SongPath);
  Main.S32(OffBar1Samp, static_cast<int32_t>(Drums->BarFrames[12]));
  Open(Main);
  ASSERT_EQ(QVL_Bar1_BarIdx, 15);
  const int32_t Bar1 = QVL_Bar1Samp;
  const std::vector<int32_t> Starts = BarStarts();
  const struct {
    const char* What;
    int32_t Bar;
    int32_t Pos;
    bool Restored;
  } Cases[] = {
      {"bar 14 a frame long", 14, Bar1 - 1, false},
      {"bars 1 to 14 of no frames", 1, Bar1 - 1, false},
      {"bar 14 an eighth long", 14, Bar1 - Shortest, true},
      {"bar 14 a frame short of an eighth", 14, Bar1 - Shortest + 1, false},
      {"bars 1 to 14 an eighth long each", 1, Bar1 - 14 * Shortest, true},
      {"bars 1 to 14 a frame short of an eighth each", 1, Bar1 - 14 * (Shortest - 1), false},
      {"bars 10 to 14 an eighth long each", 10, Bar1 - 5 * Shortest, true},
      {"bars 10 to 14 a frame short of an eighth each", 10, Bar1 - 5 * (Shortest - 1), false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TFileBytes Second = SecondFile(3);
    SetBarline(Second, C.Bar, C.Pos);
    Open(Main, &Second);
    EXPECT_EQ(BarInfoAry[C.Bar].IsGBL, C.Restored);
    if (C.Restored) {
      EXPECT_EQ(BarInfoAry[C.Bar].EighthNoteSamp[0], C.Pos);
      for (int32_t B = C.Bar; B < 15; ++B) EXPECT_EQ(BarInfoAry[B].BarDurSamps, Shortest) << "bar " << B;
    } else {
      EXPECT_EQ(BarStarts(), Starts);
    }
    EXPECT_EQ(QVL_Bar1Samp, Bar1);
    GridTest::ExpectSoundGrid(*Song);
  }
}

TEST_F(HostRestore, ManyBarlinesGiveTheGridAndLoudnessOfAPassAfterEachMove) {
  TFileBytes Main = MainFile(SongPath);
  Main.S32(OffBar1Samp, static_cast<int32_t>(Drums->BarFrames[12]));
  Open(Main);
  const int32_t B1 = QVL_Bar1_BarIdx;
  // A user barline on every bar but the first and bar one, each a little off the grid laid
  // without them, some early and some late.
  const std::vector<int32_t> Starts = BarStarts();
  std::vector<std::pair<int32_t, int32_t>> Stored;
  TFileBytes Second = SecondFile(3);
  for (int32_t B = 1; B < static_cast<int32_t>(Starts.size()); ++B) {
    if (B == B1) continue;
    Stored.emplace_back(B, Starts[B] + 300 * (B % 5 - 2));
    SetBarline(Second, B, Stored.back().second);
  }
  ClearBarTableGlobals();
  Open(Main, &Second);
  ASSERT_EQ(UserBarlineCount(), static_cast<int32_t>(Stored.size()) + 1);
  const GridTest::TGridSnapshot Restored;

  // The same barlines moved one by one, each move with its own loudness pass.
  QVLExchangeS.FileVersion = 0;
  ClearBarTableGlobals();
  AverageTempo = SongAverageTempo;
  LaySongGrid(*Song);
  for (const auto& [B, Pos] : Stored) Song->BarInfoMoveBarline(B, Pos);
  Song->CalcAvgTempoFromEditedBarlines();
  if (Song->PruneBadBarlinesFromTheEnd()) Song->CalcAvgTempoFromEditedBarlines();
  RestoreLockedChords();
  EXPECT_TRUE(GridTest::TGridSnapshot() == Restored);
  EXPECT_GT(SongRMS, 0.0);
}

// An edited grid sent with OK comes back from the record as it was sent; a record that differs
// from one the program sends for this song in any point the grid depends on is left to the
// fresh layout and the replay of the host's barlines, which run as for a record without a grid.
TEST_F(HostRestore, TheGridSentIsLaidFromTheRecordOnlyWhenItDescribesThisSong) {
  TFileBytes Host = MainFile(SongPath);
  Host.S32(OffBar1Samp, static_cast<int32_t>(Drums->BarFrames[3]));
  Open(Host);
  const int32_t B1 = QVL_Bar1_BarIdx;
  Song->BarInfoInsertBarline(B1 + 2, BarInfoAry[B1 + 2].EighthNoteSamp[4]);
  Song->SetBarRangeTimeSig(3, 4, B1 + 5, B1 + 6);
  Song->BarInfoMoveBarline(B1 + 8, BarInfoAry[B1 + 8].EighthNoteSamp[0] + 2000);
  SetDefaultTimeSig(6, 8);
  ASSERT_FALSE(BarInfoAry[B1 + 5].IsGBL);
  ASSERT_TRUE(BarInfoAry[B1 + 8].IsGBL);
  const GridTest::TGridSeen Sent;
  ASSERT_TRUE(Song->SaveQVLExchange(true, false, 1));
  const std::vector<uint8_t> MainBytes = ReadAll(Dir.File(QVLExchangeFileName));
  const std::vector<uint8_t> SecondBytes = ReadAll(Dir.File(QVLExchangeSFileName));
  ASSERT_EQ(MainBytes.size(), QVLExchangeFmtSize);
  ASSERT_EQ(SecondBytes.size(), QVLExchangeFmtSSize);
  auto SentMain = std::make_unique<TQVLExchangeFmt>();
  TQVLExchangeFmtS SentSecond;
  DecodeQVLExchange(MainBytes.data(), *SentMain);
  DecodeQVLExchangeS(SecondBytes.data(), SentSecond);
  SentMain->InWavFileName.Assign(SongPath);

  const int64_t NumFrames = Song->AudioAryNumSampFrames;
  const int32_t N = SentMain->QVLBarAry_NumBars;
  const auto Ms = [](int64_t Frame) { return Frame * 1000.0 / 44100.0; };
  const auto FrameOf = [](double Ms) { return static_cast<int64_t>(std::nearbyint(Ms * 44100.0 / 1000.0)); };
  const auto StartOf = [&](const TQVLExchangeFmt& X, int32_t I) { return FrameOf(X.QVLBarAry[I].EighthNoteMs[0]); };
  const auto LengthOf = [&](const TQVLExchangeFmt& X, int32_t I) { return FrameOf(X.QVLBarAry[I].MsDuration); };
  // Bar I laid anew from Start over Length frames with even eighths.
  const auto LayBar = [&](TQVLExchangeFmt& X, int32_t I, int64_t Start, int64_t Length) {
    TQVLBar& Q = X.QVLBarAry[I];
    Q.MsDuration = Ms(Length);
    for (int32_t E = 0; E < Q.NumEighths; ++E) Q.EighthNoteMs[E] = Ms(Start + Length * E / Q.NumEighths);
  };
  double LongestEighth = 0;
  for (int32_t I = 0; I < N - 1; ++I)
    LongestEighth =
        std::max(LongestEighth, static_cast<double>(LengthOf(*SentMain, I)) / SentMain->QVLBarAry[I].NumEighths);
  const auto LastBarEndingBefore = [&](int64_t Gap) {
    return [&, Gap](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
      const int64_t Start = StartOf(X, N - 1);
      LayBar(X, N - 1, Start, NumFrames - Gap - Start);
    };
  };
  // The last bar's length changed so that it reaches Over frames past the song's end; its
  // eighths stay where they were.
  const auto LastBarEndingPast = [&](int64_t Over) {
    return [&, Over](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
      X.QVLBarAry[N - 1].MsDuration = Ms(NumFrames + Over - StartOf(X, N - 1));
    };
  };
  // The last bar ending at Frame, and two bars of no frames after it there.
  const auto BarsOfNoFramesAt = [&](int64_t Frame) {
    return [&, Frame](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
      const int64_t Start = StartOf(X, N - 1);
      LayBar(X, N - 1, Start, Frame - Start);
      for (int32_t I = N; I < N + 2; ++I) {
        X.QVLBarAry[I] = X.QVLBarAry[N - 1];
        X.QVLBarAry[I].BarNum = X.QVLBarAry[I - 1].BarNum + 1;
        X.QVLBarAry[I].IsGBL = 0;
        LayBar(X, I, Frame, 0);
      }
      X.QVLBarAry_NumBars = N + 2;
    };
  };
  const int32_t K = B1 + 5;  // a bar in 3/4, not user-set
  const auto Lengthened = [&](int64_t By) {
    return [&, By](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { X.QVLBarAry[K].MsDuration = Ms(LengthOf(X, K) + By); };
  };
  const auto Meter = [&](int32_t Numerator, int32_t Denominator, int32_t NumEighths) {
    return [&, Numerator, Denominator, NumEighths](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
      X.QVLBarAry[K].TSNumerator = Numerator;
      X.QVLBarAry[K].TSDenominator = Denominator;
      X.QVLBarAry[K].NumEighths = NumEighths;
    };
  };
  const auto DefaultMeter = [](int32_t Numerator, int32_t Denominator) {
    return [Numerator, Denominator](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
      X.DefaultTimeSigNumerator = Numerator;
      X.DefaultTimeSigDenominator = Denominator;
    };
  };
  using TDamage = std::function<void(TQVLExchangeFmt&, TQVLExchangeFmtS&)>;
  const struct {
    const char* What;
    TDamage Damage;
    bool Used;
    bool WithSecond = true;
  } Cases[] = {
      {"as sent", {}, true},
      {"without the second file", {}, true, false},
      {"the second file in the older layout",
       [](TQVLExchangeFmt&, TQVLExchangeFmtS& S) {
         S.FileVersion = 2;
         for (int32_t I = MaxBarIdx; I > 0; --I) S.GblSampPos[I] = S.GblSampPos[I - 1];
       },
       true},
      {"a bar ending a frame per eighth after the next one's start", Lengthened(6), true},
      // Its tempo is more than twice the song's: pruning would drop it.
      {"a short last bar",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         const int64_t Start = StartOf(X, N - 2);
         LayBar(X, N - 2, Start, NumFrames - 3000 - Start);
         LayBar(X, N - 1, NumFrames - 3000, 3000);
       },
       true},
      {"the last bar ending the song's longest eighth before its end",
       LastBarEndingBefore(static_cast<int64_t>(LongestEighth)), true},
      // Bar one set at the last frame lays bars there that have none.
      {"bars of no frames piled up at the last frame", BarsOfNoFramesAt(NumFrames - 1), true},
      {"bars of no frames piled up a frame before the last", BarsOfNoFramesAt(NumFrames - 2), false},
      {"sent back cancelled", [](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { X.QVLDataIncluded = 0; }, false},
      {"2001 bars",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         const int64_t Length = NumFrames / BarInfoAryLen;
         X.QVLBarAry_Bar1Idx = 0;
         X.Bar1Samp = 0;
         for (int32_t I = 0; I < BarInfoAryLen; ++I) {
           X.QVLBarAry[I] = X.QVLBarAry[K];
           X.QVLBarAry[I].BarNum = I;
           X.QVLBarAry[I].IsGBL = 0;
           LayBar(X, I, I * Length, I + 1 < BarInfoAryLen ? Length : NumFrames - I * Length);
         }
         X.QVLBarAry_NumBars = BarInfoAryLen;
       },
       false, false},
      {"bar one past the grid",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         X.QVLBarAry_Bar1Idx = N;
         for (int32_t I = 0; I < N; ++I) X.QVLBarAry[I].BarNum = I - N;
       },
       false},
      {"a bar outside the song",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         LayBar(X, N - 1, StartOf(X, N - 1), NumFrames - StartOf(X, N - 1));
         X.QVLBarAry[N] = X.QVLBarAry[N - 1];
         ++X.QVLBarAry[N].BarNum;
         X.QVLBarAry[N].IsGBL = 0;
         LayBar(X, N, NumFrames, 1000);
         X.QVLBarAry_NumBars = N + 1;
       },
       false},
      {"starts out of order",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         const int64_t Start = StartOf(X, K - 1), End = StartOf(X, K) + LengthOf(X, K);
         LayBar(X, K - 1, Start, 1);
         LayBar(X, K, Start - 1, End - (Start - 1));
       },
       false},
      {"a bar starting where the one before starts",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         const int64_t Start = StartOf(X, K - 1), End = StartOf(X, K) + LengthOf(X, K);
         LayBar(X, K - 1, Start, 1);
         LayBar(X, K, Start, End - Start);
       },
       false},
      {"a bar of no frames",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         const int64_t Start = StartOf(X, K - 1), End = StartOf(X, K) + LengthOf(X, K);
         LayBar(X, K - 1, Start, 0);
         LayBar(X, K, Start + 1, End - (Start + 1));
       },
       false},
      {"bar 0 a frame into the song",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { LayBar(X, 0, 1, StartOf(X, 1) - 1); }, false},
      {"a 7/4 bar", Meter(7, 4, 14), false},
      {"a 13/8 bar", Meter(13, 8, 13), false},
      {"a 4/16 bar", Meter(4, 16, 2), false},
      {"an eighth count that disagrees with its meter", Meter(3, 4, 4), false},
      {"eighths out of order",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         X.QVLBarAry[K].EighthNoteMs[3] = X.QVLBarAry[K].EighthNoteMs[2] - Ms(1);
       },
       false},
      {"an eighth past its bar's end",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) {
         X.QVLBarAry[K].EighthNoteMs[5] = Ms(StartOf(X, K) + LengthOf(X, K) + 1);
       },
       false},
      {"an eighth that is no time",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { X.QVLBarAry[K].EighthNoteMs[2] = std::nan(""); }, false},
      {"a bar numbered out of turn", [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { ++X.QVLBarAry[K].BarNum; }, false},
      {"bar one's start not at Bar1Samp", [](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { ++X.Bar1Samp; }, false, false},
      {"a bar ending more than a frame per eighth after the next one's start", Lengthened(7), false},
      {"a bar ending more than a frame per eighth before the next one's start", Lengthened(-7), false},
      {"a last bar ending a bar short of the song's end",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { X.QVLBarAry_NumBars = N - 1; }, false},
      {"the last bar ending a frame more than the longest eighth before the song's end",
       LastBarEndingBefore(static_cast<int64_t>(LongestEighth) + 1), false},
      // The layout's last bar reaches past the end by up to all but one of its eighths.
      {"the last bar reaching eleven of the longest eighths past the song's end",
       LastBarEndingPast(static_cast<int64_t>(11 * LongestEighth)), true},
      // Further, it is no bar of this song: one of 2^31 frames overflowed the bar it was merged into.
      {"the last bar reaching more than twelve of the longest eighths past the song's end",
       LastBarEndingPast(static_cast<int64_t>(12 * LongestEighth) + 1), false},
      {"the last bar reaching further past the song's end than the song is long",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS& S) {
         // One bar over the whole song, so that the bars before it set no pace.
         X.QVLBarAry[0] = X.QVLBarAry[K];
         X.QVLBarAry[0].BarNum = 0;
         X.QVLBarAry[0].IsGBL = 0;
         LayBar(X, 0, 0, NumFrames);
         X.QVLBarAry[0].MsDuration = Ms(2 * NumFrames + 1);
         X.QVLBarAry_NumBars = 1;
         X.QVLBarAry_Bar1Idx = 0;
         X.Bar1Samp = 0;
         S.FileVersion = 0;
       },
       false, false},
      {"the last bar longer than any frame count",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS&) { X.QVLBarAry[N - 1].MsDuration = 1e12; }, false},
      {"a default time signature of 7/4", DefaultMeter(7, 4), false},
      {"a default time signature of 13/8", DefaultMeter(13, 8), false},
      {"a second file with a barline the record does not flag",
       [&](TQVLExchangeFmt& X, TQVLExchangeFmtS& S) { S.GblSampPos[K] = static_cast<int32_t>(StartOf(X, K)); }, false},
      {"a second file without a barline the record flags",
       [&](TQVLExchangeFmt&, TQVLExchangeFmtS& S) { S.GblSampPos[B1 + 8] = 0; }, false},
  };
  ASSERT_EQ(SentMain->QVLBarAry[K].NumEighths, 6);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    auto X = std::make_unique<TQVLExchangeFmt>(*SentMain);
    TQVLExchangeFmtS S = SentSecond;
    if (C.Damage) C.Damage(*X, S);
    std::vector<uint8_t> Bytes;
    EncodeQVLExchangeS(S, Bytes);
    const TFileBytes Second{Bytes};
    const TFileBytes* SecondGiven = C.WithSecond ? &Second : nullptr;
    // What the fresh layout and the replay make of these files.
    const int32_t Bars = X->QVLBarAry_NumBars;
    X->QVLBarAry_NumBars = 0;
    EncodeQVLExchange(*X, Bytes);
    ClearBarTableGlobals();
    Open(TFileBytes{Bytes}, SecondGiven);
    const GridTest::TGridSnapshot Fresh;
    X->QVLBarAry_NumBars = Bars;
    EncodeQVLExchange(*X, Bytes);
    ClearBarTableGlobals();
    const THostBar1KeyTune Restored = Open(TFileBytes{Bytes}, SecondGiven);
    EXPECT_EQ(Restored.GridFromRecord, C.Used);
    if (!C.Used) {
      EXPECT_TRUE(GridTest::TGridSnapshot() == Fresh);
      EXPECT_EQ(DefaultTimeSigNumerator, 4);
      GridTest::ExpectSoundGrid(*Song);
    } else {
      EXPECT_EQ(BarInfoAryNumBars, Bars);
      EXPECT_EQ(BarInfoAry[K].BarDurSamps, LengthOf(*X, K));  // as sent, not up to the next bar
      GridTest::ExpectSoundGrid(*Song, MaxEighthsPerBar);
      // The loudness and the average tempo of the grid laid; among bars of no frames no tempo is
      // plausible, and the song's stays.
      const bool AllHaveFrames = std::all_of(BarInfoAry + 1, BarInfoAry + Bars - 1,
                                             [](const TBarInfo& Bar) { return Bar.BarDurSamps > 0; });
      if (AllHaveFrames)
        EXPECT_NE(AverageTempo, SongAverageTempo);
      else
        EXPECT_EQ(AverageTempo, SongAverageTempo);
      const double Taken = AverageTempo;
      EXPECT_EQ(Song->CalcAvgTempoFromEditedBarlines(), Taken);
      if (!C.Damage) {
        GridTest::ExpectSameGrid(Sent, GridTest::TGridSeen());
        EXPECT_EQ(SongRMS, SentMain->SongRMS);
      }
    }
  }
}

// A grid of exactly 2000 bars at 120 BPM, on a song at 1000 frames a second so it stays small.
class HostRestoreFullTable : public testing::Test {
 protected:
  static constexpr int32_t Rate = 1000;
  static constexpr int32_t BarLen = 2000;
  void SetUp() override {
    ClearQVLExchange();
    SongObj = GridTest::MakeSong(static_cast<uint32_t>(MaxBarsInUse) * BarLen, 0.0f, Rate);
    GridTest::LayEvenBars(*SongObj, MaxBarsInUse, BarLen);
  }
  std::unique_ptr<TBeatMapStretch> SongObj;
};

TEST_F(HostRestoreFullTable, OlderLayoutsCutTheTableTo1999BarsBeforeMovingBarlines) {
  QVLExchangeS.FileVersion = 2;
  QVLExchangeS.GblSampPos[2000] = 1999 * BarLen + 700;  // bar 1999, which the cut drops
  EXPECT_EQ(RestoreUserBarlines(*SongObj), 0);
  EXPECT_EQ(BarInfoAryNumBars, MaxBarsInUse - 1);
  EXPECT_EQ(BarInfoAry[1998].EighthNoteSamp[0], 1998 * BarLen);
}

TEST_F(HostRestoreFullTable, LaterLayoutsKeepAll2000Bars) {
  QVLExchangeS.FileVersion = 3;
  const int32_t Pos = 1999 * BarLen + 300;
  QVLExchangeS.GblSampPos[1999] = Pos;
  QVLExchangeS.GblSampPos[2000] = 3;  // one past the grid: no bar to move
  EXPECT_EQ(RestoreUserBarlines(*SongObj), 1);
  EXPECT_EQ(BarInfoAryNumBars, MaxBarsInUse);
  EXPECT_EQ(BarInfoAry[1999].EighthNoteSamp[0], Pos);
  EXPECT_EQ(BarInfoAry[0].EighthNoteSamp[0], 0);
}

TEST_F(HostRestore, LockedChordsComeBackWithTheirTexts) {
  constexpr TChord Am{10, 16, 0, 0, 0};
  constexpr TChord C{1, 1, 0, 0, 0};
  constexpr TChord G7{8, 64, 0, 0, 0};
  constexpr TChord DmOverF{3, 16, 6, 2, 95};  // the largest push and rest codes
  const struct {
    int32_t Entry;
    uint32_t Flags;
    int32_t NumEighths;
    std::vector<std::pair<int, TChord>> Slots;
    uint32_t WantFlags;
    const char* Whole;
    const char* First;
    const char* Second;
  } Cases[] = {
      {5, CSF_LockWholeBar, 8, {{0, Am}}, CSF_LockWholeBar, "Am", "", ""},
      {6, CSF_LockFirstHalf | CSF_LockSecondHalf, 12, {{0, C}, {6, G7}}, CSF_LockFirstHalf | CSF_LockSecondHalf, "", "C", "G7"},
      {7, CSF_LockSecondHalf, 6, {{3, G7}, {4, Am}}, CSF_LockSecondHalf, "", "", "G7"},
      {8, CSF_LockSecondHalf | 1, 2, {{1, Am}}, CSF_LockSecondHalf | 1, "", "", "Am"},
      // Eighth counts no bar has still pick a slot while their half lies inside the twelve.
      {9, CSF_LockSecondHalf | CSF_LockWholeBar, 13, {{0, C}, {6, G7}}, CSF_LockSecondHalf | CSF_LockWholeBar, "C", "", "G7"},
      {10, CSF_LockSecondHalf | 2, 1, {{0, C}}, CSF_LockSecondHalf | 2, "", "", "C"},
      {11, CSF_LockSecondHalf, -1, {{0, Am}}, CSF_LockSecondHalf, "", "", "Am"},
      // Past the twelve slots: the half stays locked and empty.
      {12, CSF_LockSecondHalf, -6, {{0, C}}, CSF_LockSecondHalf, "", "", ""},
      {13, CSF_LockSecondHalf, 24, {{0, C}, {11, G7}}, CSF_LockSecondHalf, "", "", ""},
      // Bytes outside the naming tables: kept as stored with the lock; they name no root, or no
      // slash bass, and nothing else of the text.
      {14, CSF_LockWholeBar, 8, {{0, {18, 1, 0, 0, 0}}}, CSF_LockWholeBar, "", "", ""},
      {15, CSF_LockFirstHalf, 8, {{0, {1, 1, 18, 0, 0}}}, CSF_LockFirstHalf, "", "C", ""},
      {16, CSF_LockFirstHalf, 8, {{0, {1, 1, 0, 3, 96}}}, CSF_LockFirstHalf, "", "C", ""},
      {17, CSF_LockFirstHalf, 8, {{0, DmOverF}}, CSF_LockFirstHalf, "", "Dm/F", ""},
      // The flag word travels whole, but for the bar-one mark, which the new grid sets.
      {18, CSF_Bar1 | 2, 8, {}, 2, "", "", ""},
      {19, 0x7F | 0x10000, 8, {{0, Am}}, 0x7F | 0x10000, "", "", ""},
      {20, 5 | CSF_LockFirstHalf | 0x80000000u, 8, {{0, {255, 255, 255, 255, 255}}}, 5 | CSF_LockFirstHalf | 0x80000000u, "", "", ""},
      {MaxBarIdx, CSF_LockWholeBar, 8, {{0, Am}}, CSF_LockWholeBar, "Am", "", ""},
  };
  TFileBytes Main = MainFile(SongPath);
  Main.S32(OffBar1Samp, GuessedBar1Samp);
  ASSERT_LT(GuessedBar1Idx, 5);
  for (const auto& K : Cases) {
    Main.U32(OffCSFlags + 4 * static_cast<size_t>(K.Entry), K.Flags);
    Main.S32(BarOff(K.Entry) + OffBarNumEighths, K.NumEighths);
    for (const auto& [Slot, Chord] : K.Slots) Main.Chord(BarOff(K.Entry) + OffBarChords + 5 * Slot, Chord);
  }
  Main.U32(OffCSFlags + 4 * static_cast<size_t>(GuessedBar1Idx), 1);  // bar one with a part marker
  Open(Main);

  for (const auto& K : Cases) {
    SCOPED_TRACE(K.Entry);
    const TBarInfo& Bar = BarInfoAry[K.Entry];
    EXPECT_EQ(Bar.CSFlags, K.WantFlags);
    EXPECT_EQ(Bar.BarChordStr.View(), K.Whole);
    EXPECT_EQ(Bar.BarChordStrBack.View(), K.Whole);
    EXPECT_EQ(Bar.HalfBarChordStr[0].View(), K.First);
    EXPECT_EQ(Bar.HalfBarChordStrBack[0].View(), K.First);
    EXPECT_EQ(Bar.HalfBarChordStr[1].View(), K.Second);
    EXPECT_EQ(Bar.HalfBarChordStrBack[1].View(), K.Second);
  }
  EXPECT_EQ(BarInfoAry[17].HalfBarTChord[0], DmOverF);
  EXPECT_EQ(BarInfoAry[6].HalfBarTChord[1], G7);
  EXPECT_EQ(BarInfoAry[5].BarTChord, Am);
  EXPECT_EQ(BarInfoAry[12].HalfBarTChord[1], TChord{});
  EXPECT_EQ(BarInfoAry[14].BarTChord, (TChord{18, 1, 0, 0, 0}));
  EXPECT_EQ(BarInfoAry[15].HalfBarTChord[0], (TChord{1, 1, 18, 0, 0}));
  EXPECT_EQ(BarInfoAry[16].HalfBarTChord[0], (TChord{1, 1, 0, 3, 96}));
  EXPECT_EQ(BarInfoAry[20].HalfBarTChord[0], (TChord{255, 255, 255, 255, 255}));
  EXPECT_EQ(BarInfoAry[GuessedBar1Idx].CSFlags, CSF_Bar1 | 1u);
}

}  // namespace
