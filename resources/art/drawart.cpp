// SPDX-License-Identifier: GPL-3.0-or-later
// drawart: draws Tintaro's application icon and logo and writes every file that the build and the
// desktop install use. Run it as  QT_QPA_PLATFORM=offscreen drawart <resources-dir>.
//
// Everything is drawn with QPainter on QImage and written by this program itself (ICO, BMP and SVG by
// hand), so a run gives the same bytes every time on the same Qt and fonts.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextLayout>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "drawart: %s\n", qPrintable(what));
    std::exit(1);
}

void check(bool ok, const QString& what)
{
    if (!ok)
        fail(what);
}

// ---------------------------------------------------------------------------------------------
// The classic 16-colour palette, in the order 4-bit Windows bitmaps use it.

// clang-format off
enum Vga : std::uint8_t {
    Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver,
    Gray, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White,
};

constexpr std::array<QRgb, 16> kVga = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};
// clang-format on

constexpr std::uint8_t kClear = 0xff; // a transparent pixel in a palette-index picture

// A square picture of palette indices; the small icons are drawn as these, pixel by pixel.
struct IndexImage {
    int size = 0;
    std::vector<std::uint8_t> px;

    explicit IndexImage(int n) : size(n), px(std::size_t(n) * std::size_t(n), kClear) {}
    std::uint8_t& at(int x, int y) { return px[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
    std::uint8_t at(int x, int y) const { return px[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }

    QImage toImage() const
    {
        QImage img(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.setPixel(x, y, at(x, y) == kClear ? 0u : kVga[at(x, y)]);
        return img;
    }
};

// ---------------------------------------------------------------------------------------------
// The icon: a colour card of 4 x 4 cells turned by 45 degrees, above a chequered strip with "HTML".
// Lengths are in units of the 32-pixel icon; its pixel (x, y) covers [x, x+1) x [y, y+1).

// Colours of the card's cells; [row][column] of the card itself, whose top-left corner is the
// diamond's left tip and whose top-right corner is its top tip. It is the palette laid out as a
// colour chart, each bright colour beside its dark one; black is left to the lines.
using CellColours = std::array<std::array<std::uint8_t, 4>, 4>;
constexpr CellColours kCells = {{
    {Red, Yellow, Lime, Aqua},
    {Maroon, Olive, Green, Teal},
    {Fuchsia, Blue, Silver, White},
    {Purple, Navy, Gray, Silver},
}};
// The 16-pixel icon has room for 2 x 2 cells only: the brightest four.
constexpr CellColours kCells16 = {{
    {Red, Yellow, 0, 0},
    {Lime, Aqua, 0, 0},
}};

// The 32-pixel layout, which the bigger renderings scale.
constexpr double kCardCx = 16.0; // centre of the diamond
constexpr double kCardCy = 11.0;
constexpr int kCardReach = 10; // half-diagonal, measured at pixel centres
constexpr int kCardCells = 4;
constexpr int kStripTop = 21; // the strip covers rows 21..31
constexpr int kCheck = 3;     // check size inside the strip's one-pixel border
constexpr int kLettersX = 2;
constexpr int kLettersY = 23;
constexpr int kLettersH = 7;
const QString kIconFamily = QStringLiteral("Liberation Sans");

using Glyph = std::vector<std::string_view>;

// "HTML" with two-pixel stems, seven pixels high: the 32-pixel icon's lettering.
const std::array<Glyph, 4> kLetters32 = {{
    {"XX..XX", "XX..XX", "XX..XX", "XXXXXX", "XX..XX", "XX..XX", "XX..XX"},
    {"XXXXXX", "XXXXXX", "..XX..", "..XX..", "..XX..", "..XX..", "..XX.."},
    {"XX....XX", "XXX..XXX", "XXXXXXXX", "XX.XX.XX", "XX....XX", "XX....XX", "XX....XX"},
    {"XX...", "XX...", "XX...", "XX...", "XX...", "XXXXX", "XXXXX"},
}};

// One-pixel strokes, five high: all that fits across 16 pixels.
const std::array<Glyph, 4> kLetters16 = {{
    {"X.X", "X.X", "XXX", "X.X", "X.X"},
    {"XXX", ".X.", ".X.", ".X.", ".X."},
    {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"},
    {"X.", "X.", "X.", "X.", "XX"},
}};

// The same with a full-width L, for the smaller vector sizes where the strip has room for it.
const std::array<Glyph, 4> kLettersSmall = {{
    kLetters16[0],
    kLetters16[1],
    kLetters16[2],
    {"X..", "X..", "X..", "X..", "XXX"},
}};

struct PixelDesign {
    int size;
    double cx, cy;
    int reach, cells;
    int stripTop;
    bool stripBorder;
    int check;
    int lettersX, lettersY, gap;
    const std::array<Glyph, 4>* letters;
    const CellColours* colours;
};

IndexImage drawPixelIcon(const PixelDesign& d)
{
    IndexImage img(d.size);
    const int step = 2 * d.reach / d.cells;

    // The card. u runs towards the bottom right, v towards the top right; at pixel centres both are
    // whole numbers, so the cell lines fall on exact one-pixel diagonal staircases.
    for (int y = 0; y < d.size; ++y) {
        for (int x = 0; x < d.size; ++x) {
            const double dx = x + 0.5 - d.cx, dy = y + 0.5 - d.cy;
            const int u = int(std::lround(dx + dy)) + d.reach;
            const int v = int(std::lround(dx - dy)) + d.reach;
            if (u < 0 || v < 0 || u > 2 * d.reach || v > 2 * d.reach)
                continue;
            if (u % step == 0 || v % step == 0)
                img.at(x, y) = Black;
            else
                img.at(x, y) = (*d.colours)[std::size_t(u / step)][std::size_t(v / step)];
        }
    }

    // The strip, in front of the card's lower tip.
    const int top = d.stripTop, bottom = d.size - 1, right = d.size - 1;
    const int inset = d.stripBorder ? 1 : 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x <= right; ++x) {
            const bool edge = x < inset || x > right - inset || y < top + inset || y > bottom - inset;
            if (edge) {
                img.at(x, y) = Black;
                continue;
            }
            const int cx = (x - inset) / d.check, cy = (y - top - inset) / d.check;
            img.at(x, y) = (cx + cy) % 2 ? Gray : Silver;
        }
    }
    for (int x : {0, right})
        for (int y : {top, bottom})
            img.at(x, y) = kClear; // rounded corners

    // The lettering, straight on the checks: two-pixel blue stems read on silver and on gray alike.
    int lx = d.lettersX;
    for (const Glyph& g : *d.letters) {
        for (std::size_t r = 0; r < g.size(); ++r)
            for (std::size_t c = 0; c < g[r].size(); ++c)
                if (g[r][c] == 'X')
                    img.at(lx + int(c), d.lettersY + int(r)) = Blue;
        lx += int(g[0].size()) + d.gap;
    }
    return img;
}

IndexImage drawIcon32()
{
    return drawPixelIcon(
        {32, kCardCx, kCardCy, kCardReach, kCardCells, kStripTop, true, kCheck, kLettersX, kLettersY, 1, &kLetters32, &kCells});
}

IndexImage drawIcon16()
{
    return drawPixelIcon({16, 8.0, 5.0, 5, 2, 9, false, 2, 0, 10, 1, &kLetters16, &kCells16});
}

// --- The vector rendering, for every size but 16 and 32 -------------------------------------

QPointF cardPoint(double u, double v)
{
    return {kCardCx + (u + v) / 2.0, kCardCy + (u - v) / 2.0};
}

// The outline of the card and of each cell, as polygons in icon units. The pixel version's lines are
// one-pixel staircases, which cover one unit of u (or v); the vector lines are as thick.
QPolygonF cardOutline()
{
    const double r = kCardReach + 0.5;
    return QPolygonF({cardPoint(-r, -r), cardPoint(-r, r), cardPoint(r, r), cardPoint(r, -r)});
}

QPolygonF cellPolygon(int row, int col)
{
    const int step = 2 * kCardReach / kCardCells;
    const double u0 = -kCardReach + row * step + 0.5, u1 = u0 + step - 1.0;
    const double v0 = -kCardReach + col * step + 0.5, v1 = v0 + step - 1.0;
    return QPolygonF({cardPoint(u0, v0), cardPoint(u0, v1), cardPoint(u1, v1), cardPoint(u1, v0)});
}

int lettersWidth32()
{
    int w = -1;
    for (const Glyph& g : kLetters32)
        w += int(g[0].size()) + 1;
    return w;
}

QFont pinnedFont(const QString& family, bool bold, bool italic, int pixelSize)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    const QFontInfo info(f);
    check(info.family() == family && info.bold() == bold && info.italic() == italic,
          QStringLiteral("font %1 (bold %2, italic %3) is not installed; got %4").arg(family).arg(bold).arg(italic).arg(info.family()));
    return f;
}

// "HTML" as an outline: capitals as tall as the pixel letters, centred over their box.
QPainterPath lettersPath()
{
    QPainterPath path;
    path.addText(0, 0, pinnedFont(kIconFamily, true, false, 1000), QStringLiteral("HTML"));
    const QRectF from = path.boundingRect();
    const double k = kLettersH / from.height();
    QTransform t;
    t.translate(kLettersX + lettersWidth32() / 2.0, kLettersY + kLettersH);
    t.scale(k, k);
    t.translate(-from.center().x(), -from.bottom());
    return t.map(path);
}

QImage drawVectorIcon(int n)
{
    const double s = n / 32.0;
    auto snap = [s](double units) { return std::round(units * s); }; // to whole device pixels
    QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    // Under 32 pixels smoothed diagonals and capitals five pixels high turn to mush, so there the
    // card is drawn without smoothing and the lettering is the 16-pixel icon's pixel font.
    const bool small = n < 32;
    p.setRenderHint(QPainter::Antialiasing, !small);

    // The card, fitted to the pixel grid as a hinted glyph would be: its centre on a pixel corner and
    // every line centred on a diagonal of pixel centres, so that small sizes stay sharp.
    const double cx = snap(kCardCx), cy = snap(kCardCy);
    const double line = std::max(1.0, s);
    const int step = 2 * kCardReach / kCardCells;
    std::vector<double> lines;
    for (int i = 0; i <= kCardCells; ++i)
        lines.push_back(snap(-kCardReach + i * step));
    auto quad = [&](double u0, double u1, double v0, double v1) {
        auto at = [&](double u, double v) { return QPointF(cx + (u + v) / 2.0, cy + (u - v) / 2.0); };
        return QPolygonF({at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0)});
    };
    const double outer = lines.back() + line / 2.0;
    p.setBrush(QColor::fromRgb(kVga[Black]));
    p.drawPolygon(quad(-outer, outer, -outer, outer));
    for (int r = 0; r < kCardCells; ++r)
        for (int c = 0; c < kCardCells; ++c) {
            p.setBrush(QColor::fromRgb(kVga[kCells[std::size_t(r)][std::size_t(c)]]));
            p.drawPolygon(quad(lines[std::size_t(r)] + line / 2.0, lines[std::size_t(r) + 1] - line / 2.0,
                               lines[std::size_t(c)] + line / 2.0, lines[std::size_t(c) + 1] - line / 2.0));
        }

    // The strip, its straight edges on whole device pixels.
    p.setRenderHint(QPainter::Antialiasing);
    const double top = snap(kStripTop), border = std::max(1.0, snap(1.0));
    QPainterPath strip;
    strip.addRoundedRect(QRectF(0, top, n, n - top), 1.2 * s, 1.2 * s);
    p.setBrush(QColor::fromRgb(kVga[Black]));
    p.drawPath(strip);
    const QRectF inner(border, top + border, n - 2 * border, n - top - 2 * border);
    p.setBrush(QColor::fromRgb(kVga[Silver]));
    p.drawRect(inner);
    p.setBrush(QColor::fromRgb(kVga[Gray]));
    p.save();
    p.setClipRect(inner);
    for (int j = 0; j * kCheck < 32; ++j)
        for (int i = 0; i * kCheck < 32; ++i)
            if ((i + j) % 2) {
                const double x0 = snap(1 + i * kCheck), x1 = snap(1 + (i + 1) * kCheck);
                const double y0 = snap(kStripTop + 1 + j * kCheck), y1 = snap(kStripTop + 1 + (j + 1) * kCheck);
                p.drawRect(QRectF(x0, y0, x1 - x0, y1 - y0));
            }
    p.restore();

    if (small) {
        int width = -1;
        for (const Glyph& g : kLettersSmall)
            width += int(g[0].size()) + 1;
        int x = int(std::lround((kLettersX + lettersWidth32() / 2.0) * s - width / 2.0));
        const int y = int(inner.top()) + (int(inner.height()) - int(kLettersSmall[0].size()) + 1) / 2;
        for (const Glyph& g : kLettersSmall) {
            for (std::size_t r = 0; r < g.size(); ++r)
                for (std::size_t c = 0; c < g[r].size(); ++c)
                    if (g[r][c] == 'X')
                        p.fillRect(x + int(c), y + int(r), 1, 1, QColor::fromRgb(kVga[Blue]));
            x += int(g[0].size()) + 1;
        }
    } else {
        // Hinted text: capitals as tall as the pixel letters, centred over their box.
        const QString word = QStringLiteral("HTML");
        const double capRatio = QFontMetricsF(pinnedFont(kIconFamily, true, false, 1000)).capHeight() / 1000.0;
        const QFont font = pinnedFont(kIconFamily, true, false, int(std::lround(kLettersH * s / capRatio)));
        const QRectF ink = QFontMetricsF(font).tightBoundingRect(word);
        const double centre = (kLettersX + lettersWidth32() / 2.0) * s;
        p.setFont(font);
        p.setPen(QColor::fromRgb(kVga[Blue]));
        p.drawText(QPointF(std::round(centre - ink.center().x()), snap(kLettersY + kLettersH)), word);
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// --- The scalable icon, written as plain SVG 1.1 ---------------------------------------------

QString num(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString hex(std::uint8_t vga)
{
    return QColor::fromRgb(kVga[vga]).name();
}

QString polygonPath(const QPolygonF& poly)
{
    QString d;
    for (int i = 0; i < poly.size(); ++i)
        d += QStringLiteral("%1%2 %3").arg(QChar(i ? u'L' : u'M')).arg(num(poly[i].x()), num(poly[i].y()));
    return d + u'Z';
}

QString pathData(const QPainterPath& path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: d += QStringLiteral("M%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::LineToElement: d += QStringLiteral("L%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6").arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(to.x), num(to.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement: break;
        }
    }
    return d;
}

QByteArray drawSvg()
{
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                          "width=\"256\" height=\"256\" viewBox=\"0 0 32 32\">\n"
                          "<title>Tintaro</title>\n");
    svg += QStringLiteral("<path fill=\"%1\" d=\"%2\"/>\n").arg(hex(Black), polygonPath(cardOutline()));
    for (int r = 0; r < kCardCells; ++r)
        for (int c = 0; c < kCardCells; ++c)
            svg += QStringLiteral("<path fill=\"%1\" d=\"%2\"/>\n")
                       .arg(hex(kCells[std::size_t(r)][std::size_t(c)]), polygonPath(cellPolygon(r, c)));
    svg += QStringLiteral("<rect fill=\"%1\" x=\"0\" y=\"%2\" width=\"32\" height=\"%3\" rx=\"1.2\" ry=\"1.2\"/>\n")
               .arg(hex(Black))
               .arg(kStripTop)
               .arg(32 - kStripTop);
    svg += QStringLiteral("<rect fill=\"%1\" x=\"1\" y=\"%2\" width=\"30\" height=\"%3\"/>\n")
               .arg(hex(Silver))
               .arg(kStripTop + 1)
               .arg(32 - kStripTop - 2);
    QString checks;
    for (int cy = 0; kStripTop + 1 + cy * kCheck < 31; ++cy)
        for (int cx = 0; 1 + cx * kCheck < 31; ++cx)
            if ((cx + cy) % 2) {
                const int x = 1 + cx * kCheck, y = kStripTop + 1 + cy * kCheck;
                const int w = std::min(kCheck, 31 - x), h = std::min(kCheck, 31 - y);
                checks += QStringLiteral("M%1 %2h%3v%4h-%3Z").arg(x).arg(y).arg(w).arg(h);
            }
    svg += QStringLiteral("<path fill=\"%1\" d=\"%2\"/>\n").arg(hex(Gray), checks);
    const QPainterPath letters = lettersPath();
    const QString rule = letters.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero") : QStringLiteral("evenodd");
    svg += QStringLiteral("<path fill=\"%1\" fill-rule=\"%2\" d=\"%3\"/>\n").arg(hex(Blue), rule, pathData(letters));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

// --- The Windows icon file ---------------------------------------------------------------------

void put16(QByteArray& b, std::uint32_t v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

int stride(int bits, int width)
{
    return (bits * width + 31) / 32 * 4;
}

void putBitmapInfo(QByteArray& b, int w, int h, int bits, std::uint32_t imageBytes, std::uint32_t colours)
{
    put32(b, 40);
    put32(b, std::uint32_t(w));
    put32(b, std::uint32_t(h));
    put16(b, 1);
    put16(b, std::uint32_t(bits));
    put32(b, 0); // BI_RGB
    put32(b, imageBytes);
    put32(b, 0);
    put32(b, 0);
    put32(b, colours);
    put32(b, 0);
}

// The AND mask: one bit a pixel, set where the pixel is transparent, rows bottom-up.
template <typename Clear> void putAndMask(QByteArray& b, int n, Clear clear)
{
    const int rowBytes = stride(1, n);
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < n; ++x)
            if (clear(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        b.append(row);
    }
}

QByteArray icoEntry4(const IndexImage& img)
{
    const int n = img.size;
    const std::uint32_t bytes = std::uint32_t((stride(4, n) + stride(1, n)) * n);
    QByteArray b;
    putBitmapInfo(b, n, 2 * n, 4, bytes, 16);
    for (QRgb c : kVga) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(stride(4, n), '\0');
        for (int x = 0; x < n; ++x) {
            // Transparent pixels are black in the colour bitmap, so that XOR leaves the screen as is.
            const std::uint8_t i = img.at(x, y) == kClear ? std::uint8_t(Black) : img.at(x, y);
            row[x / 2] = char(row[x / 2] | (x % 2 ? i : i << 4));
        }
        b.append(row);
    }
    putAndMask(b, n, [&](int x, int y) { return img.at(x, y) == kClear; });
    return b;
}

QByteArray icoEntry32(const QImage& argb)
{
    const int n = argb.width();
    const std::uint32_t bytes = std::uint32_t((stride(32, n) + stride(1, n)) * n);
    QByteArray b;
    putBitmapInfo(b, n, 2 * n, 32, bytes, 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) {
            const QRgb c = argb.pixel(x, y);
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
            b.append(char(qAlpha(c)));
        }
    putAndMask(b, n, [&](int x, int y) { return qAlpha(argb.pixel(x, y)) == 0; });
    return b;
}

QByteArray pngBytes(const QImage& img)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    check(img.save(&buf, "PNG"), QStringLiteral("cannot encode PNG"));
    return b;
}

struct IcoImage {
    int size;
    int bits;
    QByteArray data;
};

QByteArray icoFile(const std::vector<IcoImage>& images)
{
    QByteArray b;
    put16(b, 0);
    put16(b, 1); // an icon, not a cursor
    put16(b, std::uint32_t(images.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (const IcoImage& i : images) {
        b.append(char(i.size >= 256 ? 0 : i.size));
        b.append(char(i.size >= 256 ? 0 : i.size));
        b.append(char(i.bits == 4 ? 16 : 0));
        b.append('\0');
        put16(b, 1);
        put16(b, std::uint32_t(i.bits));
        put32(b, std::uint32_t(i.data.size()));
        put32(b, offset);
        offset += std::uint32_t(i.data.size());
    }
    for (const IcoImage& i : images)
        b.append(i.data);
    return b;
}

// ---------------------------------------------------------------------------------------------
// The logo: "Tintaro" in bold italic, the first three letters red, green and blue, on light grey.

constexpr int kLogoW = 107;
constexpr int kLogoH = 18;
constexpr QRgb kLogoBackground = 0xffc6c6c6; // 198, 198, 198
const QString kLogoFamily = QStringLiteral("Liberation Sans");
constexpr int kLogoPixelSize = 22;
constexpr int kLogoMargin = 1;
// The word is as tall as fits, which leaves it narrower than the bitmap; a pixel between letters
// opens it up without distorting the letters.
constexpr int kLogoTracking = 1;

const QString kWord = QStringLiteral("Tintaro");
constexpr std::array<QRgb, 7> kLogoInk = {
    0xffe00000, 0xff008a00, 0xff0000ee, 0xff202020, 0xff202020, 0xff202020, 0xff202020,
};

// Draws the word with its baseline starting at origin, each glyph in its own colour.
void drawWord(QPainter& p, const QFont& font, QPointF origin)
{
    QTextLayout layout(kWord, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    check(runs.size() == 1 && runs[0].glyphIndexes().size() == kWord.size(),
          QStringLiteral("the word did not lay out as one glyph per letter"));
    const QGlyphRun& run = runs[0];
    const QPointF baseline = origin - QPointF(0, line.ascent());
    for (qsizetype i = 0; i < kWord.size(); ++i) {
        QGlyphRun one;
        one.setRawFont(run.rawFont());
        one.setGlyphIndexes({run.glyphIndexes()[i]});
        one.setPositions({run.positions()[i]});
        p.setPen(QColor::fromRgb(kLogoInk[std::size_t(i)]));
        p.drawGlyphRun(baseline, one);
    }
}

QRect inkBounds(const QImage& img, QRgb background)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The logo at scale times its size: the word is drawn once where it lands, to find its ink, then
// again moved by whole pixels so that the ink is centred.
QImage drawLogo(int scale)
{
    QFont font = pinnedFont(kLogoFamily, true, true, kLogoPixelSize * scale);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kLogoTracking * scale);
    const int w = kLogoW * scale, h = kLogoH * scale;
    const QPoint probe(2 * w, 2 * h);

    QImage scratch(5 * w, 5 * h, QImage::Format_RGB32);
    scratch.fill(kLogoBackground);
    {
        QPainter p(&scratch);
        drawWord(p, font, probe);
    }
    const QRect ink = inkBounds(scratch, kLogoBackground);
    const int margin = kLogoMargin;
    check(ink.width() <= w - 2 * margin && ink.height() <= h - 2 * margin,
          QStringLiteral("the word (%1 x %2) does not fit the %3 x %4 logo").arg(ink.width()).arg(ink.height()).arg(w).arg(h));
    const QPoint at((w - ink.width()) / 2, (h - ink.height()) / 2);

    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kLogoBackground);
    {
        QPainter p(&img);
        drawWord(p, font, probe + at - ink.topLeft());
    }
    check(inkBounds(img, kLogoBackground) == QRect(at, ink.size()), QStringLiteral("the word moved while centring"));
    return img;
}

// An 8-bit bottom-up BMP. The palette lists the colours the picture uses, background first, padded
// with black to 256 entries.
QByteArray bmpFile(const QImage& img)
{
    std::vector<QRgb> colours{kLogoBackground};
    {
        std::vector<QRgb> rest;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != kLogoBackground)
                    rest.push_back(img.pixel(x, y) | 0xff000000u);
        std::sort(rest.begin(), rest.end());
        rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
        colours.insert(colours.end(), rest.begin(), rest.end());
    }
    check(colours.size() <= 256, QStringLiteral("the logo uses %1 colours, more than 256").arg(colours.size()));
    std::map<QRgb, int> index;
    for (std::size_t i = 0; i < colours.size(); ++i)
        index[colours[i]] = int(i);
    colours.resize(256, 0xff000000u);

    const int rowBytes = stride(8, img.width());
    const std::uint32_t pixelBytes = std::uint32_t(rowBytes * img.height());
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    QByteArray b;
    b.append("BM");
    put32(b, offset + pixelBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, std::uint32_t(img.width()));
    put32(b, std::uint32_t(img.height()));
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    put32(b, pixelBytes);
    put32(b, 2835); // 72 dpi
    put32(b, 2835);
    put32(b, 256);
    put32(b, 0);
    for (QRgb c : colours) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    for (int y = img.height() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < img.width(); ++x)
            row[x] = char(index.at(img.pixel(x, y) | 0xff000000u));
        b.append(row);
    }
    return b;
}

// ---------------------------------------------------------------------------------------------

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit(), QStringLiteral("cannot write %1").arg(path));
    std::printf("wrote %s\n", qPrintable(QDir::current().relativeFilePath(path)));
}

bool sameImage(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return false;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (p != q && !(qAlpha(p) == 0 && qAlpha(q) == 0))
                return false;
        }
    return true;
}

// Reads the written files back with Qt's own readers.
void verify(const QString& dir, const std::vector<QImage>& icoImages, const QImage& logo)
{
    QImageReader ico(dir + QStringLiteral("/mainicon.ico"), "ico");
    check(ico.imageCount() == int(icoImages.size()), QStringLiteral("mainicon.ico: Qt sees %1 images").arg(ico.imageCount()));
    for (int i = 0; i < int(icoImages.size()); ++i) {
        check(ico.jumpToImage(i), QStringLiteral("mainicon.ico: cannot seek to image %1").arg(i));
        const QImage got = ico.read();
        check(!got.isNull(), QStringLiteral("mainicon.ico: image %1: %2").arg(i).arg(ico.errorString()));
        check(sameImage(got, icoImages[std::size_t(i)]),
              QStringLiteral("mainicon.ico: image %1 (%2 px) reads back differently").arg(i).arg(got.width()));
        if (i == 0) {
            const QImage a = got.convertToFormat(QImage::Format_ARGB32);
            check(a.size() == QSize(32, 32), QStringLiteral("mainicon.ico: the first image is not 32 x 32"));
            for (QPoint c : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
                check(qAlpha(a.pixel(c)) == 0, QStringLiteral("mainicon.ico: corner pixel is not transparent"));
        }
    }

    const QImage bmp(dir + QStringLiteral("/logo.bmp"));
    check(bmp.size() == QSize(kLogoW, kLogoH) && bmp.format() == QImage::Format_Indexed8 && bmp.colorCount() == 256,
          QStringLiteral("logo.bmp does not read back as a %1 x %2 image with 256 colours").arg(kLogoW).arg(kLogoH));
    check(bmp.pixel(0, 0) == kLogoBackground, QStringLiteral("logo.bmp: pixel (0,0) is not 198,198,198"));
    check(sameImage(bmp, logo), QStringLiteral("logo.bmp reads back differently"));

    QFile svg(dir + QStringLiteral("/icons/hicolor/scalable/apps/tintaro.svg"));
    check(svg.open(QIODevice::ReadOnly), QStringLiteral("cannot read tintaro.svg"));
    QXmlStreamReader xml(&svg);
    while (!xml.atEnd())
        xml.readNext();
    check(!xml.hasError(), QStringLiteral("tintaro.svg is not well-formed: %1").arg(xml.errorString()));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: QT_QPA_PLATFORM=offscreen %s <resources-dir>\n", argv[0]);
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    const IndexImage icon32 = drawIcon32(), icon16 = drawIcon16();
    std::map<int, QImage> icon;
    icon[16] = icon16.toImage();
    icon[32] = icon32.toImage();
    for (int n : {22, 24, 48, 64, 128, 256})
        icon[n] = drawVectorIcon(n);

    writeFile(dir + QStringLiteral("/mainicon.ico"), icoFile({{32, 4, icoEntry4(icon32)},
                                                              {16, 4, icoEntry4(icon16)},
                                                              {48, 32, icoEntry32(icon[48])},
                                                              {64, 32, icoEntry32(icon[64])},
                                                              {256, 32, pngBytes(icon[256])}}));
    for (const auto& [n, img] : icon)
        writeFile(dir + QStringLiteral("/icons/hicolor/%1x%1/apps/tintaro.png").arg(n), pngBytes(img));
    writeFile(dir + QStringLiteral("/icons/hicolor/scalable/apps/tintaro.svg"), drawSvg());

    const QImage logo = drawLogo(1);
    writeFile(dir + QStringLiteral("/logo.bmp"), bmpFile(logo));
    // Format_ARGB32 so that the high-DPI logos are 32-bit PNGs, like the icons.
    writeFile(dir + QStringLiteral("/logo@2x.png"), pngBytes(drawLogo(2).convertToFormat(QImage::Format_ARGB32)));
    writeFile(dir + QStringLiteral("/logo@3x.png"), pngBytes(drawLogo(3).convertToFormat(QImage::Format_ARGB32)));

    verify(dir, {icon[32], icon[16], icon[48], icon[64], icon[256]}, logo);
    std::printf("read back mainicon.ico, logo.bmp and tintaro.svg: all as drawn\n");
    return 0;
}
