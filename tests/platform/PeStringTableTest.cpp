#include "platform/PeStringTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/ByteFile.h"
#include "support/LanguageLibrary.h"
#include "support/TempDir.h"

namespace {

// Entries of each repeated directory of the fuzz seed.
constexpr uint32_t SeedEntries = 1000;

// Byte offset of the UTF-16LE form of Text in Image.
std::size_t FindUtf16(const std::vector<uint8_t>& Image, const std::u16string& Text) {
  std::vector<uint8_t> needle;
  for (const char16_t u : Text) {
    needle.push_back(static_cast<uint8_t>(u & 0xFF));
    needle.push_back(static_cast<uint8_t>(u >> 8));
  }
  const auto it = std::search(Image.begin(), Image.end(), needle.begin(), needle.end());
  return it == Image.end() ? std::string::npos : static_cast<std::size_t>(it - Image.begin());
}

class PeStringTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir_ = new TTempDir;
    LongText_ = std::u16string(3000, u'\u00E9') + u"end";
    ASSERT_TRUE(BuildLanguageLibrary(Dir_->File("lib.dll"), {
                                                                 {15070, u"Fortschritt"},
                                                                 {15057, u"Abbrechen \"\\\" \u00C4\u3042"},
                                                                 {28, LongText_},
                                                                 {15505, u"Letzte"},
                                                             }));
    Image_ = ReadAll(Dir_->File("lib.dll"));
  }
  static void TearDownTestSuite() {
    delete Dir_;
    Dir_ = nullptr;
  }
  static TTempDir* Dir_;
  static std::u16string LongText_;
  static std::vector<uint8_t> Image_;
};

TTempDir* PeStringTableTest::Dir_ = nullptr;
std::u16string PeStringTableTest::LongText_;
std::vector<uint8_t> PeStringTableTest::Image_;

}  // namespace

TEST_F(PeStringTableTest, ReadsTheStringsOfARealLibrary) {
  const auto table = Platform::TPeStringTable::LoadFromFile(Dir_->File("lib.dll"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Find(15070), u"Fortschritt");
  EXPECT_EQ(table->Find(15057), u"Abbrechen \"\\\" \u00C4\u3042");
  EXPECT_EQ(table->Find(28), LongText_);
  EXPECT_EQ(table->Find(15505), u"Letzte");
  // The other ids of a stored block of sixteen are present and empty; ids of no block are absent.
  EXPECT_EQ(table->Find(15071), u"");
  EXPECT_EQ(table->Find(16), u"");
  EXPECT_EQ(table->Find(15), std::nullopt);
  EXPECT_EQ(table->Find(32), std::nullopt);
  EXPECT_EQ(table->Find(15317), std::nullopt);
  EXPECT_EQ(table->Find(65535), std::nullopt);
}

TEST_F(PeStringTableTest, ALibraryWithoutResourcesLoadsEmpty) {
  ASSERT_TRUE(BuildLibraryWithoutResources(Dir_->File("empty.dll")));
  const auto table = Platform::TPeStringTable::LoadFromFile(Dir_->File("empty.dll"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Count(), 0u);
  EXPECT_EQ(table->Find(15070), std::nullopt);
}

TEST_F(PeStringTableTest, FilesThatAreNoLibraryFailToLoad) {
  EXPECT_EQ(Platform::TPeStringTable::LoadFromFile(Dir_->File("missing.dll")), nullptr);
  EXPECT_EQ(Platform::TPeStringTable::Parse({}), nullptr);
  EXPECT_EQ(Platform::TPeStringTable::Parse(std::vector<uint8_t>(4096, 0)), nullptr);
  std::ofstream(Dir_->File("text.dll")) << "LANGUAGE=German\n";
  EXPECT_EQ(Platform::TPeStringTable::LoadFromFile(Dir_->File("text.dll")), nullptr);

  // A DOS stub whose PE header offset points past the end.
  std::vector<uint8_t> stub(64, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[0x3C] = 0xF0;
  EXPECT_EQ(Platform::TPeStringTable::Parse(stub), nullptr);
}

TEST_F(PeStringTableTest, EveryTruncationFailsOrKeepsTheWholeTable) {
  const auto full = Platform::TPeStringTable::Parse(Image_);
  ASSERT_NE(full, nullptr);
  for (std::size_t n = 0; n < Image_.size(); ++n) {
    const auto cut = Platform::TPeStringTable::Parse(std::vector<uint8_t>(Image_.begin(), Image_.begin() + n));
    if (!cut) continue;
    // What still loads holds the same strings: nothing was read from outside the file.
    ASSERT_EQ(cut->Count(), full->Count()) << n;
    EXPECT_EQ(cut->Find(28), LongText_) << n;
    EXPECT_EQ(cut->Find(15505), u"Letzte") << n;
  }
  // The string data lies at the end of the resource section, so the shortest loadable prefix
  // holds every byte of it.
  const std::size_t lastText = FindUtf16(Image_, u"Letzte");
  ASSERT_NE(lastText, std::string::npos);
  EXPECT_EQ(Platform::TPeStringTable::Parse(std::vector<uint8_t>(Image_.begin(), Image_.begin() + lastText + 6)),
            nullptr);
}

TEST_F(PeStringTableTest, AStringLengthPastItsBlockIsAFailedLoad) {
  const std::size_t at = FindUtf16(Image_, u"Letzte");
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(at, 2u);
  std::vector<uint8_t> bad = Image_;
  ASSERT_EQ(bad[at - 2], 6);  // the length word in front of the text
  bad[at - 2] = 0xFF;
  bad[at - 1] = 0xFF;
  EXPECT_EQ(Platform::TPeStringTable::Parse(bad), nullptr);
}

// Repeated directory entries cost nothing more than their own reading: only the first
// string-type entry and the first language of each block are read, the only ones the lookups
// use. Read entry by entry, a crafted file of some 24 kB took a thousand million entry reads.
TEST(PeStringTableRepeats, OnlyTheFirstStringTypeAndEachBlocksFirstLanguageAreRead) {
  const auto Table = Platform::TPeStringTable::Parse(RepeatedEntryLibrary(3, 3, 3));
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Table->Find(15070), std::u16string(FirstLanguageText));
  EXPECT_EQ(Table->Find(15056), u"");
  // The string-type entry after the first names a block of its own, which is never read.
  EXPECT_EQ(Table->Find(0), std::nullopt);
  EXPECT_EQ(Table->Count(), 16u);
}

// The fuzz stage starts from such a file, so a reader that reads every entry again runs past
// libFuzzer's time for one input. When the two differ, the crafted file is written to the test's
// working folder, to be copied over the seed.
TEST(PeStringTableRepeats, TheFuzzSeedIsTheCraftedLibrary) {
  const std::vector<uint8_t> Crafted = RepeatedEntryLibrary(SeedEntries, SeedEntries, SeedEntries);
  const std::string Seed = std::string(QUORVEL_FUZZ_SEEDS) + "/platform_PeStringTable/repeated-entries.dll";
  if (ReadAll(Seed) != Crafted) {
    WriteAll("repeated-entries.dll", Crafted);
    FAIL() << Seed << " is not the crafted library; copy repeated-entries.dll from the working folder there";
  }
  const auto Table = Platform::TPeStringTable::Parse(Crafted);
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Table->Find(15070), std::u16string(FirstLanguageText));
}
