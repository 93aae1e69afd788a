// SPDX-License-Identifier: GPL-3.0-or-later
#include "iconfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace {

// Decodes the renderings of an icon file from a byte buffer and gathers the smaller ones into a
// window icon. ReadIconFile checks the directory, passes over entries that are too large and hands
// each remaining block to the PNG or the bitmap reader by its first bytes. One block that cannot
// be read empties the whole result, and ReadWindowIcon then goes through the same file again with
// Qt's reader. The two helpers for little-endian numbers check no bounds, so every caller compares
// sizes before it reads.
std::uint32_t u16(const uchar* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

// Put together byte by byte, so neither the alignment of p nor the machine's byte order matters:
// 28 00 00 00 gives 40.
std::uint32_t u32(const uchar* p)
{
    return u16(p) | u16(p + 2) << 16;
}

// A rendering stored as a device-independent bitmap: its header, its palette, its colours from the
// bottom row up, then a one-bit mask in the same order (a set bit is transparent). With 32 bits a
// pixel carries its own alpha, which the mask can only clear.
std::optional<QImage> readBitmap(const uchar* p, std::size_t size)
{
    // The fields below lie within the first 40 bytes. A longer header is accepted, and its own
    // length says where the palette starts.
    if (size < 40 || u32(p) < 40 || u32(p) > size)
        return std::nullopt;
    const auto width = std::int32_t(u32(p + 4));
    // The height counts the colour rows and the mask rows together, so a 32 pixel icon says 64 and
    // an odd number cannot be right.
    const auto doubleHeight = std::int32_t(u32(p + 8));
    const std::uint32_t bits = u16(p + 14);
    const std::uint32_t compression = u32(p + 16);
    const std::uint32_t colorsUsed = u32(p + 32);
    // These limits also keep the size arithmetic below small. A negative height, which means rows
    // from the top down, is refused.
    if (width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight % 2 || doubleHeight > 512 || compression != 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;
    const int height = doubleHeight / 2;
    // Zero colours used means a full palette, 16 entries at 4 bits.
    const std::size_t colors = bits <= 8 ? (colorsUsed ? colorsUsed : 1u << bits) : 0;
    if (colors > 256)
        return std::nullopt;
    const std::size_t paletteAt = u32(p);
    const std::size_t pixelsAt = paletteAt + 4 * colors;
    // Rows are padded to whole 4-byte units: 17 pixels at 4 bits are 68 bits and take 12 bytes,
    // and their mask row takes 4.
    const std::size_t rowBytes = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::size_t maskRowBytes = (std::size_t(width) + 31) / 32 * 4;
    const std::size_t maskAt = pixelsAt + rowBytes * std::size_t(height);
    // The mask comes last, so this one test covers every palette, pixel and mask read below.
    if (maskAt + maskRowBytes * std::size_t(height) > size)
        return std::nullopt;

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        const uchar* row = p + pixelsAt + rowBytes * std::size_t(height - 1 - y);
        const uchar* mask = p + maskAt + maskRowBytes * std::size_t(height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb colour;
            if (bits == 32) {
                const uchar* c = row + 4 * x;
                // Stored as blue, green, red, alpha.
                colour = qRgba(c[2], c[1], c[0], c[3]);
            } else if (bits == 24) {
                const uchar* c = row + 3 * x;
                colour = qRgb(c[2], c[1], c[0]);
            } else {
                const std::size_t bit = std::size_t(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 1 starts at bit 4,
                // is shifted by 8 - 4 - 4 = 0 and so is the low half of byte 0.
                const std::size_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A palette may be shorter than the bit depth allows, so an index can point past
                // it.
                if (index >= colors)
                    return std::nullopt;
                const uchar* c = p + paletteAt + 4 * index;
                colour = qRgb(c[2], c[1], c[0]);
            }
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            out[x] = transparent ? 0 : colour;
        }
    }
    return image;
}

std::optional<QImage> readPng(const uchar* p, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(p), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // The format is already known from the signature, so no other image plugin is asked.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

QList<QImage> ReadIconFile(const QByteArray& data, int largestSide, int maxCount)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const auto size = std::size_t(data.size());
    // An icon file starts with 0 and then type 1; cursors have type 2.
    if (size < 6 || u16(p) != 0 || u16(p + 2) != 1)
        return {};
    const std::size_t count = u16(p + 4);
    if (count == 0 || 6 + 16 * count > size)
        return {};
    QList<QImage> images;
    // maxCount limits the renderings returned, not the entries looked at, so skipped ones do not
    // use it up.
    for (std::size_t i = 0; i < count && images.size() < maxCount; ++i) {
        const uchar* entry = p + 6 + 16 * i;
        // 0 stands for 256.
        const int width = entry[0] ? entry[0] : 256;
        const int height = entry[1] ? entry[1] : 256;
        if (std::max(width, height) > largestSide)
            continue;
        const std::size_t length = u32(entry + 8);
        const std::size_t offset = u32(entry + 12);
        // Subtracting after the first test cannot wrap, whereas offset + length could where size_t
        // has 32 bits.
        if (offset > size || length > size - offset)
            return {};
        static constexpr uchar pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        const bool png = length >= sizeof pngSignature && std::equal(pngSignature, pngSignature + sizeof pngSignature, p + offset);
        const std::optional<QImage> image = png ? readPng(p + offset, length) : readBitmap(p + offset, length);
        // Renderings already read are dropped too: an empty list tells the caller to use another
        // reader for the whole file.
        if (!image)
            return {};
        images << *image;
    }
    return images;
}

QIcon ReadWindowIcon(const QString& fileName)
{
    constexpr int largestForWindows = 64;
    QIcon icon;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return icon;
    // A file with only larger renderings also gives an empty list; Qt's reader below then skips
    // those whose size it can tell.
    const QList<QImage> images = ReadIconFile(file.readAll(), largestForWindows, INT_MAX);
    if (!images.isEmpty()) {
        for (const QImage& image : images)
            icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    }
    // A kind of icon file not read here: Qt's reader, that one alone (left to find one, Qt loads every
    // image plugin to ask each), and its format named, or QIcon would ask the MIME database.
    file.seek(0);
    QImageReader reader(&file, "ico");
    reader.setAutoDetectImageFormat(false);
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QSize size = reader.size();
        if (size.isValid() && std::max(size.width(), size.height()) > largestForWindows)
            continue;
        const QImage image = reader.read();
        // Here a rendering that fails is left out and the others are kept.
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
