// SPDX-License-Identifier: GPL-3.0-or-later
// How an X server's images hold the pixels of a true-colour screen: 16, 24 or 32 bits a pixel, in either byte
// order, each component where its mask says. The screen pick reads the screen and draws its magnifier so.
#pragma once

#include <QRgb>

#include <bit>
#include <cstdint>

struct TPixelFormat {
    int BitsPerPixel = 0;
    int ScanlinePad = 32;
    bool MostSignificantFirst = false;
    std::uint32_t Masks[3] = {}; // red, green, blue

    bool Usable() const { return (BitsPerPixel == 16 || BitsPerPixel == 24 || BitsPerPixel == 32) && Masks[0] && Masks[1] && Masks[2]; }

    // Pixels as QImage's RGB32 holds them, but for the byte Qt keeps at 0xFF: the common case, copied as it is.
    bool AsQImage() const
    {
        return BitsPerPixel == 32 && !MostSignificantFirst && Masks[0] == 0xFF0000 && Masks[1] == 0xFF00 && Masks[2] == 0xFF;
    }

    // The bytes of one row of width pixels.
    int Stride(int width) const { return (width * BitsPerPixel + ScanlinePad - 1) / ScanlinePad * ScanlinePad / 8; }

    QRgb Decode(const std::uint8_t* p) const
    {
        const int bytes = BitsPerPixel / 8;
        std::uint32_t raw = 0;
        for (int i = 0; i < bytes; ++i)
            raw |= std::uint32_t(p[MostSignificantFirst ? bytes - 1 - i : i]) << (8 * i);
        int rgb[3];
        for (int k = 0; k < 3; ++k) {
            const int bits = std::popcount(Masks[k]);
            const std::uint32_t v = (raw & Masks[k]) >> std::countr_zero(Masks[k]);
            // Wider components lose their low bits; narrower ones are stretched to 0..255.
            rgb[k] = bits >= 8 ? int(v >> (bits - 8)) : int(v * 255 / ((1u << bits) - 1));
        }
        return qRgb(rgb[0], rgb[1], rgb[2]);
    }

    void Encode(QRgb color, std::uint8_t* p) const
    {
        const int rgb[3] = {qRed(color), qGreen(color), qBlue(color)};
        std::uint32_t raw = 0;
        for (int k = 0; k < 3; ++k) {
            const int bits = std::popcount(Masks[k]);
            const std::uint32_t v =
                bits >= 8 ? std::uint32_t(rgb[k]) << (bits - 8) : (std::uint32_t(rgb[k]) * ((1u << bits) - 1) + 127) / 255;
            raw |= v << std::countr_zero(Masks[k]);
        }
        const int bytes = BitsPerPixel / 8;
        for (int i = 0; i < bytes; ++i)
            p[MostSignificantFirst ? bytes - 1 - i : i] = std::uint8_t(raw >> (8 * i));
    }
};
