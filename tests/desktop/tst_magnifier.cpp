// SPDX-License-Identifier: GPL-3.0-or-later
// The screen pick's magnifier: its size at each scale, its place beside the pointer on one monitor or another,
// its picture of the pixels around the pointer, and which parts of the screen its copy may be read from while
// it stands on the screen.
#include "magnifier.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <QTest>

using namespace magnifier;
using namespace Qt::StringLiterals;

namespace {

// A screen whose every pixel's colour says where it is.
QRgb patternAt(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF));
}

QImage patternScreen(QSize size)
{
    QImage screen(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            screen.setPixel(x, y, patternAt(x, y));
    return screen;
}

} // namespace

class tst_Magnifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void squaresFollowTheScale_data();
    void squaresFollowTheScale();
    void standsBesideThePointer_data();
    void standsBesideThePointer();
    void showsThePixelsAroundThePointer_data();
    void showsThePixelsAroundThePointer();
    void coveredAndLeftAreasAreNotRead();
    void aDrawingAfterTheMoveMakesTheLeftAreaReadable();
    void eachMoveLeavesAnAreaOfItsOwn();
    void sequenceNumbersCountOnPastTheirEnd();
};

void tst_Magnifier::squaresFollowTheScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("square");
    QTest::newRow("scale 1") << 1.0 << 8;
    QTest::newRow("scale 1.5") << 1.5 << 12;
    QTest::newRow("scale 2") << 2.0 << 16;
}

void tst_Magnifier::squaresFollowTheScale()
{
    QFETCH(double, scale);
    QFETCH(int, square);
    const TLayout l = LayoutAt(scale);
    QCOMPARE(l.Square, square);
    QCOMPARE(l.Grid, 15 * square);
    // The squares and the text fit the window.
    QVERIFY(l.Size.width() >= l.Grid + 2 * l.Border);
    QVERIFY(l.Size.height() >= l.TextTop + 2 * l.LineHeight);
}

void tst_Magnifier::standsBesideThePointer_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("below");
    const QRect first(0, 0, 1024, 768), second(1024, 0, 800, 600);
    QTest::newRow("in the middle") << QPoint(500, 300) << first << 1.0 << true << true;
    QTest::newRow("in the middle, scale 2") << QPoint(500, 300) << first << 2.0 << true << true;
    QTest::newRow("at the right edge") << QPoint(1020, 300) << first << 1.0 << false << true;
    // 16 pixels from the pointer, the magnifier just fits on its right, or just does not.
    const int wide = LayoutAt(1).Size.width();
    QTest::newRow("just room on the right") << QPoint(1024 - 16 - wide, 300) << first << 1.0 << true << true;
    QTest::newRow("just too little room on the right") << QPoint(1024 - 16 - wide + 1, 300) << first << 1.0 << false << true;
    QTest::newRow("at the bottom edge, scale 1.5") << QPoint(500, 760) << first << 1.5 << true << false;
    QTest::newRow("in the bottom right corner, scale 2") << QPoint(1023, 767) << first << 2.0 << false << false;
    QTest::newRow("in the top left corner") << QPoint(0, 0) << first << 1.0 << true << true;
    // The first monitor's right edge, with the second beyond it: the magnifier stays on the first.
    QTest::newRow("at the first monitor's right edge, beside the second") << QPoint(1000, 100) << first << 1.0 << false << true;
    QTest::newRow("at the second monitor's left edge") << QPoint(1024, 100) << second << 1.0 << true << true;
    QTest::newRow("at the second monitor's bottom right, lower than the first's") << QPoint(1820, 590) << second << 2.0 << false << false;
}

void tst_Magnifier::standsBesideThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(QRect, monitor);
    QFETCH(double, scale);
    QFETCH(bool, right);
    QFETCH(bool, below);
    const QSize size = LayoutAt(scale).Size;
    const QRect at(PlaceFor(pointer, size, monitor, scale), size);
    QVERIFY2(monitor.contains(at), qPrintable(u"%1,%2 %3x%4"_s.arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
    // Clear of the pixels it shows, and of the pointer's picture, 16 pixels at scale 1 around the hot spot.
    const int half = int(8 * scale);
    QVERIFY(!at.intersects(ShownPixels(pointer)));
    QVERIFY(!at.intersects(QRect(pointer - QPoint(half, half), QSize(2 * half, 2 * half))));
    QCOMPARE(at.left() > pointer.x(), right);
    QCOMPARE(at.top() > pointer.y(), below);
    // As far from the pointer on the side it flipped to as on its own: its near edge 16 pixels (at scale 1)
    // from the hot spot either way.
    const int distance = int(std::lround(16 * scale));
    QCOMPARE(right ? at.left() - pointer.x() : pointer.x() - at.right(), distance);
    QCOMPARE(below ? at.top() - pointer.y() : pointer.y() - at.bottom(), distance);
}

void tst_Magnifier::showsThePixelsAroundThePointer_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("scale 1") << 1.0 << QPoint(300, 700);
    QTest::newRow("scale 1.5") << 1.5 << QPoint(1000, 20);
    QTest::newRow("scale 2") << 2.0 << QPoint(257, 513);
    QTest::newRow("at the screen's corner") << 1.0 << QPoint(2, 1);
    QTest::newRow("at the screen's corner, scale 2") << 2.0 << QPoint(1022, 766);
}

void tst_Magnifier::showsThePixelsAroundThePointer()
{
    QFETCH(double, scale);
    QFETCH(QPoint, pointer);
    const QImage screen = patternScreen(QSize(1024, 768));
    const TLayout l = LayoutAt(scale);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::WindowText, QColor(0xAB, 0xCD, 0xEF));
    const QImage picture = Draw(screen, pointer, u"a name"_s, l, palette);
    QCOMPARE(picture.size(), l.Size);
    // Each square is of its pixel's colour, but for its edges, where the centre's frame may lie; off the
    // screen it is no one colour but a pattern of the window's colour and its text's, so that nobody takes
    // it for a pixel.
    const int edge = 2 * l.Frame;
    for (int j = 0; j < 15; ++j) {
        for (int i = 0; i < 15; ++i) {
            const QPoint shown = pointer + QPoint(i - 7, j - 7);
            if (!screen.rect().contains(shown)) {
                QSet<QRgb> seen;
                for (int y = edge; y < l.Square - edge; ++y)
                    for (int x = edge; x < l.Square - edge; ++x)
                        seen.insert(picture.pixel(l.Border + i * l.Square + x, l.Border + j * l.Square + y));
                QVERIFY2(seen == QSet<QRgb>({qRgb(0x12, 0x34, 0x56), qRgb(0xAB, 0xCD, 0xEF)}),
                         qPrintable(u"square %1,%2 beyond the screen: %3 colours"_s.arg(i).arg(j).arg(seen.size())));
                continue;
            }
            const QRgb want = patternAt(shown.x(), shown.y());
            for (int y = edge; y < l.Square - edge; ++y)
                for (int x = edge; x < l.Square - edge; ++x) {
                    const QRgb got = picture.pixel(l.Border + i * l.Square + x, l.Border + j * l.Square + y);
                    if (got != want)
                        QFAIL(qPrintable(
                            u"square %1,%2 at %3,%4: %5, not %6"_s.arg(i).arg(j).arg(x).arg(y).arg(got, 6, 16).arg(want, 6, 16)));
                }
        }
    }
    // A dark line and a light one around the centre square.
    const int centre = l.Border + 7 * l.Square;
    QCOMPARE(picture.pixel(centre - 1, centre + l.Square / 2), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(centre - l.Frame - 1, centre + l.Square / 2), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(centre + l.Square + l.Frame, centre + l.Square / 2), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(centre + l.Square / 2, centre + l.Square), qRgb(0, 0, 0));
}

void tst_Magnifier::coveredAndLeftAreasAreNotRead()
{
    TAreas areas;
    const QRect first(100, 100, 120, 160), second(130, 130, 120, 160);
    areas.Cover(first, 10);
    // Its own picture, where it stands, is never read back.
    QCOMPARE(areas.Drawn(first, 11), QRegion());
    QCOMPARE(areas.Drawn(QRect(0, 0, 300, 300), 11), QRegion(0, 0, 300, 300).subtracted(first));
    areas.Cover(second, 20);
    // Its last picture at the first place, reported after the move but drawn before it: the screen there still
    // shows the magnifier.
    const QRegion left = QRegion(first).subtracted(second);
    QCOMPARE(areas.Drawn(first, 19), QRegion());
    QCOMPARE(areas.Readable(QRect(0, 0, 300, 300)), QRegion(0, 0, 300, 300).subtracted(first).subtracted(second));
    QVERIFY(!left.isEmpty());
}

void tst_Magnifier::aDrawingAfterTheMoveMakesTheLeftAreaReadable()
{
    TAreas areas;
    const QRect first(100, 100, 120, 160), second(300, 100, 120, 160);
    areas.Cover(first, 10);
    areas.Cover(second, 20);
    // The program under it paints part of what the magnifier left, in answer to the move.
    const QRect painted(100, 100, 50, 50);
    QCOMPARE(areas.Drawn(painted, 20), QRegion(painted));
    QCOMPARE(areas.Readable(first), QRegion(painted));
    QCOMPARE(areas.Drawn(first, 25), QRegion(first));
    QCOMPARE(areas.Readable(QRect(0, 0, 500, 500)), QRegion(0, 0, 500, 500).subtracted(second));
}

void tst_Magnifier::eachMoveLeavesAnAreaOfItsOwn()
{
    TAreas areas;
    const QRect a(0, 0, 100, 100), b(200, 0, 100, 100), c(400, 0, 100, 100);
    areas.Cover(a, 10);
    areas.Cover(b, 20);
    areas.Cover(c, 30);
    // Drawn after it left a, before it left b: a and the space between them, not b.
    QCOMPARE(areas.Drawn(QRect(0, 0, 300, 100), 25), QRegion(0, 0, 200, 100));
    QCOMPARE(areas.Drawn(b, 30), QRegion(b));
    // Back over a, and away again: a is left anew, by the later move.
    areas.Cover(a, 40);
    areas.Cover(c, 50);
    QCOMPARE(areas.Drawn(a, 45), QRegion());
    QCOMPARE(areas.Drawn(a, 50), QRegion(a));
}

void tst_Magnifier::sequenceNumbersCountOnPastTheirEnd()
{
    TAreas areas;
    const QRect a(0, 0, 100, 100), b(200, 0, 100, 100);
    areas.Cover(a, 0xFFFFFFF0u);
    areas.Cover(b, 0xFFFFFFF8u);
    QCOMPARE(areas.Drawn(a, 0xFFFFFFF7u), QRegion());
    QCOMPARE(areas.Drawn(a, 3), QRegion(a));
}

QTEST_MAIN(tst_Magnifier)
#include "tst_magnifier.moc"
