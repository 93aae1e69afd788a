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
// encoded back; achromatopsia as the grey whose linear value is the colour's relative luminance, so that
// the contrast a reader without colour vision meets is the contrast the page reports.
TColor SimulateVision(TVision vision, TColor color);

// The five colours of a page under vision.
std::array<TColor, BodyRoleCount> SimulateVision(TVision vision, const std::array<TColor, BodyRoleCount>& colors);

// Linear light, clipped to 0..1, encoded by the sRGB curve and rounded to a byte.
int LinearToSrgbByte(double linear);
