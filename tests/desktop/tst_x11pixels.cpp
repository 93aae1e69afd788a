// SPDX-License-Identifier: GPL-3.0-or-later
// How the screen pick reads an X server's pixels and writes its magnifier's: the layouts of true-colour
// screens, 16, 24 and 32 bits a pixel, in both byte orders, with 5, 6, 8 and 10 bits a component.
#include "x11pixels.h"

#include <QTest>

#include <cstring>

namespace {

// Masks go in the order red, green, blue. ScanlinePad is not set here and keeps the default of
// TPixelFormat, on which the strides in rowsArePadded() depend.
TPixelFormat format(int bits, bool msbFirst, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    TPixelFormat f;
    f.BitsPerPixel = bits;
    f.MostSignificantFirst = msbFirst;
    f.Masks[0] = red;
    f.Masks[1] = green;
    f.Masks[2] = blue;
    return f;
}

const TPixelFormat Rgb888 = format(32, false, 0xFF0000, 0xFF00, 0xFF);

} // namespace

// Lets QTest::addColumn and QFETCH carry the format as a table value.
Q_DECLARE_METATYPE(TPixelFormat)

class tst_X11Pixels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void encodeIsDecodesInverse_data();
    void encodeIsDecodesInverse();
    void theCommonLayoutIsQImages();
    void rowsArePadded();
};

// Byte strings are given with their lengths because several contain zero bytes, at which a plain
// literal would be cut short.
void tst_X11Pixels::decode_data()
{
    QTest::addColumn<TPixelFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<uint>("rgb");
    // Read from the least significant end, the bytes 34 12 AB 00 make the word 0x00AB1234, so red
    // is AB, green 12 and blue 34.
    QTest::newRow("32 bits, least significant byte first") << Rgb888 << QByteArray("\x34\x12\xAB\x00", 4) << 0xAB1234u;
    QTest::newRow("32 bits, most significant byte first")
        << format(32, true, 0xFF0000, 0xFF00, 0xFF) << QByteArray("\x00\xAB\x12\x34", 4) << 0xAB1234u;
    // The same bytes as in the first row with the red and blue masks exchanged: the word is still
    // 0x00AB1234, but red is now its lowest byte, 34.
    QTest::newRow("32 bits, blue high") << format(32, false, 0xFF, 0xFF00, 0xFF0000) << QByteArray("\x34\x12\xAB\x00", 4) << 0x3412ABu;
    QTest::newRow("24 bits") << format(24, false, 0xFF0000, 0xFF00, 0xFF) << QByteArray("\x34\x12\xAB", 3) << 0xAB1234u;
    // The word is 0xF800, red 31 of 31, which has to be stretched to 255; a mere shift to the left
    // would give 248.
    QTest::newRow("16 bits, full red") << format(16, false, 0xF800, 0x07E0, 0x1F) << QByteArray("\x00\xF8", 2) << 0xFF0000u;
    QTest::newRow("16 bits, full green") << format(16, false, 0xF800, 0x07E0, 0x1F) << QByteArray("\xE0\x07", 2) << 0x00FF00u;
    QTest::newRow("16 bits, full blue, most significant first")
        << format(16, true, 0xF800, 0x07E0, 0x1F) << QByteArray("\x00\x1F", 2) << 0x0000FFu;
    // 16 of 31, 32 of 63, 16 of 31: 131, 129, 131 of 255.
    QTest::newRow("16 bits, halfway") << format(16, false, 0xF800, 0x07E0, 0x1F) << QByteArray("\x10\x84", 2) << 0x838183u;
    // 1023, 512 and 0 of 1023.
    QTest::newRow("30 bits in 32") << format(32, false, 0x3FF00000, 0xFFC00, 0x3FF) << QByteArray("\x00\x00\xF8\x3F", 4) << 0xFF8000u;
}

void tst_X11Pixels::decode()
{
    QFETCH(TPixelFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(uint, rgb);
    // qRgb sets alpha to 255, so Decode has to return an opaque colour for each layout.
    QCOMPARE(format.Decode(reinterpret_cast<const std::uint8_t*>(bytes.constData())), qRgb(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF));
}

void tst_X11Pixels::encodeIsDecodesInverse_data()
{
    QTest::addColumn<TPixelFormat>("format");
    QTest::addColumn<int>("step"); // how far apart the component values a format keeps lie, at most
    QTest::newRow("32 bits") << Rgb888 << 0;
    QTest::newRow("32 bits, most significant first") << format(32, true, 0xFF0000, 0xFF00, 0xFF) << 0;
    QTest::newRow("24 bits") << format(24, false, 0xFF0000, 0xFF00, 0xFF) << 0;
    QTest::newRow("30 bits") << format(32, false, 0x3FF00000, 0xFFC00, 0x3FF) << 0;
    // Five bits give levels about 8 apart, so rounding to the nearest is off by 4 or so. Dropping
    // the low bits would fail: 7 would become 0, which is 7 off.
    QTest::newRow("16 bits") << format(16, false, 0xF800, 0x07E0, 0x1F) << 5;
}

void tst_X11Pixels::encodeIsDecodesInverse()
{
    QFETCH(TPixelFormat, format);
    QFETCH(int, step);
    std::uint8_t pixel[4] = {};
    for (int v = 0; v < 256; ++v) {
        // Over the loop each component takes every value from 0 to 255, rising in one colour and
        // falling in another, and is 0 in the third.
        for (const QRgb color : {qRgb(v, 0, 255 - v), qRgb(255 - v, v, 0), qRgb(0, 255 - v, v)}) {
            format.Encode(color, pixel);
            const QRgb back = format.Decode(pixel);
            const int off = std::max(
                {std::abs(qRed(back) - qRed(color)), std::abs(qGreen(back) - qGreen(color)), std::abs(qBlue(back) - qBlue(color))});
            if (off > step)
                QFAIL(qPrintable(QStringLiteral("%1 came back as %2").arg(color & 0xFFFFFF, 6, 16).arg(back & 0xFFFFFF, 6, 16)));
        }
    }
    // The ends of every component are kept.
    for (const QRgb color : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        // Exact for 16 bits as well, where the loop above allows a difference: black must stay 0
        // and full must stay 255.
        format.Encode(color, pixel);
        QCOMPARE(format.Decode(pixel), color);
    }
}

void tst_X11Pixels::theCommonLayoutIsQImages()
{
    QVERIFY(Rgb888.AsQImage());
    // Each refused format departs from Rgb888 in one respect: the byte order, the places of red
    // and blue, or the width of the components.
    QVERIFY(!format(32, true, 0xFF0000, 0xFF00, 0xFF).AsQImage());
    QVERIFY(!format(32, false, 0xFF, 0xFF00, 0xFF0000).AsQImage());
    QVERIFY(!format(32, false, 0x3FF00000, 0xFFC00, 0x3FF).AsQImage());
    const std::uint8_t bytes[4] = {0x34, 0x12, 0xAB, 0x00};
    QRgb word;
    std::memcpy(&word, bytes, 4);
    // The fourth byte is 0 while Decode returns alpha 255, so alpha is filled in before comparing.
    QCOMPARE(word | 0xFF000000u, Rgb888.Decode(bytes));
}

void tst_X11Pixels::rowsArePadded()
{
    // Three pixels of 24 bits are 72 bits, padded to 96, or 12 bytes. In the next check 48 bits
    // are padded to 64, or 8 bytes.
    QCOMPARE(format(24, false, 0xFF0000, 0xFF00, 0xFF).Stride(3), 12);
    QCOMPARE(format(16, false, 0xF800, 0x07E0, 0x1F).Stride(3), 8);
    QCOMPARE(Rgb888.Stride(5), 20);
    TPixelFormat eight = Rgb888;
    eight.ScanlinePad = 8;
    eight.BitsPerPixel = 24;
    // With a pad of 8 bits the 72 bits already end on a boundary, so the row stays at 9 bytes
    // instead of 12.
    QCOMPARE(eight.Stride(3), 9);
}

QTEST_APPLESS_MAIN(tst_X11Pixels)
#include "tst_x11pixels.moc"
