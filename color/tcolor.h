// SPDX-License-Identifier: GPL-3.0-or-later
// Colour values as the class library stores them: 0x00BBGGRR for fixed colours,
// negative values for the system colours that follow the user's colour scheme.
#pragma once

#include <cstdint>

using TColor = std::int32_t;

// Fixed colours, by the class library's names.
inline constexpr TColor clBlack = 0x000000;
// Blue is the high byte, so these read backwards from #RRGGBB: 0x000080 is red 128, written
// #800000.
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// System colours: the high bit set, the system's colour index in the low byte.
inline constexpr TColor SystemColor(int index)
{
    // Built unsigned, because 0x80000000 does not fit a signed 32-bit int; the cast then makes it
    // negative. SystemColor(5) is 0x80000005, or -2147483643 as a TColor. An index above 255 would
    // not come back whole from SystemColorIndex.
    return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index));
}
inline constexpr bool IsSystemColor(TColor c)
{
    // The sign bit is the one SystemColor sets; fixed colours end at 0xFFFFFF, so none is
    // negative.
    return c < 0;
}
inline constexpr int SystemColorIndex(TColor c)
{
    // Means something only where IsSystemColor holds: of a fixed colour this is the red byte, 255
    // for clWhite.
    return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFu);
}

// The indexes are the ones Windows' GetSysColor takes, so they can't be renumbered.
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);

inline constexpr int RedOf(TColor c)
{
    // RedOf, GreenOf and BlueOf expect a fixed colour. A system colour passes unnoticed with its
    // index as red: clWindow gives 5, 0, 0, nearly black.
    return c & 0xFF;
}
inline constexpr int GreenOf(TColor c)
{
    return (c >> 8) & 0xFF;
}
inline constexpr int BlueOf(TColor c)
{
    // The mask also drops the top byte and any sign bits the shift brings down.
    return (c >> 16) & 0xFF;
}
