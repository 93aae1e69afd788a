// SPDX-License-Identifier: GPL-3.0-or-later
// The screen pick's magnifier: the 15 x 15 screen pixels around the hot spot, each an 8 x 8 square at scale 1,
// a frame around the centre pixel, and under them the centre pixel's #RRGGBB and a name for it. Here are its
// size, its place beside the pointer and its picture, all in device pixels; the X11 pick shows it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <vector>

namespace magnifier {

// Pixels on each side of the centre one: 7, so 15 across.
inline constexpr int Reach = 7;
inline constexpr int Across = 2 * Reach + 1;

// Sizes at a user-interface scale (1, 1.5, 2, ...).
struct TLayout {
    int Square;  // one screen pixel's square
    int Frame;   // the width of each of the two lines framing the centre square
    int Border;  // the line around the whole window
    int Grid;    // Across squares
    int TextTop; // where the text's first line begins
    int LineHeight;
    int FontPixels;
    QSize Size; // the whole window
};
TLayout LayoutAt(double scale);

// The magnifier's top-left corner: below and right of the pointer, moved to the other side of it where that
// side would leave the monitor the pointer is on. It never covers the pixels it shows, nor the pointer.
QPoint PlaceFor(QPoint pointer, QSize size, QRect monitor, double scale);

// The screen pixels a magnifier at this pointer shows.
inline QRect ShownPixels(QPoint pointer)
{
    return {pointer - QPoint(Reach, Reach), QSize(Across, Across)};
}

// The magnifier's picture: the pixels of screen (a copy of the screen whose (0, 0) is the screen's) around
// pointer, those outside it in the palette's window colour, then the centre's #RRGGBB and the name given.
QImage Draw(const QImage& screen, QPoint pointer, const QString& name, const TLayout& layout, const QPalette& palette);

// "#RRGGBB".
QString HexOf(QColor color);

// Which parts of the screen a copy of it may be refreshed from while the magnifier stands on it: none that it
// covers, and none it has left until another drawing has reached them since. A window that keeps no
// background of its own still shows the magnifier's pixels where it stood, until its program draws there.
// Requests and events are told apart by the X server's sequence numbers of this program's requests: a
// damage event carries the number of the last request of ours the server had read when the drawing
// happened, so a drawing numbered at or after a move was made after the magnifier had left.
class TAreas {
public:
    // The magnifier now stands on rect, moved (or first shown) by request number sequence.
    void Cover(QRect rect, std::uint32_t sequence);
    // A drawing in area, reported with sequence: what of it may now be read from the screen.
    QRegion Drawn(QRect area, std::uint32_t sequence);
    // What of region shows the screen as it is without the magnifier.
    QRegion Readable(const QRegion& region) const;
    QRect Covered() const { return covered_; }

private:
    struct TLeft {
        std::uint32_t Since;
        QRegion Region;
    };
    QRect covered_;
    std::vector<TLeft> left_;
};

} // namespace magnifier
