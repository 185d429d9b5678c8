#include "common/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct TOwnString {
  uint16_t ID;
  const char* Text;
};

// Sorted by id for the binary search. Line breaks inside a text are CR LF.
constexpr TOwnString OwnStrings[] = {
    {28, "Error"},
    {30, "Data Entry Error"},
    {31, "An invalid character was typed."},
    {32, "Number is out of range."},
    {33, "The number should be between"},
    {34, "and"},
    {4025, "OK"},
    {4026, "Cancel"},
    {4027, "Display:"},
    {4119, "Cents"},
    {4432, "Pause"},
    {4505, "Help"},
    {15057, "Cancel"},
    {15070, "Progress"},
    {15317, "Quorvel"},
    {15318, "Horizontal Zoom Out"},
    {15319, "Horizontal Zoom In"},
    {15320, "Playback Position Marker"},
    {15321, "Time Sig"},
    {15322, "FineTune"},
    {15323, "Avg Tempo"},
    {15324, "Key Sig"},
    {15325, "Play"},
    {15326, "Stop"},
    {15327, "DebugDisplay"},
    {15329, "Cancel"},
    {15330, "Set Bar One (F6)"},
    {15331, "Jump To"},
    {15332, "Bar 1"},
    {15333, "Wave File Start"},
    {15334, "Wave File End"},
    {15335, "&File"},
    {15336, "&Open WAV..."},
    {15337, "&Exit"},
    {15338, "&Analysis"},
    {15339, "&Show Chords"},
    {15340, "One Chord Per Bar"},
    {15341, "Up To Two Chords Per Bar"},
    {15342, "Bass Note at Each Eighth"},
    {15343, "Show Audio Beat Lines"},
    {15344, "Num &ChordNotes Displayed"},
    {15345, "&Note Text"},
    {15346, "Show Note Name"},
    {15347, "Show MIDI Note Number"},
    {15348, "Show Velocity"},
    {15349, "&Audio Beat Detection Sensitivity"},
    {15350, "3 dB (More Sensitive)"},
    {15351, "6 dB (Less Sensitive)"},
    {15352, "&Tempo/Barline Quantize Tolerance"},
    {15353, "EighthNote"},
    {15354, "EighthNote Triplet"},
    {15355, "SixteenthNote"},
    {15356, "SixteenthNote Triplet"},
    {15357, "ThirtySecondNote"},
    {15358, "ThirtySecondNote Triplet"},
    {15359, "OFF"},
    {15360, "&Bass Split"},
    {15361, "Harmonic Scaling"},
    {15362, "De-Clam"},
    {15363, "Attenuate Bass Harmonics"},
    {15364, "Find the Next Good Faster Tempo (Playback Lags Behind BarLines)"},
    {15365, "Find the Next Good Slower Tempo (Playback Drifts Ahead of BarLines)"},
    {15366, "Find Best Double Tempo (Quarter Notes are Displayed as Eighth Notes)"},
    {15367, "Find Best Half Tempo (Quarter Notes are Displayed as Half Notes)"},
    {15368, "Tempo Tracking Range"},
    {15370, "OK or Cancel?"},
    {15371, "Bar 1 has not yet been set."},
    {15372, "Chord recognition is most accurate if you give Quorvel at least"},
    {15373, "one good bar location, which is an easy task."},
    {15374, "First, play the song, watching the Playback Position cursor."},
    {15375, "When you find the place in the Wave display where Bar One should be,"},
    {15376, "you can right-click on that location and select the popup menu item: [Set Bar One]"},
    {15378, "Bar 1 Not Yet Set"},
    {15379, "You have edited "},
    {15380, " barlines in this song."},
    {15381, "The function: ["},
    {15382, "] will recalculate the entire song,"},
    {15383, "removing your barline edits except the Bar One location. "},
    {15384, "Do you want to continue?"},
    {15385, "Warning"},
    {15386, "Change Beat Detection Sensitivity"},
    {15387, "Change Tempo/Barline Quantize Tolerance"},
    {15388, "Analyzing Chords for the Entire Song..."},
    {15390, "Find Best Double Tempo"},
    {15391, "Find the Next Good Faster Tempo"},
    {15392, "Find Best Half Tempo"},
    {15393, "Find the Next Good Slower Tempo"},
    {15394, "Change Tempo Tracking Range"},
    {15395, "Change TimeSig"},
    {15396, "If you wish to set the TimeSig Denominator to 4, then the TimeSig Numerator must first be set smaller than 7."},
    {15398, "Are You Sure?"},
    {15399, "Error reading Input WAVE file. Cannot open this file."},
    {15403, "Calculating Tempo Map"},
    {15404, "Quantizing Tempo Map"},
    {15407, "Finding Median Tempo"},
    {15408, "Loading Audio File..."},
    {15409, "Finding Low-Frequency Audio Beats"},
    {15410, "Finding Mid-Frequency Audio Beats"},
    {15411, "Finding High-Frequency Audio Beats"},
    {15412, "Finding Broadband Audio Beats"},
    {15413, "Calculating Peak Envelopes"},
    {15414, "Finding Audio Beats"},
    {15415, "Pruning Audio Beats"},
    {15416, "Finalizing BeatMap"},
    {15417, "Quorvel_Manual.pdf"},
    {15419, "Delete Bar"},
    {15420, "Change Bar"},
    {15421, "Do you want to Reset All the Barlines?"},
    {15422, "Reset Barlines?"},
    {15423, "Estimating Tuning"},
    {15424, "Toggle Play/Pause (Space Key or MultiMedia Play/Pause Key)"},
    {15425, "Stop Playback and Return to Wave Beginning (Esc Key or MultiMedia Stop Key). "},
    {15426, "Rewind without stopping: 'W' key."},
    {15427, "Set Nearest Bar to Current Time (F8 or NumPad '+' key)"},
    {15428, "Tap Barline (F8)"},
    {15429, "Video Help"},
    {15430, "Insert Barline"},
    {15431, "Change Bar Time Sig..."},
    {15432, "Estimate Tuning..."},
    {15433, "Show Bar Tempo"},
    {15434, "Num BassNotes &Displayed"},
    {15435, "Show Note Octave"},
    {15436, "Help..."},
    {15437, "Video Tutorial..."},
    {15438, "About Quorvel..."},
    {15439, "Bar"},
    {15440, "is estimated to be an average of"},
    {15441, "Sharp."},
    {15442, "Flat."},
    {15443, "Best results are achieved by testing a bar which does not have vocals, guitar/horn bends/scoops, or "
            "excessive drum fills."},
    {15444, "Vocals or horns can be significantly off-center and still sound fine, but this can confuse the tuning "
            "estimation."},
    {15445, "If you received a poor confidence rating, you can spot-check other likely bars to see if you get a better "
            "estimation."},
    {15446, "The tuning estimation will also be better if you have already set a good Bar One position."},
    {15447, "If you measure a solo instrument track rather than an entire music mix, the measurement might be entirely "
            "acceptable but still return a deceptively low confidence score."},
    {15448, "Estimated Tuning"},
    {15449, "OK, Accept Tuning Estimate"},
    {15450, "Confidence"},
    {15451, "Very Poor"},
    {15452, "Poor"},
    {15453, "Good"},
    {15454, "Very Good"},
    {15455, "Excellent"},
    {15456, "About Quorvel"},
    {15457, "Version"},
    {15459, "Written by the Quorvel team at Norvane."},
    {15460, "Copyright (C) Norvane. All rights reserved."},
    {15461, "Set Time Signature"},
    {15462, "Set Bars:"},
    {15463, "Thru"},
    {15464, "To a TimeSig of:"},
    {15465, "Reset Barlines (remove user-edited bar locations)"},
    {15466, "Opening Audio File:"},
    {15467, "File Open of"},
    {15468, "failed with error:"},
    {15469, "Chord Sheet"},
    {15470, "Note Bars"},
    {15471, "Vertical Zoom In"},
    {15472, "Vertical Zoom Out"},
    {15473, "Chord Sheet Bars Per Row  "},
    {15474, "Chord Sheet Row Height  "},
    {15475, "10 px"},
    {15476, "20 px"},
    {15477, "30 px"},
    {15478, "40 px"},
    {15479, "50 px"},
    {15480, "60 px"},
    {15481, "70 px"},
    {15482, "OK- Send to TK"},
    {15483, "Do you want to send the Chords back to Teskova?"},
    {15484, "Do you wish to Set Bar 1 before returning the Chords to Teskova?"},
    {15485, "Are you sure you want to exit without sending Chords back to Teskova?"},
    {15486, "Quorvel \r\n for Teskova"},
    {15492, "Set the Bar One Location (F6 key)\r\n"
            "QVL works best if you do this first, before any other actions.\r\n"
            "During playback, click this button at the bar one time.\r\n"
            "When stopped, drag the song position cursor to the Bar One and then click this button.\r\n"
            "You can also right-click on the Wave Display panel to Set Bar One."},
    {15493, "Close QVL and send the results back to the host application (ORVT or Teskova)."},
    {15494, "Close QVL without sending the results back to the host application (ORVT or Teskova)."},
    {15495, "View the QVL Video Tutorial at the Norvane Web Site."},
    {15496, "The Average Tempo of the song, as calculated by QVL.\r\n"
            "This may not be completely accurate, especially if a song does not have a steady tempo thruout.\r\n"
            "You can right-click this control to modify QVL's automatic tempo detection,\r\n"
            "but it is easier and usually more accurate to tap a few Barlines with the F8 key."},
    {15497, "Time Signature Numerator"},
    {15498, "Time Signature Denominator"},
    {15499, "Song Key Signature. A correct setting improves Chord spelling, but does not improve chord detection "
            "accuracy."},
    {15500, "The amount a song is 'out of tune' from concert pitch (A=440Hz).\r\n"
            "If you know the value, right-click this control and type the cents (hundreths of a semitone).\r\n"
            "You can also right-click a 'typical bar' and select 'Estimate Tuning'.\r\n"
            "Try to pick a bar without vocals or instrumental bends, if you have a choice.\r\n"
            "Perhaps try a few bars, because some passages or instrumentations yield better results."},
    {15501, "View either the Chord Sheet or the Note Bar display.\r\n"
            "The Note Bars are 'strong tone centers' in a bar, but are not necessarily actual music notes found in "
            "the song.\r\n"
            "However, these 'strong tone centers' can be useful hints, and are often very solid guesses at the true "
            "pitch of bass lines."},
    {15502, "Set Bar One"},
    {15503, "Edit Chord (shift-click)"},
    {15504, "Remove Chord Edit"},
    {15505, "Remove All Chord Edits"},
    {15601, "The Chords could not be written to the exchange files in Quorvel's folder (the folder may be full or "
            "write-protected).\r\n"
            "Do you want to try again? Choose Yes to keep Quorvel open, make room in the folder, then press OK or "
            "Cancel again. Choose No to exit without sending Chords back to Teskova."},
};

constexpr bool IdsAscend() {
  for (std::size_t i = 1; i < std::size(OwnStrings); ++i)
    if (OwnStrings[i - 1].ID >= OwnStrings[i].ID) return false;
  return true;
}
static_assert(IdsAscend(), "string ids must be sorted and unique");

}  // namespace

const char* OwnStringText(uint16_t ID) {
  const auto* end = std::end(OwnStrings);
  const auto* it = std::lower_bound(std::begin(OwnStrings), end, ID,
                                    [](const TOwnString& S, uint16_t Id) { return S.ID < Id; });
  return (it != end && it->ID == ID) ? it->Text : nullptr;
}
