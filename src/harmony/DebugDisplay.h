#pragma once
// The text of the developer's chord-analysis dump: the bar chord recognition run once more for
// one bar, and its intermediate values listed line by line (bass notes, the voted roots, the
// five candidate chords, the one-or-two decision, the first-half override and every comping
// total). It writes nothing into the bar. The window that shows it is harmony/ui/DebugDisplayUnit.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each MIDI note's name with flats and its octave (note div 12): "C 0", "Db0" .. "G 10".
extern const std::array<std::string, 128> MidiNoteNameFlats;
// What the bass-note line shows for an eighth without a bass note.
inline constexpr std::string_view NoBassNoteText = "--";

// The first index 0..2000 of BarInfoAry whose BarNum is ABar, in use or not; -1 when none.
int32_t FindIdx(int32_t ABar);
// A whole value without decimals ("5"), any other with two ("2.50", "0.80").
std::string RealToStr(double Value);
// I in decimal, with "* " in front when I is above 100.
std::string HintToStr(int32_t I);

struct TOVData;

// The dump's lines after the bass notes: the recognition's work record as a run for one bar
// left it, from the three voted roots to each eighth's comping values.
std::vector<std::string> RecognitionDumpLines(const TOVData& O);

// The dump for the bar number the user typed (as shown: the stored number plus 1). Holds the
// analysis lock while it reads the bar table and runs the recognition. Text that is not a whole
// decimal number, a number no bar carries and a bar not yet analysed each give one line saying so.
std::vector<std::string> BarAnalysisDump(const std::string& TypedBarNum);
