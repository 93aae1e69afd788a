// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows on a scaled screen (QT_SCALE_FACTOR, one scale per run), checked in the
// device pixels that grab() returns: every control whole where the layout puts it, every
// caption inside its control, text rasterised at the scale and not enlarged, pictures drawn
// from their sharper renderings, and the swatch strip's lines whole, single-coloured and of
// one width.
#include "buttons.h"
#include "programfixture.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    QRgb colour;
    int length;
};

// The colours along a line of pixels, with how many pixels each lasts.
std::vector<Run> runsAlong(const QImage& image, QPoint from, QPoint step, int count)
{
    std::vector<Run> runs;
    for (int i = 0; i < count; ++i) {
        const QRgb c = image.pixel(from + step * i) & RGB_MASK;
        if (runs.empty() || runs.back().colour != c)
            runs.push_back({c, 1});
        else
            ++runs.back().length;
    }
    return runs;
}

QString describe(const std::vector<Run>& runs)
{
    QStringList parts;
    for (const Run& r : runs)
        parts << u"%1x%2"_s.arg(r.colour & RGB_MASK, 6, 16, QChar(u'0')).arg(r.length);
    return parts.join(u' ');
}

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The largest and the mean per-pixel channel difference of two pictures of one size.
std::pair<int, double> difference(const QImage& a, const QImage& b)
{
    Q_ASSERT(a.size() == b.size());
    int largest = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int d = channelDifference(a.pixel(x, y), b.pixel(x, y));
            largest = std::max(largest, d);
            sum += d;
        }
    return {largest, sum / std::max(1, a.width() * a.height())};
}

QImage blank(QSize deviceSize, qreal scale, const QColor& fill)
{
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(fill);
    return image;
}

// A widget's picture at 96 dpi, drawn by its own code into a 1:1 image.
QImage renderedAt96Dpi(QWidget* w)
{
    QImage image(w->size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::magenta);
    w->render(&image);
    return image;
}

QImage grabbed(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void collect(TControl* c, std::vector<TControl*>& out)
{
    for (TControl* child : c->Controls()) {
        out.push_back(child);
        collect(child, out);
    }
}

std::vector<TControl*> allControls(TForm* form)
{
    std::vector<TControl*> list;
    collect(form, list);
    return list;
}

// The device pixels that lie wholly inside a logical rectangle.
QRect wholePixelsOf(const QRect& logical, qreal scale)
{
    const int left = int(std::ceil(logical.left() * scale - 1e-9));
    const int top = int(std::ceil(logical.top() * scale - 1e-9));
    const int right = int(std::floor((logical.left() + logical.width()) * scale + 1e-9));
    const int bottom = int(std::floor((logical.top() + logical.height()) * scale + 1e-9));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The device pixels that a logical rectangle touches at all.
QRect pixelsTouchedBy(const QRect& logical, qreal scale)
{
    const int left = int(std::floor(logical.left() * scale + 1e-9));
    const int top = int(std::floor(logical.top() * scale + 1e-9));
    const int right = int(std::ceil((logical.left() + logical.width()) * scale - 1e-9));
    const int bottom = int(std::ceil((logical.top() + logical.height()) * scale - 1e-9));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect inForm(TControl* c)
{
    QWidget* w = c->Widget();
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Fraction of a text's ink that is the text's own colour, not a blend with the background.
double solidInkShare(const QImage& image, QRgb text, QRgb background)
{
    int ink = 0, solid = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (channelDifference(p, background) > 24) {
                ++ink;
                solid += channelDifference(p, text) <= 24;
            }
        }
    return ink ? double(solid) / ink : 0;
}

// Drawn at the scale, a third to a half of these captions' ink is solid; enlarged from 96 dpi
// with smoothing, under a tenth.
constexpr double MinSolidInk = 0.2;

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void controlsKeepTheirPlaces_data();
    void controlsKeepTheirPlaces();
    void captionsFitAtTheScale_data();
    void captionsFitAtTheScale();
    void noControlCoversAnother();
    void textIsDrawnAtTheScale_data();
    void textIsDrawnAtTheScale();
    void picturesComeFromSharperRenderings_data();
    void picturesComeFromSharperRenderings();
    void swatchStripLinesAreCrisp_data();
    void swatchStripLinesAreCrisp();

private:
    ProgramFixture program_;
    qreal scale_ = 1;
    QImage grab_[2], reference_[2];
    TForm* form(int i) const { return i == 0 ? static_cast<TForm*>(Form1) : AboutBox; }
};

void TestHighDpi::initTestCase()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));

    bool ok = false;
    scale_ = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    QVERIFY2(ok && scale_ > 1, "run with QT_SCALE_FACTOR set to a scale above 1");
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(form(i)->devicePixelRatioF(), scale_);
        grab_[i] = grabbed(form(i));
        reference_[i] = renderedAt96Dpi(form(i));
        QCOMPARE(grab_[i].size(), (QSizeF(form(i)->size()) * scale_).toSize());
    }
}

void TestHighDpi::cleanupTestCase()
{
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    program_.Finish();
}

void TestHighDpi::controlsKeepTheirPlaces_data()
{
    QTest::addColumn<int>("formIndex");
    QTest::addColumn<QString>("name");
    for (int i = 0; i < 2; ++i)
        for (TControl* c : allControls(form(i)))
            QTest::addRow("%s.%s", qPrintable(form(i)->Name()), qPrintable(c->Name())) << i << c->Name();
}

// Each control is drawn whole at the scale, inside its window and its parent.
void TestHighDpi::controlsKeepTheirPlaces()
{
    QFETCH(int, formIndex);
    QFETCH(QString, name);
    TForm* f = form(formIndex);
    TControl* c = f->FindChildControl(name);
    QVERIFY(c);
    const QRect logical = inForm(c);
    QVERIFY2(QRect(QPoint(0, 0), f->size()).contains(logical), "outside its window");
    if (TControl* parent = c->Parent(); parent && parent != f)
        QVERIFY2(inForm(parent).contains(logical), "outside its parent");
    QCOMPARE(c->Widget()->devicePixelRatioF(), scale_);
    QCOMPARE(grabbed(c->Widget()).size(), (QSizeF(logical.size()) * scale_).toSize());
}

void TestHighDpi::captionsFitAtTheScale_data()
{
    QTest::addColumn<int>("formIndex");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("name");
    for (int i = 0; i < 2; ++i)
        for (bool english : {false, true}) {
            if (english && i == 1)
                continue; // the About window has one language
            for (TControl* c : allControls(form(i)))
                if (!StripAccelerators(c->Caption()).isEmpty() && !dynamic_cast<TBitBtn*>(c) &&
                    (dynamic_cast<TLabel*>(c) || dynamic_cast<TRadioButton*>(c) || dynamic_cast<TButton*>(c) ||
                     dynamic_cast<TGroupBox*>(c)))
                    QTest::addRow("%s.%s %s", qPrintable(form(i)->Name()), qPrintable(c->Name()), english ? "English" : "Italian")
                        << i << english << c->Name();
        }
}

// Every caption's ink, rasterised at the scale, lies inside the room its control gives it:
// glyphs drawn at a larger size can come out wider than their advances at 96 dpi.
void TestHighDpi::captionsFitAtTheScale()
{
    QFETCH(int, formIndex);
    QFETCH(bool, english);
    QFETCH(QString, name);
    (english ? Form1->RadioButton7 : Form1->RadioButton6)->SetChecked(true);
    TControl* c = form(formIndex)->FindChildControl(name);
    QVERIFY(c);
    QWidget* w = c->Widget();
    const QString text = StripAccelerators(c->Caption());
    QRect room;
    int flags = Qt::TextSingleLine;
    if (auto* label = dynamic_cast<TLabel*>(c)) {
        room = label->contentsRect();
        flags = int(label->alignment()) | Qt::TextWordWrap;
    } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        flags |= Qt::AlignLeft | Qt::AlignVCenter;
    } else if (auto* button = dynamic_cast<TButton*>(c)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2;
        room = button->rect().adjusted(margin, margin, -margin, -margin);
        flags |= Qt::AlignCenter;
    } else {
        // A group box's title starts 8 pixels in and must end before the frame's right side.
        room = QRect(8, 0, w->width() - 16, w->height());
        flags |= Qt::AlignLeft | Qt::AlignTop;
    }
    QVERIFY(!room.isEmpty());

    // Drawn unclipped, with room around it to spill into.
    const QSize canvas = w->size() * 3;
    QImage image = blank((QSizeF(canvas) * scale_).toSize(), scale_, Qt::white);
    {
        QPainter p(&image);
        p.setFont(w->font());
        p.setPen(Qt::black);
        p.drawText(room.translated(w->width(), w->height()), flags, text);
    }
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (channelDifference(image.pixel(x, y), qRgb(255, 255, 255)) > 32) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    QVERIFY2(left <= right, "no ink");
    const QRect deviceRoom = pixelsTouchedBy(room.translated(w->width(), w->height()), scale_);
    const QRect ink(QPoint(left, top), QPoint(right, bottom));
    QVERIFY2(deviceRoom.contains(ink), qPrintable(u"\"%1\" spans device pixels %2,%3..%4,%5, its room %6,%7..%8,%9"_s.arg(text)
                                                      .arg(ink.left())
                                                      .arg(ink.top())
                                                      .arg(ink.right())
                                                      .arg(ink.bottom())
                                                      .arg(deviceRoom.left())
                                                      .arg(deviceRoom.top())
                                                      .arg(deviceRoom.right())
                                                      .arg(deviceRoom.bottom())));
}

// Siblings share at most an edge, as the swatches do, or one is a frame drawn around others
// that are not its children: the radio buttons' captioned group, the preview's group box, the
// bevel around the value labels.
void TestHighDpi::noControlCoversAnother()
{
    for (int i = 0; i < 2; ++i) {
        std::vector<TControl*> parents{form(i)};
        for (TControl* c : allControls(form(i)))
            parents.push_back(c);
        for (TControl* parent : parents) {
            const std::vector<TControl*>& kids = parent->Controls();
            for (std::size_t a = 0; a < kids.size(); ++a)
                for (std::size_t b = a + 1; b < kids.size(); ++b) {
                    const QRect ra = wholePixelsOf(inForm(kids[a]), scale_), rb = wholePixelsOf(inForm(kids[b]), scale_);
                    const QRect both = ra & rb;
                    if (both.isEmpty() || std::min(both.width(), both.height()) <= std::ceil(scale_))
                        continue;
                    auto frames = [](TControl* outer, const QRect& ro, const QRect& ri) {
                        return (dynamic_cast<TGroupBox*>(outer) || dynamic_cast<TBevel*>(outer)) && outer->Controls().empty() &&
                               ro.contains(ri);
                    };
                    const bool framed = frames(kids[a], ra, rb) || frames(kids[b], rb, ra);
                    QVERIFY2(framed, qPrintable(u"%1 and %2 overlap"_s.arg(kids[a]->Name(), kids[b]->Name())));
                }
        }
    }
}

void TestHighDpi::textIsDrawnAtTheScale_data()
{
    QTest::addColumn<int>("formIndex");
    QTest::addColumn<QString>("name");
    QTest::newRow("the tag, Arial on white, two lines") << 0 << u"LabelStringa"_s;
    QTest::newRow("the longest preview line, Times New Roman") << 0 << u"Label2"_s;
    QTest::newRow("a caption in the System face") << 0 << u"Label15"_s;
    QTest::newRow("the About window's version, bold") << 1 << u"Version"_s;
}

// The label's text is the text drawn at this scale with the label's font, not a 96-dpi picture
// of it enlarged: an enlarged one has blurred or stepped edges and fewer solid pixels.
void TestHighDpi::textIsDrawnAtTheScale()
{
    QFETCH(int, formIndex);
    QFETCH(QString, name);
    Form1->RadioButton6->SetChecked(true);
    auto* label = dynamic_cast<TLabel*>(form(formIndex)->FindChildControl(name));
    QVERIFY(label);
    QVERIFY(!label->text().isEmpty());
    const QImage seen = grabbed(label);
    const QColor background = label->palette().color(label->backgroundRole());
    const QColor ink = label->palette().color(label->foregroundRole());

    QImage direct = blank(seen.size(), scale_, background);
    {
        QPainter p(&direct);
        p.setFont(label->font());
        p.setPen(ink);
        p.drawText(label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
    }
    QImage enlarged = renderedAt96Dpi(label).scaled(seen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage stepped = renderedAt96Dpi(label).scaled(seen.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);

    const auto [largest, mean] = difference(seen, direct);
    QVERIFY2(largest <= 2, qPrintable(u"differs from the text drawn at this scale by up to %1"_s.arg(largest)));
    const double share = solidInkShare(seen, ink.rgb(), background.rgb());
    QVERIFY2(share >= MinSolidInk, qPrintable(u"only %1 of the ink is solid"_s.arg(share)));
    // The measures tell an enlarged picture apart at this scale.
    QVERIFY2(solidInkShare(enlarged, ink.rgb(), background.rgb()) < MinSolidInk, "a blurred enlargement looks as solid");
    QVERIFY2(difference(stepped, direct).second > 4 * mean + 2, "a stepped enlargement looks as close");
    QVERIFY2(difference(enlarged, direct).second > 4 * mean + 2, "a blurred enlargement looks as close");
}

void TestHighDpi::picturesComeFromSharperRenderings_data()
{
    QTest::addColumn<int>("formIndex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::newRow("the main window's logo") << 0 << u"Image1"_s << u"logo"_s;
    QTest::newRow("the About window's logo") << 1 << u"ProgramIcon"_s << u"logo"_s;
    QTest::newRow("the About window's icon") << 1 << u"Image1"_s << u"MAINICON"_s;
}

// A picture with sharper renderings is drawn from the smallest one at least as dense as the
// screen, reduced to fit; at that rendering's own scale it is copied pixel for pixel.
void TestHighDpi::picturesComeFromSharperRenderings()
{
    QFETCH(int, formIndex);
    QFETCH(QString, name);
    QFETCH(QString, picture);
    auto* image = dynamic_cast<TImage*>(form(formIndex)->FindChildControl(name));
    QVERIFY(image);
    const int density = scale_ <= 2 ? 2 : 3;
    const QPixmap sharper(u":/pictures/%1@%2x.png"_s.arg(picture).arg(density));
    QVERIFY(!sharper.isNull());
    const QSize size = image->Picture().deviceIndependentSize().toSize();
    QVERIFY(sharper.width() >= size.width() * density && sharper.height() >= size.height() * density);
    const QSize deviceSize = (QSizeF(size) * scale_).toSize();
    const QImage seen = grabbed(image).copy(QRect(QPoint(0, 0), deviceSize));
    const QColor background = image->palette().color(image->backgroundRole());

    auto drawn = [&](const QPixmap& source) {
        QImage out = blank(deviceSize, scale_, background);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(QPoint(0, 0), size), source);
        return out;
    };
    const QImage fromSharper = drawn(sharper);
    const QImage fromBitmap = drawn(image->Picture());

    const auto [largest, mean] = difference(seen, fromSharper);
    if (sharper.size() == deviceSize)
        QCOMPARE(largest, 0);
    else
        QVERIFY2(largest <= 2, qPrintable(u"differs from the sharper rendering by up to %1"_s.arg(largest)));
    const double fromBitmapMean = difference(seen, fromBitmap).second;
    QVERIFY2(fromBitmapMean > 4 * mean + 2,
             qPrintable(u"as close to the enlarged bitmap (%1) as to the sharper rendering (%2)"_s.arg(fromBitmapMean).arg(mean)));
}

void TestHighDpi::swatchStripLinesAreCrisp_data()
{
    QTest::addColumn<bool>("across");
    QTest::addColumn<int>("cell");
    QTest::newRow("across the strip") << true << 0;
    for (int k = 1; k <= 16; ++k)
        QTest::addRow("down swatch %d", k) << false << k;
}

// Along a line through the strip the same colours follow one another as at 96 dpi, each as
// many pixels long as the scale makes it (rounded either way), with no blended pixels between:
// the panel's border, each swatch's outline, the swatch. The separators between swatches are
// all one width.
void TestHighDpi::swatchStripLinesAreCrisp()
{
    QFETCH(bool, across);
    QFETCH(int, cell);
    const QRect strip = inForm(Form1->Panel3);
    QPoint from, step;
    int length;
    if (across) {
        from = QPoint(strip.left() - 2, strip.top() + strip.height() / 2);
        step = QPoint(1, 0);
        length = strip.width() + 4;
    } else {
        TControl* swatch = Form1->Panel3->Controls().at(std::size_t(cell - 1));
        from = QPoint(inForm(swatch).center().x(), strip.top() - 2);
        step = QPoint(0, 1);
        length = strip.height() + 4;
    }
    const std::vector<Run> expected = runsAlong(reference_[0], from, step, length);
    const QPoint deviceFrom(int(std::floor((from.x() + 0.5 * step.y()) * scale_)), int(std::floor((from.y() + 0.5 * step.x()) * scale_)));
    const std::vector<Run> seen = runsAlong(grab_[0], deviceFrom, step, int(std::floor(length * scale_)));
    const QString both = u"\n   96 dpi: %1\n   scaled: %2"_s.arg(describe(expected), describe(seen));

    QVERIFY2(seen.size() == expected.size(), qPrintable(u"other colours"_s + both));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        QVERIFY2(seen[i].colour == expected[i].colour, qPrintable(u"other colours"_s + both));
        // The first and the last run continue beyond the line.
        if (i == 0 || i + 1 == seen.size())
            continue;
        const double want = expected[i].length * scale_;
        QVERIFY2(seen[i].length >= std::floor(want) && seen[i].length <= std::ceil(want),
                 qPrintable(u"run %1 is %2 pixels, not %3"_s.arg(i).arg(seen[i].length).arg(want) + both));
    }
    if (across) {
        // A separator is a black run between two swatches that are not black themselves.
        std::vector<int> widths;
        const QRgb black = qRgb(0, 0, 0) & RGB_MASK, border = seen[1].colour;
        for (std::size_t i = 1; i + 1 < seen.size(); ++i)
            if (seen[i].colour == black && seen[i - 1].colour != black && seen[i - 1].colour != border && seen[i + 1].colour != border)
                widths.push_back(seen[i].length);
        QCOMPARE(widths.size(), std::size_t(14));
        QVERIFY2(std::all_of(widths.begin(), widths.end(), [&](int w) { return w == widths.front(); }),
                 qPrintable(u"separators of different widths"_s + both));
    }
}

QTEST_MAIN(TestHighDpi)
#include "tst_highdpi.moc"
