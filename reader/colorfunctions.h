// SPDX-License-Identifier: GPL-3.0-or-later
// The colour functions of CSS Color 5 and arithmetic inside colours, worked out from CSS tokens: color-mix() in
// every interpolation space, relative colours (rgb(from teal r g calc(b / 2))), calc() and the math functions
// (min(), max(), clamp(), round(), ...) in any component, and currentcolor inside them. Not for use outside
// reader/.
#pragma once

#include "csssyntax.h"
#include "tcolor.h"
#include "workbudget.h"

#include <optional>
#include <string>

struct TColorFunctionResult {
    enum class TKind : std::uint8_t {
        Color,             // Color, opaque
        Clear,             // an alpha of 0: nothing drawn
        SeeThrough,        // an alpha between 0 and 1
        Invalid,           // no colour: a browser drops the declaration
        NeedsCurrentColor, // it holds currentcolor or light-dark() and what they stand for was not given: to be
                           // worked out where it is used
    };
    TKind Kind = TKind::Invalid;
    TColor Color = 0;
};

// Whether a value is one that EvaluateColorFunction works out, rather than the colour parser alone: a
// color-mix(), or a colour function with "from" or with a function inside.
bool IsComputedColorFunction(TCssRange value);

// The colour a value of one colour function stands for, drawn in sRGB with the components clipped to its
// gamut as the browser draws them. currentColor is the colour currentcolor stands for, and dark whether the
// element's colour scheme is dark (for light-dark()), where they are known.
TColorFunctionResult EvaluateColorFunction(TCssRange value, const std::optional<TColor>& currentColor, std::optional<bool> dark,
                                           TWorkBudget& budget);
