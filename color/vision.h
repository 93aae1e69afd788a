// SPDX-License-Identifier: GPL-3.0-or-later
// The page's colours as readers with a colour-vision deficiency see them.
#pragma once

#include "bodyroles.h"
#include "tcolor.h"

#include <array>

enum class TVision : std::uint8_t {
    Protanopia,    // no long-wavelength (red) cones
    Deuteranopia,  // no medium-wavelength (green) cones
    Tritanopia,    // no short-wavelength (blue) cones
    Achromatopsia, // no colour at all: each colour as the grey of its luminance
};

inline constexpr int VisionCount = 4;

// The 8-bit sRGB colour that color looks like under vision. The three dichromacies by the simulation of
// Machado, Oliveira and Fernandes at severity 1.0, applied to linear sRGB and clipped to 0..1 before it is
// encoded back; achromatopsia as the 8-bit grey nearest in luminance to the colour's relative luminance.
TColor SimulateVision(TVision vision, TColor color);

// The five colours of a page under vision.
std::array<TColor, BodyRoleCount> SimulateVision(TVision vision, const std::array<TColor, BodyRoleCount>& colors);

// The colours whose contrast ratios are those a reader with vision meets: the simulated ones, but under
// achromatopsia the page's own. A reader without colour vision sees each colour's luminance itself, which
// the shown grey, one of only 256, can miss by a hair: enough to turn a 4.50:1 pass into 4.48:1.
std::array<TColor, BodyRoleCount> ContrastColors(TVision vision, const std::array<TColor, BodyRoleCount>& colors);

// Linear light, clipped to 0..1, encoded by the sRGB curve and rounded to a byte.
int LinearToSrgbByte(double linear);
