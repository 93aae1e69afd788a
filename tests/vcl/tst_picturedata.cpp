// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures as the build gives them, decoded: every format the layouts' pictures come in (an indexed BMP, a
// 24-bit one, an icon's 32-bit rendering) comes back as the same image, and data that is cut short or
// speaks of another size is no picture.
#include "picturedata.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A picture of size w x h in the format, its pixels a pattern worked out here.
QImage pattern(QImage::Format format, int w, int h)
{
    QImage image(w, h, format);
    if (format == QImage::Format_Indexed8) {
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 128), qRgb(255, 0, 0)});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, uint((x * 3 + y) % 4));
        return image;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, format == QImage::Format_ARGB32 ? (x * y) % 256 : 255));
    return image;
}

} // namespace

class tst_PictureData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSameImageBack_data();
    void theSameImageBack();
    void refusedWhenSpoiled();
};

void tst_PictureData::theSameImageBack_data()
{
    QTest::addColumn<QImage>("image");
    // Odd widths, so that lines are padded to a multiple of four bytes where the format pads them.
    QTest::newRow("indexed, 4 colours, 13 x 5") << pattern(QImage::Format_Indexed8, 13, 5);
    QTest::newRow("RGB, 7 x 3") << pattern(QImage::Format_RGB32, 7, 3);
    QTest::newRow("RGB 24-bit, 5 x 4") << pattern(QImage::Format_RGB888, 5, 4);
    QTest::newRow("ARGB, 32 x 32") << pattern(QImage::Format_ARGB32, 32, 32);
    QTest::newRow("one pixel") << pattern(QImage::Format_ARGB32, 1, 1);
}

void tst_PictureData::theSameImageBack()
{
    QFETCH(QImage, image);
    const QByteArray data = DecodedPictureData(image);
    QVERIFY(IsDecodedPicture(data));
    const QImage back = ReadPictureImage(data);
    QCOMPARE(back.format(), image.format());
    QCOMPARE(back.colorTable(), image.colorTable());
    QCOMPARE(back, image);
}

void tst_PictureData::refusedWhenSpoiled()
{
    const QByteArray good = DecodedPictureData(pattern(QImage::Format_Indexed8, 13, 5));
    for (qsizetype n = 4; n < good.size(); ++n)
        QVERIFY2(ReadPictureImage(good.left(n)).isNull(), qPrintable(u"%1 bytes of %2 read as a picture"_s.arg(n).arg(good.size())));
    QVERIFY(ReadPictureImage(good + '\0').isNull());
    // A width, a format, a line length and a colour count that do not fit the lines given (a width of 14
    // would: its lines are as long as 13's).
    for (const auto& [at, by] : {std::pair(4, 4), std::pair(12, 1), std::pair(16, 1), std::pair(20, 1)}) {
        QByteArray spoiled = good;
        spoiled[at] = char(spoiled[at] + by);
        QVERIFY2(ReadPictureImage(spoiled).isNull(), qPrintable(u"byte %1 changed"_s.arg(at)));
    }
}

QTEST_MAIN(tst_PictureData)
#include "tst_picturedata.moc"
