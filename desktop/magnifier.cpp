// SPDX-License-Identifier: GPL-3.0-or-later
#include "magnifier.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace magnifier {

namespace {

// The floor of 1 keeps a line from vanishing at small scales: 1 pixel at 0.25 rounds to 0 and
// becomes 1, while at 1.5 it becomes 2.
int scaled(double pixels, double scale)
{
    return std::max(1, int(std::lround(pixels * scale)));
}

// One coordinate of the corner: after the pointer by gap, or before it where that would leave the monitor,
// and inside the monitor where neither side is wide enough.
int placeAlong(int pointer, int length, int gap, int first, int end)
{
    int at = pointer + gap;
    // With pointer 1900, length 122, gap 16 and end 1920, 1916 + 122 is too far, so the corner
    // goes to 1763 and the last pixel to 1884, again 16 from the pointer.
    if (at + length > end)
        at = pointer - gap - length + 1;
    // std::clamp needs its upper bound not below its lower one; the max ensures that when length
    // exceeds the monitor, and the corner is then first.
    return std::clamp(at, first, std::max(first, end - length));
}

} // namespace

TLayout LayoutAt(double scale)
{
    TLayout l;
    l.Square = scaled(8, scale);
    l.Frame = scaled(1, scale);
    l.Border = scaled(1, scale);
    // Multiplied from the rounded square, not scaled by itself, so that the squares fill the grid
    // exactly: at 1.3 a square is 10 and the grid 150, not 156.
    l.Grid = Across * l.Square;
    l.FontPixels = scaled(11, scale);
    l.LineHeight = scaled(16, scale);
    const int padding = scaled(3, scale);
    l.TextTop = l.Border + l.Grid + padding;
    l.Size = QSize(l.Grid + 2 * l.Border, l.TextTop + 2 * l.LineHeight + padding + l.Border);
    return l;
}

QPoint PlaceFor(QPoint pointer, QSize size, QRect monitor, double scale)
{
    // Clear of the shown pixels (Reach) and of a pointer's picture, 16 pixels at scale 1 with its hot spot in the middle.
    const int gap = std::max(Reach + 1, scaled(16, scale));
    // Left plus width is one past the last pixel, the end placeAlong expects; QRect::right() would
    // be one less.
    return {placeAlong(pointer.x(), size.width(), gap, monitor.left(), monitor.left() + monitor.width()),
            placeAlong(pointer.y(), size.height(), gap, monitor.top(), monitor.top() + monitor.height())};
}

QString HexOf(QColor color)
{
    return QString::asprintf("#%02X%02X%02X", color.red(), color.green(), color.blue());
}

QImage Draw(const QImage& screen, QPoint pointer, const QString& name, const TLayout& l, const QPalette& palette)
{
    QImage picture(l.Size, QImage::Format_RGB32);
    const QColor ground = palette.color(QPalette::Window);
    const QColor ink = palette.color(QPalette::WindowText);
    QPainter p(&picture);
    p.fillRect(QRect(QPoint(0, 0), l.Size), ink);
    p.fillRect(QRect(QPoint(l.Border, l.Border), l.Size - QSize(2 * l.Border, 2 * l.Border)), ground);
    for (int dy = -Reach; dy <= Reach; ++dy) {
        for (int dx = -Reach; dx <= Reach; ++dx) {
            const QPoint at = pointer + QPoint(dx, dy);
            const QRect square(l.Border + (dx + Reach) * l.Square, l.Border + (dy + Reach) * l.Square, l.Square, l.Square);
            if (screen.rect().contains(at)) {
                p.fillRect(square, QColor(screen.pixel(at)));
            } else {
                // Beyond the screen's edge: crossed lines on the window's colour, which no pixel looks like.
                p.fillRect(square, ground);
                p.fillRect(square, QBrush(ink, Qt::DiagCrossPattern));
            }
        }
    }
    // A dark line and a light one around the centre square, on its neighbours, so that it shows on any colour.
    const QRect centre(l.Border + Reach * l.Square, l.Border + Reach * l.Square, l.Square, l.Square);
    const auto ring = [&p](QRect outside, int width, QColor color) {
        p.fillRect(outside.left(), outside.top(), outside.width(), width, color);
        p.fillRect(outside.left(), outside.bottom() - width + 1, outside.width(), width, color);
        p.fillRect(outside.left(), outside.top(), width, outside.height(), color);
        p.fillRect(outside.right() - width + 1, outside.top(), width, outside.height(), color);
    };
    ring(centre.adjusted(-l.Frame, -l.Frame, l.Frame, l.Frame), l.Frame, Qt::black);
    ring(centre.adjusted(-2 * l.Frame, -2 * l.Frame, 2 * l.Frame, 2 * l.Frame), l.Frame, Qt::white);

    const QColor centreColor = screen.rect().contains(pointer) ? QColor(screen.pixel(pointer)) : QColor();
    QFont font = QGuiApplication::font();
    font.setPixelSize(l.FontPixels);
    p.setFont(font);
    p.setPen(ink);
    const QFontMetrics metrics(font);
    const int width = l.Grid;
    const QStringList lines = {centreColor.isValid() ? HexOf(centreColor) : QString(), name};
    for (int i = 0; i < int(lines.size()); ++i)
        p.drawText(QRect(l.Border, l.TextTop + i * l.LineHeight, width, l.LineHeight), Qt::AlignCenter,
                   metrics.elidedText(lines[i], Qt::ElideRight, width));
    return picture;
}

void TAreas::Cover(QRect rect, std::uint32_t sequence)
{
    // What is covered again leaves the older entries; it gets a newer number when the magnifier
    // moves off it.
    for (TLeft& left : left_)
        left.Region -= rect;
    // On the first call covered_ is empty, so nothing is entered.
    if (const QRegion left = QRegion(covered_).subtracted(rect); !left.isEmpty())
        left_.push_back({sequence, left});
    std::erase_if(left_, [](const TLeft& left) { return left.Region.isEmpty(); });
    covered_ = rect;
}

QRegion TAreas::Drawn(QRect area, std::uint32_t sequence)
{
    // Sequence numbers count on past 2^32: the difference says which came first.
    for (TLeft& left : left_)
        if (std::int32_t(sequence - left.Since) >= 0)
            left.Region -= area;
    // At 2^32 the signed difference still holds: Since 0xFFFFFFFE and sequence 3 give 5, so the
    // drawing counts as later.
    std::erase_if(left_, [](const TLeft& left) { return left.Region.isEmpty(); });
    return Readable(area);
}

QRegion TAreas::Readable(const QRegion& region) const
{
    QRegion readable = region.subtracted(covered_);
    for (const TLeft& left : left_)
        readable -= left.Region;
    return readable;
}

} // namespace magnifier
