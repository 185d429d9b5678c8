#include "app/KeyCommands.h"

#include <algorithm>

namespace {

int32_t ClampBar(int32_t NumBars, int32_t BarIdx) { return std::clamp(BarIdx, 0, std::max(NumBars - 1, 0)); }

int32_t StartOf(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx) {
  return Bars[ClampBar(NumBars, BarIdx)].EighthNoteSamp[0];
}

int32_t MiddleOf(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx) {
  const TBarInfo& Bar = Bars[ClampBar(NumBars, BarIdx)];
  return static_cast<int32_t>(static_cast<int64_t>(Bar.EighthNoteSamp[0]) + Bar.BarDurSamps / 2);
}

}  // namespace

TKeyCommand KeyCommandOf(int32_t Key, bool NoModifierButShift) {
  if (Key >= VK::KeyA && Key <= VK::KeyG) return NoModifierButShift ? TKeyCommand::OpenChordEditor : TKeyCommand::None;
  switch (Key) {
    case VK::F8:
    case VK::Add:
    case VK::Tab: return TKeyCommand::TapBarline;
    case VK::F6: return TKeyCommand::SetBar1;
    case VK::KeyP: return TKeyCommand::StepPartMarker;
    case VK::Space:
    case VK::MediaPlayPause:
    case VK::Play: return TKeyCommand::PlayPause;
    case VK::Escape:
    case VK::MediaStop:
    case VK::Pause: return TKeyCommand::Stop;
    case VK::KeyW:
    case VK::Home: return TKeyCommand::Rewind;
    case VK::End: return TKeyCommand::ToEnd;
    case VK::Left: return TKeyCommand::PrevHalfBar;
    case VK::Right: return TKeyCommand::NextHalfBar;
    case VK::Prior:
    case VK::Up:
    case VK::MediaPrevTrack: return TKeyCommand::RowUp;
    case VK::Next:
    case VK::Down:
    case VK::MediaNextTrack: return TKeyCommand::RowDown;
    default: return TKeyCommand::None;
  }
}

bool KeyCommandConsumesKey(TKeyCommand Command) {
  return Command != TKeyCommand::None && Command != TKeyCommand::StepPartMarker;
}

TEditorKey EditorKeyOf(int32_t Key) {
  switch (Key) {
    case VK::Return: return TEditorKey::Commit;
    case VK::Left: return TEditorKey::Left;
    case VK::Right: return TEditorKey::Right;
    case VK::Up: return TEditorKey::Up;
    case VK::Down: return TEditorKey::Down;
    default: return TEditorKey::None;
  }
}

void EditorArrowCell(TEditorKey Key, int32_t NumCols, int32_t& BarIdx, int32_t& HalfBarIdx) {
  switch (Key) {
    case TEditorKey::Left: --HalfBarIdx; break;
    case TEditorKey::Right: ++HalfBarIdx; break;
    case TEditorKey::Up: BarIdx -= NumCols; break;
    case TEditorKey::Down: BarIdx += NumCols; break;
    default: break;
  }
}

int32_t PrevHalfBarSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Pos) {
  if (Pos >= MiddleOf(Bars, NumBars, BarIdx)) return StartOf(Bars, NumBars, BarIdx);
  // There is no bar before the first: its start is the nearest half-bar boundary behind.
  if (ClampBar(NumBars, BarIdx) == 0) return StartOf(Bars, NumBars, 0);
  return MiddleOf(Bars, NumBars, BarIdx - 1);
}

int32_t NextHalfBarSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Pos) {
  if (Pos < MiddleOf(Bars, NumBars, BarIdx)) return MiddleOf(Bars, NumBars, BarIdx);
  return StartOf(Bars, NumBars, BarIdx + 1);
}

int32_t RowStepSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t NumCols, int32_t Rows) {
  const int64_t Target = static_cast<int64_t>(BarIdx) + static_cast<int64_t>(Rows) * NumCols;
  return StartOf(Bars, NumBars, static_cast<int32_t>(std::clamp<int64_t>(Target, 0, MaxBarIdx)));
}

int32_t PartMarkerKeyBar(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Pos, bool Playing) {
  if (!Playing || BarIdx < 0 || BarIdx >= NumBars - 1) return BarIdx;
  const TBarInfo& Bar = Bars[BarIdx];
  const int32_t Eighth = std::clamp(Bar.NumEighths - 2, 0, MaxEighthsPerBar - 1);
  return Pos >= Bar.EighthNoteSamp[Eighth] ? BarIdx + 1 : BarIdx;
}
