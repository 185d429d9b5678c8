#include "common/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The ids the windows, dialogs and messages use, as the program's documentation lists them.
std::set<uint16_t> DocumentedIds() {
  const struct {
    uint16_t First, Last;
  } ranges[] = {
      {28, 28},       {30, 34},       {4025, 4027},   {4119, 4119},   {4432, 4432},   {4505, 4505},
      {15057, 15057}, {15070, 15070}, {15317, 15327}, {15329, 15368}, {15370, 15376}, {15378, 15388},
      {15390, 15396}, {15398, 15399}, {15403, 15404}, {15407, 15417}, {15419, 15457}, {15459, 15486},
      {15492, 15505},
  };
  std::set<uint16_t> ids;
  for (const auto& r : ranges)
    for (uint32_t id = r.First; id <= r.Last; ++id) ids.insert(static_cast<uint16_t>(id));
  return ids;
}

// Messages beyond the documented ones: the question when the exchange files could not be
// written, so the user chooses between trying again and leaving without sending.
const std::set<uint16_t> AddedIds{15601};

}  // namespace

TEST(StringTable, HoldsExactlyTheDocumentedIdsEachWithAText) {
  std::set<uint16_t> ids = DocumentedIds();
  ASSERT_EQ(ids.size(), 186u);
  ids.insert(AddedIds.begin(), AddedIds.end());
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    const char* text = OwnStringText(static_cast<uint16_t>(id));
    if (ids.count(static_cast<uint16_t>(id))) {
      ASSERT_NE(text, nullptr) << id;
      EXPECT_GT(std::strlen(text), 0u) << id;
      // A lookup buffer holds at most 1022 bytes of text.
      EXPECT_LE(std::strlen(text), 1022u) << id;
    } else {
      EXPECT_EQ(text, nullptr) << id;
    }
  }
}

TEST(StringTable, TextsKeepTheirExactForm) {
  const struct {
    uint16_t ID;
    const char* Text;
  } cases[] = {
      {15070, "Progress"},
      {15057, "Cancel"},
      {28, "Error"},
      {15473, "Chord Sheet Bars Per Row  "},  // the trailing blanks belong to the text
      {15474, "Chord Sheet Row Height  "},
      {15335, "&File"},
      {4505, "Help"},
      {15482, "OK- Send to TK"},
      {15486, "Quorvel \r\n for Teskova"},
      {15379, "You have edited "},
      {15380, " barlines in this song."},
      {15383, "removing your barline edits except the Bar One location. "},
      {15425, "Stop Playback and Return to Wave Beginning (Esc Key or MultiMedia Stop Key). "},
      {15478, "40 px"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(OwnStringText(c.ID), nullptr) << c.ID;
    EXPECT_STREQ(OwnStringText(c.ID), c.Text) << c.ID;
  }
  // The range message reads as one sentence when joined with blanks.
  EXPECT_EQ(std::string(OwnStringText(32)) + " " + OwnStringText(33) + " -100 " + OwnStringText(34) + " 100.",
            "Number is out of range. The number should be between -100 and 100.");
}
