// SPDX-License-Identifier: GPL-3.0-or-later
// Icon files read by the class library: every rendering of the program's icon as Qt's own ICO
// plugin reads it, small icon files written byte by byte here, and the files it leaves to Qt.
#include "iconfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtTest>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

QByteArray programIcon()
{
    QFile f(QStringLiteral(TINTARO_RESOURCES "/mainicon.ico"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The renderings as Qt's ICO plugin reads them, in the premultiplied form a pixmap keeps.
QList<QImage> readByQt(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QList<QImage> images;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
        images << reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return images;
}

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16));
}

// An icon file of one rendering stored as a bitmap: the header, palette, pixel rows from the bottom
// up and mask rows from the bottom up, each row already padded to four bytes by the caller.
QByteArray iconFile(int width, int height, int bits, const QList<quint32>& palette, const QByteArray& rows, const QByteArray& mask,
                    quint32 compression = 0)
{
    QByteArray bitmap;
    put32(bitmap, 40);
    put32(bitmap, quint32(width));
    put32(bitmap, quint32(2 * height));
    put16(bitmap, 1);
    put16(bitmap, bits);
    put32(bitmap, compression);
    put32(bitmap, quint32(rows.size() + mask.size()));
    put32(bitmap, 0);
    put32(bitmap, 0);
    put32(bitmap, quint32(palette.size()));
    put32(bitmap, 0);
    for (quint32 bgr : palette)
        put32(bitmap, bgr);
    bitmap += rows + mask;
    QByteArray file;
    put16(file, 0);
    put16(file, 1);
    put16(file, 1);
    file.append(char(width)).append(char(height)).append(char(palette.size())).append(char(0));
    put16(file, 1);
    put16(file, bits);
    put32(file, quint32(bitmap.size()));
    put32(file, 22);
    return file + bitmap;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

class tst_IconFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programIconAsQtReadsIt();
    void largerRenderingsAreSkipped();
    void smallIconFiles_data();
    void smallIconFiles();
    void filesLeftToQt_data();
    void filesLeftToQt();
    void windowIcon();
};

void tst_IconFile::programIconAsQtReadsIt()
{
    const QByteArray data = programIcon();
    QVERIFY(!data.isEmpty());
    const QList<QImage> expected = readByQt(data);
    // 32 and 16 pixels in 16 colours, 48 and 64 with alpha, 256 as PNG.
    QCOMPARE(expected.size(), 5);
    const QList<QImage> seen = ReadIconFile(data, INT_MAX, INT_MAX);
    QCOMPARE(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen[i].size(), expected[i].size());
        QCOMPARE(seen[i].convertToFormat(QImage::Format_ARGB32_Premultiplied), expected[i]);
    }
}

void tst_IconFile::largerRenderingsAreSkipped()
{
    const QByteArray data = programIcon();
    QList<QSize> sizes;
    for (const QImage& image : ReadIconFile(data, 64, INT_MAX))
        sizes << image.size();
    QCOMPARE(sizes, (QList<QSize>{{32, 32}, {16, 16}, {48, 48}, {64, 64}}));
    const QList<QImage> first = ReadIconFile(data, INT_MAX, 1);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first.front().size(), QSize(32, 32));
}

void tst_IconFile::smallIconFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<quint32>>("pixels"); // top row first, as ARGB

    // Black and white, 8 x 2: the top row alternates, the bottom row is white with its last pixel masked.
    QTest::newRow("1 bit, palette of 2") << iconFile(8, 2, 1, {0x000000, 0xffffff}, bytes({0xff, 0, 0, 0, 0x55, 0, 0, 0}),
                                                     bytes({0x01, 0, 0, 0, 0x00, 0, 0, 0}))
                                         << QList<quint32>{0xff000000, 0xffffffff, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff,
                                                           0xff000000, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff,
                                                           0xffffffff, 0xffffffff, 0xffffffff, 0};
    // Three colours, 3 x 1, nibbles high first; the middle pixel masked.
    QTest::newRow("4 bits, palette of 3") << iconFile(3, 1, 4, {0x0000ff, 0x00ff00, 0xff0000}, bytes({0x01, 0x20, 0, 0}),
                                                      bytes({0x40, 0, 0, 0}))
                                          << QList<quint32>{0xff0000ff, 0, 0xffff0000};
    QTest::newRow("8 bits, palette of 2") << iconFile(2, 1, 8, {0x102030, 0x405060}, bytes({1, 0, 0, 0}), bytes({0, 0, 0, 0}))
                                          << QList<quint32>{0xff405060, 0xff102030};
    QTest::newRow("24 bits") << iconFile(1, 2, 24, {}, bytes({0x01, 0x02, 0x03, 0, 0x0a, 0x0b, 0x0c, 0}), bytes({0, 0, 0, 0, 0, 0, 0, 0}))
                             << QList<quint32>{0xff0c0b0a, 0xff030201};
    // Its own alpha, kept; the mask clears the second pixel whatever its alpha.
    QTest::newRow("32 bits") << iconFile(2, 1, 32, {}, bytes({0x10, 0x20, 0x30, 0x80, 0x11, 0x21, 0x31, 0xff}), bytes({0x40, 0, 0, 0}))
                             << QList<quint32>{0x80302010, 0};
}

void tst_IconFile::smallIconFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<quint32>, pixels);
    const QList<QImage> images = ReadIconFile(file, INT_MAX, INT_MAX);
    QCOMPARE(images.size(), 1);
    const QImage image = images.front().convertToFormat(QImage::Format_ARGB32);
    QList<quint32> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen << image.pixel(x, y);
    QCOMPARE(seen, pixels);
}

void tst_IconFile::filesLeftToQt_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = iconFile(2, 1, 8, {0x102030, 0x405060}, bytes({1, 0, 0, 0}), bytes({0, 0, 0, 0}));
    QVERIFY(!ReadIconFile(good, INT_MAX, INT_MAX).isEmpty());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a cursor file, type 2") << QByteArray(good).replace(2, 1, "\x02");
    QTest::newRow("cut short in the mask") << good.left(good.size() - 1);
    QTest::newRow("an offset past the end") << QByteArray(good).replace(18, 1, "\x7f");
    QTest::newRow("run-length compressed") << iconFile(2, 1, 8, {0x102030, 0x405060}, bytes({1, 0, 0, 0}), bytes({0, 0, 0, 0}), 1);
    QTest::newRow("16 bits") << iconFile(2, 1, 16, {}, bytes({0, 0, 0, 0}), bytes({0, 0, 0, 0}));
    QTest::newRow("a colour beyond the palette") << iconFile(2, 1, 8, {0x102030}, bytes({1, 0, 0, 0}), bytes({0, 0, 0, 0}));
}

void tst_IconFile::filesLeftToQt()
{
    QFETCH(QByteArray, file);
    QVERIFY(ReadIconFile(file, INT_MAX, INT_MAX).isEmpty());
}

void tst_IconFile::windowIcon()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(programIcon());
    file.close();
    const QIcon icon = ReadWindowIcon(file.fileName());
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{32, 32}, {16, 16}, {48, 48}, {64, 64}}));
    const QList<QImage> expected = readByQt(programIcon());
    QCOMPARE(icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected[2]);
    QVERIFY(ReadWindowIcon(u"/nonexistent/icon.ico"_s).isNull());
}

QTEST_MAIN(tst_IconFile)
#include "tst_iconfile.moc"
