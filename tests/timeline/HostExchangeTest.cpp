#include "timeline/HostExchange.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Folders.h"
#include "support/ByteFile.h"
#include "support/DemoSong.h"
#include "support/TempDir.h"
#include "timeline/GridTestSupport.h"

namespace {

// A host main file naming Audio, of Size bytes.
std::vector<uint8_t> HostMainFile(const std::string& Audio, size_t Size) {
  static TQVLExchangeFmt Rec;
  std::memset(static_cast<void*>(&Rec), 0, sizeof Rec);
  Rec.FileVersion = 2;
  Rec.QVLDataIncluded = 0xFFFFFFFFu;
  Rec.InWavFileName.Assign(Audio);
  Rec.CSFlagsAry[5] = 0x100;
  Rec.SongFineTuneCents = -12;
  std::vector<uint8_t> Bytes;
  EncodeQVLExchange(Rec, Bytes);
  Bytes.resize(Size);
  return Bytes;
}

class HostExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetProgramFolder(Dir.Path().string());
    ClearQVLExchange();
    SongFineTuneCents = 0;
    Audio = Dir.File("song.wav");
    WriteAll(Audio, {1, 2, 3});
  }
  void TearDown() override { Platform::SetProgramFolder(""); }

  std::string MainPath() const { return Dir.File(QVLExchangeFileName); }
  std::string SecondPath() const { return Dir.File(QVLExchangeSFileName); }

  TTempDir Dir;
  std::string Audio;
};

TEST(HostExchangeLayout, RecordsEncodeToTheHostsSizesAndOffsets) {
  static TQVLExchangeFmt Rec;
  std::memset(static_cast<void*>(&Rec), 0, sizeof Rec);
  Rec.FileVersion = 2;
  Rec.SongTitle.Assign("Title");
  Rec.Bar1Samp = 0x01020304;
  Rec.AvgTempoA = 97.5;
  Rec.DefaultTimeSigNumerator = 3;
  Rec.DefaultTimeSigDenominator = 4;
  Rec.QVLBarAry_Bar1Idx = 7;
  Rec.QVLBarAry[1].NumEighths = 6;
  Rec.QVLBarAry[1].TChords[3] = {9, 1, 0, 2, 63};
  Rec.QVLBarAry[2000].LoudestBassNoteMidiVel[11] = -1;
  Rec.CSFlagsAry[0] = 0x80;
  Rec.SongFineTuneCents = -100;
  std::vector<uint8_t> B;
  EncodeQVLExchange(Rec, B);
  ASSERT_EQ(B.size(), QVLExchangeFmtSize);
  EXPECT_EQ(S32At(B, 0), 2);
  EXPECT_EQ(B[520], 5);
  EXPECT_EQ(B[521], 'T');
  EXPECT_EQ(S32At(B, 792), 0x01020304);
  EXPECT_DOUBLE_EQ(F64At(B, 808), 97.5);
  EXPECT_EQ(S32At(B, 816), 3);
  EXPECT_EQ(S32At(B, 820), 4);
  EXPECT_EQ(S32At(B, 832), 7);
  EXPECT_EQ(S32At(B, 836 + 384 + 12), 6);
  const size_t Chord3 = 836 + 384 + 36 + 3 * 5;
  EXPECT_EQ(std::vector<uint8_t>(B.begin() + Chord3, B.begin() + Chord3 + 5), (std::vector<uint8_t>{9, 1, 0, 2, 63}));
  EXPECT_EQ(S32At(B, 836 + 384 * 2000 + 336 + 44), -1);
  EXPECT_EQ(S32At(B, 769220), 0x80);
  EXPECT_EQ(S32At(B, 777224), -100);

  static TQVLExchangeFmt Back;
  DecodeQVLExchange(B.data(), Back);
  std::vector<uint8_t> Again;
  EncodeQVLExchange(Back, Again);
  EXPECT_EQ(Again, B);

  static TQVLExchangeFmtS S;
  std::memset(static_cast<void*>(&S), 0, sizeof S);
  S.FileVersion = 3;
  S.GblSampPos[0] = 1234;
  S.OVUseOnly[0] = 0xAB;
  EncodeQVLExchangeS(S, B);
  ASSERT_EQ(B.size(), QVLExchangeFmtSSize);
  EXPECT_EQ(S32At(B, 12), 1234);
  EXPECT_EQ(B[8016], 0xAB);
}

TEST_F(HostExchange, LoadAcceptsTheFirstVersionLengthAndRejectsOneByteLess) {
  WriteAll(MainPath(), HostMainFile(Audio, QVLExchangeFmtV1Size));
  EXPECT_TRUE(LoadQVLExchange());
  EXPECT_EQ(QVLExchange.FileVersion, 2);
  EXPECT_EQ(QVLExchange.CSFlagsAry[5], 0u);
  EXPECT_EQ(QVLExchange.SongFineTuneCents, 0);

  WriteAll(MainPath(), HostMainFile(Audio, QVLExchangeFmtV1Size - 1));
  EXPECT_FALSE(LoadQVLExchange());
  // The bytes read stay, with the file's own version.
  EXPECT_EQ(QVLExchange.FileVersion, 2);

  WriteAll(MainPath(), HostMainFile(Audio, QVLExchangeFmtSize));
  EXPECT_TRUE(LoadQVLExchange());
  EXPECT_EQ(QVLExchange.CSFlagsAry[5], 0x100u);
  EXPECT_EQ(QVLExchange.SongFineTuneCents, -12);
}

TEST_F(HostExchange, LoadRefusesMissingFilesAndNonRegularAudio) {
  EXPECT_FALSE(LoadQVLExchange());
  EXPECT_EQ(QVLExchange.FileVersion, -1);
  EXPECT_EQ(QVLExchangeS.FileVersion, -1);

  WriteAll(MainPath(), HostMainFile(Dir.File("missing.wav"), QVLExchangeFmtSize));
  EXPECT_FALSE(LoadQVLExchange());

  WriteAll(MainPath(), HostMainFile("", QVLExchangeFmtSize));
  EXPECT_FALSE(LoadQVLExchange());

  // A FIFO would block the program forever when opened as the song.
  const std::string Fifo = Dir.File("pipe.wav");
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  WriteAll(MainPath(), HostMainFile(Fifo, QVLExchangeFmtSize));
  EXPECT_FALSE(LoadQVLExchange());
  WriteAll(MainPath(), HostMainFile(Dir.Path().string(), QVLExchangeFmtSize));
  EXPECT_FALSE(LoadQVLExchange());
}

TEST_F(HostExchange, LoadFindsTheFilesInAnyLetterCaseAndReadsAShortSecondFileOverTheOld) {
  WriteAll(Dir.File("qvlpt.BIN"), HostMainFile(Audio, QVLExchangeFmtSize));
  QVLExchangeS.GblSampPos[100] = 555;
  std::vector<uint8_t> S(20, 0);
  S[0] = 3;
  S[12] = 0x10;
  WriteAll(Dir.File("QvlSpt.bin"), S);
  ASSERT_TRUE(LoadQVLExchange());
  EXPECT_EQ(QVLExchangeS.FileVersion, 3);
  EXPECT_EQ(QVLExchangeS.GblSampPos[0], 0x10);
  EXPECT_EQ(QVLExchangeS.GblSampPos[100], 555);
}

TEST_F(HostExchange, LoadTakesTheSongNameFromTheAnsiCodePageAndFindsItInAnyLetterCase) {
  unsetenv("QUORVEL_ANSI_CODEPAGE");  // the Western code page
  const std::string Folder = Dir.Path().string() + "/";
  WriteAll(Folder + "\u00C7a va.wav", {1});
  WriteAll(Folder + "Take.wav", {1});
  const struct {
    const char* What;
    std::string HostName;  // as the host writes it
    std::string Found;     // "" when the name counts as missing
  } Cases[] = {
      {"letters outside ASCII", Folder + "\xC7" "a va.wav", Folder + "\u00C7a va.wav"},
      {"another letter case", Folder + "\xC7" "A VA.WAV", Folder + "\u00C7a va.wav"},
      {"the name in upper case", Folder + "TAKE.WAV", Folder + "Take.wav"},
      {"a byte the code page does not define", Folder + "x\x81.wav", ""},
  };
  // Files a careless reading would find: the raw bytes, and the bytes with the undefined one
  // shown as the replacement character.
  WriteAll(Folder + "x\x81.wav", {1});
  WriteAll(Folder + "x\uFFFD.wav", {1});
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    WriteAll(MainPath(), HostMainFile(C.HostName, QVLExchangeFmtSize));
    EXPECT_EQ(LoadQVLExchange(), !C.Found.empty());
    EXPECT_EQ(HostSongPath, C.Found);
  }
}

// The demo's hand-over names its song as the host would, so the program finds it in a folder
// whose name has letters outside ASCII.
TEST_F(HostExchange, TheDemoSongIsFoundInAFolderWithLettersOutsideAscii) {
  unsetenv("QUORVEL_ANSI_CODEPAGE");
  const std::filesystem::path Folder = Dir.Path() / "Lieder f\u00FCr \u00C7a";
  const TDemoSong Demo = WriteDemoSong(Folder);
  ASSERT_FALSE(Demo.WavPath.empty());
  Platform::SetProgramFolder(Folder.string());
  EXPECT_TRUE(LoadQVLExchange());
  EXPECT_EQ(HostSongPath, Demo.WavPath);
}

class HostExchangeSave : public HostExchange {
 protected:
  void SetUp() override {
    HostExchange::SetUp();
    Song = GridTest::MakeSong(10 * GridTest::Bar120);
    Song->InWavFileName = Audio;
    Song->NChannels = 2;
    GridTest::LayEvenBars(*Song, 6, GridTest::Bar120, 1);
    SetDefaultTimeSig(3, 4);
    SongFineTuneCents = 17;
  }
  std::unique_ptr<TBeatMapStretch> Song;
};

TEST_F(HostExchangeSave, WritesBothFilesMarkedByTheUsersAnswer) {
  BarInfoAry[2].IsGBL = true;
  ASSERT_TRUE(Song->SaveQVLExchange(true, true, 5));
  auto B = ReadAll(MainPath());
  ASSERT_EQ(B.size(), QVLExchangeFmtSize);
  EXPECT_EQ(S32At(B, 0), 2);
  EXPECT_EQ(static_cast<uint32_t>(S32At(B, 4)), 0xFFFFFFFFu);
  EXPECT_EQ(B[8], 0);    // InWavFileName empty
  EXPECT_EQ(B[520], 0);  // SongTitle empty
  EXPECT_EQ(std::string(B.begin() + 265, B.begin() + 265 + B[264]), Audio);
  EXPECT_EQ(S32At(B, 792), GridTest::Bar120);  // bar one is bar index 1
  EXPECT_DOUBLE_EQ(F64At(B, 796), 2000.0);
  EXPECT_EQ(S32At(B, 804), GridTest::Bar120 * 4);
  EXPECT_EQ(S32At(B, 816), 3);
  EXPECT_EQ(S32At(B, 820), 4);
  EXPECT_EQ(S32At(B, 824), 5);
  EXPECT_EQ(S32At(B, 828), 6);
  EXPECT_EQ(S32At(B, 832), 1);
  EXPECT_DOUBLE_EQ(F64At(B, 836 + 16), 120.0);
  EXPECT_DOUBLE_EQ(F64At(B, 836 + 24), 2000.0);
  EXPECT_EQ(static_cast<uint32_t>(S32At(B, 836 + 2 * 384 + 32)), 0xFFFFFFFFu);
  EXPECT_EQ(S32At(B, 769220 + 4), static_cast<int32_t>(CSF_Bar1));
  EXPECT_EQ(S32At(B, 777224), 17);
  auto S = ReadAll(SecondPath());
  ASSERT_EQ(S.size(), QVLExchangeFmtSSize);
  EXPECT_EQ(S32At(S, 0), 3);
  EXPECT_EQ(S32At(S, 12 + 4 * 2), 2 * GridTest::Bar120);
  EXPECT_EQ(S32At(S, 12 + 4 * 3), 0);

  ASSERT_TRUE(Song->SaveQVLExchange(false, true, 5));
  auto C = ReadAll(MainPath());
  EXPECT_EQ(S32At(C, 4), 0);
  C[4] = C[5] = C[6] = C[7] = 0xFF;
  EXPECT_EQ(C, B);
}

TEST_F(HostExchangeSave, TheAnalysedFileNameGoesBackInTheAnsiCodePage) {
  unsetenv("QUORVEL_ANSI_CODEPAGE");
  const struct {
    std::string Name;
    std::string Sent;
  } Cases[] = {
      {"/songs/Fran\u00E7ois \u2013 \u00C9t\u00E9.wav", "/songs/Fran\xE7ois \x96 \xC9t\xE9.wav"},
      {"/songs/\u3042.wav", "/songs/?.wav"},  // no such letter in the code page
      {"/songs/" + std::string(300, 'a'), "/songs/" + std::string(255 - 7, 'a')},
  };
  for (const auto& C : Cases) {
    Song->InWavFileName = C.Name;
    ASSERT_TRUE(Song->SaveQVLExchange(true, true, 1));
    const auto B = ReadAll(MainPath());
    EXPECT_EQ(std::string(B.begin() + 265, B.begin() + 265 + B[264]), C.Sent);
  }
}

// The loudness and bass-note fields carry values no two of which are alike, so a field written
// at another field's offset, or two arrays swapped, shows.
TEST_F(HostExchangeSave, SendsLoudnessTempoAndBassNotesOfEveryEighth) {
  SongRMS = 0.125;
  MaxRMS = 0.75;
  AverageTempo = 118.25;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
    for (int E = 0; E < MaxEighthsPerBar; ++E) {
      TAnalysisFrame& F = BarInfoAry[B].AnalysisFrame[E];
      F.RMS = 0.001 * (B * 16 + E + 1);
      F.LoudestBassNote[0] = 28 + B + E;
      F.LoudestBassNoteVel[0] = 100 - B - E;
      F.LoudestBassNote[1] = 99;  // the second bass note is not sent
      F.LoudestBassNoteVel[1] = 98;
    }
  }
  // An eighth not yet analysed is sent as such.
  BarInfoAry[4].AnalysisFrame[3].LoudestBassNote[0] = -1;
  BarInfoAry[4].AnalysisFrame[3].LoudestBassNoteVel[0] = -1;
  ASSERT_TRUE(Song->SaveQVLExchange(true, true, 1));

  const auto M = ReadAll(MainPath());
  const auto S = ReadAll(SecondPath());
  ASSERT_EQ(M.size(), QVLExchangeFmtSize);
  EXPECT_EQ(F64At(M, 776), 0.125);
  EXPECT_EQ(F64At(M, 784), 0.75);
  EXPECT_EQ(F64At(M, 808), 118.25);
  EXPECT_EQ(F64At(S, 4), 118.25);
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
    const size_t Bar = 836 + 384 * static_cast<size_t>(B);
    for (int E = 0; E < MaxEighthsPerBar; ++E) {
      SCOPED_TRACE(testing::Message() << "bar " << B << " eighth " << E);
      const TAnalysisFrame& F = BarInfoAry[B].AnalysisFrame[E];
      EXPECT_EQ(F64At(M, Bar + 96 + 8 * E), F.RMS);
      EXPECT_EQ(S32At(M, Bar + 288 + 4 * E), F.LoudestBassNote[0]);
      EXPECT_EQ(S32At(M, Bar + 336 + 4 * E), F.LoudestBassNoteVel[0]);
    }
  }
  EXPECT_EQ(S32At(M, 836 + 384 * 4 + 288 + 12), -1);
  EXPECT_EQ(S32At(M, 836 + 384 * 4 + 336 + 12), -1);
  // Bars past the ones in use are all zero.
  const auto FirstUnused = M.begin() + 836 + 384 * static_cast<std::ptrdiff_t>(BarInfoAryNumBars);
  EXPECT_TRUE(std::all_of(FirstUnused, M.begin() + 769220, [](uint8_t b) { return b == 0; }));
}

TEST_F(HostExchangeSave, PutsOneOrTwoChordsPerBarInTheirSlots) {
  const TChord C{1, 1, 0, 0, 0}, G{8, 1, 0, 0, 0}, Am{10, 2, 0, 0, 0};
  auto SetHalves = [](TBarInfo& Bar, TChord A, const char* TA, TChord B, const char* TB) {
    Bar.HalfBarTChord[0] = A;
    Bar.HalfBarChordStr[0].Assign(TA);
    Bar.HalfBarTChord[1] = B;
    Bar.HalfBarChordStr[1].Assign(TB);
  };
  BarInfoAry[0].BarTChord = Am;
  SetHalves(BarInfoAry[0], C, "C", G, "G");
  SetHalves(BarInfoAry[1], C, "C", C, "C");
  SetHalves(BarInfoAry[2], C, "C", TChord{}, "");
  BarInfoAry[3].NumEighths = 6;
  SetHalves(BarInfoAry[3], G, "G", Am, "Am");

  auto ChordAt = [](const std::vector<uint8_t>& B, int Bar, int Slot) {
    const size_t Off = 836 + 384 * static_cast<size_t>(Bar) + 36 + 5 * static_cast<size_t>(Slot);
    return TChord{B[Off], B[Off + 1], B[Off + 2], B[Off + 3], B[Off + 4]};
  };
  auto SlotsUsed = [&](const std::vector<uint8_t>& B, int Bar) {
    std::vector<int> Used;
    for (int S = 0; S < 12; ++S)
      if (!(ChordAt(B, Bar, S) == TChord{})) Used.push_back(S);
    return Used;
  };

  ASSERT_TRUE(Song->SaveQVLExchange(true, false, 1));
  auto B = ReadAll(MainPath());
  EXPECT_EQ(SlotsUsed(B, 0), (std::vector<int>{0, 4}));
  EXPECT_EQ(ChordAt(B, 0, 4), G);
  EXPECT_EQ(SlotsUsed(B, 1), (std::vector<int>{0}));
  EXPECT_EQ(SlotsUsed(B, 2), (std::vector<int>{0}));
  EXPECT_EQ(SlotsUsed(B, 3), (std::vector<int>{0, 3}));
  EXPECT_EQ(ChordAt(B, 3, 3), Am);

  ASSERT_TRUE(Song->SaveQVLExchange(true, true, 1));
  B = ReadAll(MainPath());
  EXPECT_EQ(SlotsUsed(B, 0), (std::vector<int>{0}));
  EXPECT_EQ(ChordAt(B, 0, 0), Am);
}

TEST_F(HostExchangeSave, SendsTheHostsPrivateBytesAndUnusedBarlinesBack) {
  std::vector<uint8_t> S(QVLExchangeFmtSSize, 0);
  S[0] = 3;
  for (size_t i = 8016; i < S.size(); ++i) S[i] = static_cast<uint8_t>(i * 7);
  S[12 + 4 * 100] = 0x42;  // a barline beyond the bars in use
  WriteAll(SecondPath(), S);
  WriteAll(MainPath(), HostMainFile(Audio, QVLExchangeFmtSize));
  ASSERT_TRUE(LoadQVLExchange());

  ASSERT_TRUE(Song->SaveQVLExchange(true, true, 1));
  auto Out = ReadAll(SecondPath());
  ASSERT_EQ(Out.size(), S.size());
  EXPECT_TRUE(std::equal(S.begin() + 8016, S.end(), Out.begin() + 8016));
  EXPECT_EQ(S32At(Out, 12 + 4 * 100), 0x42);
}

TEST_F(HostExchangeSave, WithoutASecondFileReadThePrivateAreaIsZero) {
  ASSERT_TRUE(Song->SaveQVLExchange(true, true, 1));
  auto Out = ReadAll(SecondPath());
  ASSERT_EQ(Out.size(), QVLExchangeFmtSSize);
  EXPECT_TRUE(std::all_of(Out.begin() + 8016, Out.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(HostExchangeSave, AFailedWriteLeavesTheOldFilesWholeAndSaysSo) {
  if (geteuid() == 0) {
    // Root writes through permission bits; make the target a folder instead, which no rename
    // can replace.
    std::filesystem::create_directory(MainPath());
    EXPECT_FALSE(Song->SaveQVLExchange(true, true, 1));
    EXPECT_FALSE(std::filesystem::exists(SecondPath()));
    return;
  }
  WriteAll(MainPath(), {9, 9, 9});
  chmod(Dir.Path().c_str(), 0500);
  EXPECT_FALSE(Song->SaveQVLExchange(true, true, 1));
  chmod(Dir.Path().c_str(), 0700);
  EXPECT_EQ(ReadAll(MainPath()), (std::vector<uint8_t>{9, 9, 9}));
  EXPECT_FALSE(std::filesystem::exists(SecondPath()));
}

// Whichever of the two files cannot be written, the host keeps both of its files as they were:
// the main one is not replaced while the second one fails. A folder where a temporary file or a
// host file should be stops the write for root as well.
TEST_F(HostExchangeSave, EitherFileFailingLeavesBothHostFilesAsTheyWere) {
  const struct {
    const char* What;
    std::string Blocked;
  } Cases[] = {
      {"main file's temporary", MainPath() + ".tmp"},
      {"second file's temporary", SecondPath() + ".tmp"},
      {"second file a folder", SecondPath()},
  };
  const std::vector<uint8_t> HostMain{1, 2, 3}, HostSecond{4, 5, 6};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::filesystem::remove_all(SecondPath());
    WriteAll(MainPath(), HostMain);
    if (C.Blocked != SecondPath()) WriteAll(SecondPath(), HostSecond);
    std::filesystem::create_directory(C.Blocked);
    EXPECT_FALSE(Song->SaveQVLExchange(true, true, 1));
    EXPECT_EQ(ReadAll(MainPath()), HostMain);
    if (C.Blocked != SecondPath()) {
      EXPECT_EQ(ReadAll(SecondPath()), HostSecond);
    }
    std::filesystem::remove(C.Blocked);
    // Nothing half-done is left beside them.
    EXPECT_FALSE(std::filesystem::exists(MainPath() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(SecondPath() + ".tmp"));
  }
  // Once both can be written, both are replaced.
  WriteAll(SecondPath(), HostSecond);
  ASSERT_TRUE(Song->SaveQVLExchange(true, true, 1));
  EXPECT_EQ(ReadAll(MainPath()).size(), QVLExchangeFmtSize);
  EXPECT_EQ(ReadAll(SecondPath()).size(), QVLExchangeFmtSSize);
}

}  // namespace
