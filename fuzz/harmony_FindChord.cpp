// Typed chord text, any bytes, in every song key: the parser must not crash or read past the
// text, and every chord it accepts must render to a text that reads back as the same chord.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"

namespace {

void Require(bool Ok) {
  if (!Ok) __builtin_trap();
}

void CheckInKey(uint8_t Key, std::string_view Text) {
  SongKeyNum = Key;
  TChord C{};
  if (!FindChord(Text, C)) return;
  Require(C.NoteNum < NoteNameCount && C.SlashNum < NoteNameCount && C.PushNum <= 2);
  // A leading blank is accepted as no chord, which renders as nothing.
  if (C.NoteNum == 0) return;

  const std::string Shown = ChordStringOfTChord(C);
  TChord Back{};
  Require(FindChord(Shown, Back));
  // The text keeps the root, the type and the pitch of the bass (spelled in the root's major
  // key); push and rest marks are not part of it.
  Require(Back.NoteNum == C.NoteNum);
  Require(Back.ChordNum == C.ChordNum);
  Require((Back.SlashNum == 0) == (C.SlashNum == 0));
  if (C.SlashNum != 0) Require(ModNoteOfKeyNum[Back.SlashNum] == ModNoteOfKeyNum[C.SlashNum]);
  Require(Back.PushNum == 0 && Back.RestNum == 0);
  Require(ChordStringOfTChord(Back) == Shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Ready = (InitNoteNumOf(), true);
  (void)Ready;

  // An exactly sized copy, so that any read past the text is caught.
  std::unique_ptr<char[]> Buf(new char[Size]);
  if (Size) std::memcpy(Buf.get(), Data, Size);
  const std::string_view Text(Buf.get(), Size);

  // The same bytes as a chord record from the host's exchange file.
  if (Size >= sizeof(TChord)) {
    TChord Raw;
    std::memcpy(&Raw, Data, sizeof Raw);
    const std::string Shown = ChordStringOfTChord(Raw);
    Require(Shown.size() <= 2 + 16 + 3);
  }

  for (int Key = FirstMajorKeyNum; Key <= LastKeyNum; ++Key)
    CheckInKey(static_cast<uint8_t>(Key), Text);
  // Any stored key byte, also one past the table.
  if (Size) CheckInKey(Data[0], Text);
  return 0;
}
