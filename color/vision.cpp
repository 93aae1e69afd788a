// SPDX-License-Identifier: GPL-3.0-or-later
#include "vision.h"

#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace {

// G. M. Machado, M. M. Oliveira and L. A. F. Fernandes, "A Physiologically-based Model for Simulation of
// Color Vision Deficiency", IEEE Transactions on Visualization and Computer Graphics 15(6), 2009,
// pp. 1291-1298: the matrices for severity 1.0 of the authors' supplementary material, rows red, green and
// blue of the result from linear red, green and blue.
using TMatrix = double[3][3];
constexpr TMatrix Protanopia = {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
constexpr TMatrix Deuteranopia = {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
constexpr TMatrix Tritanopia = {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};

TColor rgb(int red, int green, int blue)
{
    return red | green << 8 | blue << 16;
}

} // namespace

int LinearToSrgbByte(double linear)
{
    const double c = std::clamp(linear, 0.0, 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255));
}

TColor SimulateVision(TVision vision, TColor color)
{
    if (vision == TVision::Achromatopsia) {
        // Rounding in the encoded scale can land a step off the grey nearest in light.
        const double y = RelativeLuminance(color);
        const int rounded = LinearToSrgbByte(y);
        int grey = rounded;
        for (const int step : {rounded - 1, rounded + 1})
            if (step >= 0 && step <= 255 && std::abs(SrgbToLinear(step) - y) < std::abs(SrgbToLinear(grey) - y))
                grey = step;
        return rgb(grey, grey, grey);
    }
    const TMatrix& m = vision == TVision::Protanopia ? Protanopia : vision == TVision::Deuteranopia ? Deuteranopia : Tritanopia;
    const double in[3] = {SrgbToLinear(RedOf(color)), SrgbToLinear(GreenOf(color)), SrgbToLinear(BlueOf(color))};
    int out[3];
    for (std::size_t row = 0; row < 3; ++row)
        out[row] = LinearToSrgbByte(m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2]);
    return rgb(out[0], out[1], out[2]);
}

std::array<TColor, BodyRoleCount> SimulateVision(TVision vision, const std::array<TColor, BodyRoleCount>& colors)
{
    std::array<TColor, BodyRoleCount> seen{};
    std::transform(colors.begin(), colors.end(), seen.begin(), [vision](TColor c) { return SimulateVision(vision, c); });
    return seen;
}

std::array<TColor, BodyRoleCount> ContrastColors(TVision vision, const std::array<TColor, BodyRoleCount>& colors)
{
    return vision == TVision::Achromatopsia ? colors : SimulateVision(vision, colors);
}
