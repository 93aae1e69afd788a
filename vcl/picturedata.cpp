// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturedata.h"

#include "iconfile.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <optional>

namespace {

// Reads a picture by the way its bytes begin, and writes an image out as raw pixels behind the
// "TPIX" mark. ReadPictureImage sends marked data to readDecoded, which copies the lines, and
// other data to the icon reader or to QImageReader. DecodedPictureData writes numbers, colour
// table and lines in the order readDecoded takes them, so the two must change together.
constexpr QByteArrayView decodedMagic("TPIX", 4);

// The picture's format, told by its first bytes; empty for one Qt has to find out itself.
QByteArray pictureFormat(const QByteArray& data)
{
    if (data.startsWith("BM"))
        return "bmp";
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    return {};
}

QImage readDecoded(const QByteArray& data)
{
    qsizetype at = decodedMagic.size();
    const auto number = [&]() -> std::optional<quint32> {
        if (data.size() - at < 4)
            return std::nullopt;
        const quint32 v = qFromLittleEndian<quint32>(data.constData() + at);
        at += 4;
        return v;
    };
    const auto width = number(), height = number(), format = number(), bytesPerLine = number(), colours = number();
    // A number() that fails leaves at unmoved, so later ones fail too: if colours is there, the
    // four before it are as well and can be dereferenced.
    if (!colours || *width == 0 || *height == 0 || *width > 1 << 14 || *height > 1 << 14 || *format == QImage::Format_Invalid ||
        *format >= QImage::NImageFormats || *colours > 256)
        return {};
    QImage image{int(*width), int(*height), QImage::Format(*format)};
    // The copying below relies on this exact match. Four 32-bit pixels a line, two lines and no
    // colours need 16 bytes a line and 32 bytes left.
    if (image.isNull() || image.bytesPerLine() != qsizetype(*bytesPerLine) ||
        data.size() - at != qsizetype(*colours) * 4 + qsizetype(*height) * *bytesPerLine)
        return {};
    QList<QRgb> table;
    for (quint32 i = 0; i < *colours; ++i)
        table << *number();
    if (!table.isEmpty())
        image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), data.constData() + at + qsizetype(y) * *bytesPerLine, *bytesPerLine);
    return image;
}

} // namespace

bool IsDecodedPicture(const QByteArray& data)
{
    return data.startsWith(decodedMagic);
}

QImage ReadPictureImage(const QByteArray& data)
{
    if (IsDecodedPicture(data))
        return readDecoded(data);
    // An icon shows its first rendering, read here without Qt's ICO plugin, which costs more to load.
    if (data.startsWith(QByteArrayView("\0\0\1\0", 4))) {
        const QList<QImage> icon = ReadIconFile(data, INT_MAX, 1);
        return icon.isEmpty() ? QImage() : icon.front();
    }
    QBuffer buffer;
    buffer.setData(data);
    const QByteArray format = pictureFormat(data);
    QImageReader reader(&buffer, format);
    // With a known format, detection is off and the reader tries that one alone.
    reader.setAutoDetectImageFormat(format.isEmpty());
    return reader.read();
}

QByteArray DecodedPictureData(const QImage& image)
{
    QByteArray out = decodedMagic.toByteArray();
    const auto number = [&](quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        out.append(bytes, 4);
    };
    // Empty for an image without indexed colours, which then stores a count of 0.
    const QList<QRgb> table = image.colorTable();
    number(quint32(image.width()));
    number(quint32(image.height()));
    number(quint32(image.format()));
    number(quint32(image.bytesPerLine()));
    number(quint32(table.size()));
    for (QRgb c : table)
        number(c);
    // Lines go out whole, padding included, since readDecoded steps by bytesPerLine.
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
    return out;
}
