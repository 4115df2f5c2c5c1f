#pragma once
#include "forms/Layout.h"

// Made by tools/make-artwork.py, which draws the word mark; edit that, not this.

// The word mark as pen strokes, in eighths of a pixel at 96 pixels per inch; {-1, -1} begins
// the next stroke. The program draws them at the window's scale, crisp at every one.
// clang-format off
inline constexpr platform::StrokePoint kWordMarkPoints[] = {
    {232, 80}, {200, 56}, {152, 48}, {112, 64}, {96, 96}, {112, 128}, {152, 152}, {200, 176},
    {224, 208}, {216, 248}, {176, 272}, {128, 272}, {88, 240}, {-1, -1}, {288, 48}, {292, 160},
    {288, 272}, {-1, -1}, {376, 136}, {328, 176}, {296, 200}, {336, 232}, {384, 272}, {-1, -1},
    {466, 149}, {455, 152}, {445, 158}, {437, 165}, {429, 175}, {424, 185}, {421, 197}, {420, 209},
    {421, 221}, {425, 232}, {430, 243}, {438, 252}, {447, 259}, {457, 264}, {468, 267}, {479, 268},
    {490, 266}, {501, 262}, {511, 255}, {519, 247}, {525, 237}, {529, 226}, {532, 214}, {532, 202},
    {529, 190}, {525, 179}, {519, 169}, {510, 161}, {501, 154}, {490, 150}, {479, 148}, {468, 149},
    {457, 152}, {-1, -1}, {584, 144}, {588, 208}, {584, 272}, {-1, -1}, {588, 184}, {608, 152},
    {640, 136}, {672, 144}, {-1, -1}, {712, 208}, {768, 204}, {824, 200}, {824, 203}, {822, 192},
    {818, 182}, {813, 172}, {806, 164}, {798, 157}, {789, 152}, {779, 149}, {769, 148}, {758, 149},
    {749, 152}, {739, 157}, {731, 163}, {724, 171}, {718, 180}, {714, 190}, {712, 201}, {712, 212},
    {714, 223}, {717, 234}, {723, 243}, {729, 251}, {737, 258}, {746, 263}, {756, 267}, {766, 268},
    {777, 267}, {787, 265}, {796, 260}, {-1, -1}, {880, 40}, {876, 144}, {880, 232}, {904, 264},
    {952, 272}, {1016, 256}, {1072, 224},
};
// clang-format on
inline constexpr platform::PenStrokes kWordMark = {
    kWordMarkPoints, sizeof kWordMarkPoints / sizeof *kWordMarkPoints, 1.45};

// The two copies of the word mark: the white lettering lies above its black shadow. In high
// contrast the lettering takes the button text's colour, on the button face, and the shadow
// that outlines it the highlight's.
inline constexpr platform::Picture kLogoBlackLettering = {&kWordMark, platform::kBlack,
                                                          platform::kHighlightColor};
inline constexpr platform::Picture kLogoWhiteLettering = {&kWordMark, platform::kWhite,
                                                          platform::kButtonTextColor};
