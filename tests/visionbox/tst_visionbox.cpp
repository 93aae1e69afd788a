// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-vision window: opened from the main window's menu in the caption language, its five previews
// drawn as each vision sees the page (checked against the published simulation, worked out here), its
// lines' tooltips and descriptions, following the colours while it is open, and how it closes and goes.
#include "Unit3.h"
#include "colortext.h"
#include "menukeys.h"
#include "programfixture.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QToolTip>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- the simulation, as published

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB; rows give red, green and blue.
using Matrix = std::array<std::array<double, 3>, 3>;
const Matrix Protanopia = {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
const Matrix Deuteranopia = {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Matrix Tritanopia = {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb rgbOf(const QString& hex)
{
    return {hex.mid(0, 2).toInt(nullptr, 16), hex.mid(2, 2).toInt(nullptr, 16), hex.mid(4, 2).toInt(nullptr, 16)};
}

QString hexOf(Rgb c)
{
    return u"%1%2%3"_s.arg(c.r, 2, 16, QChar(u'0')).arg(c.g, 2, 16, QChar(u'0')).arg(c.b, 2, 16, QChar(u'0')).toUpper();
}

double decode(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int encode(double linear)
{
    const double l = std::clamp(linear, 0.0, 1.0);
    const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return int(std::lround(c * 255));
}

double luminance(Rgb c)
{
    return 0.2126 * decode(c.r) + 0.7152 * decode(c.g) + 0.0722 * decode(c.b);
}

// The previews' visions in their order: 0 normal, 1 protanopia, 2 deuteranopia, 3 tritanopia, 4 achromatopsia.
Rgb seenAs(int preview, Rgb c)
{
    if (preview == 0)
        return c;
    if (preview == 4) {
        // The grey nearest in light, of all 256.
        const double y = luminance(c);
        int grey = 0;
        for (int g = 1; g < 256; ++g)
            if (std::abs(decode(g) - y) < std::abs(decode(grey) - y))
                grey = g;
        return {grey, grey, grey};
    }
    const Matrix& m = preview == 1 ? Protanopia : preview == 2 ? Deuteranopia : Tritanopia;
    const double in[3] = {decode(c.r), decode(c.g), decode(c.b)};
    int out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = encode(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]);
    return {out[0], out[1], out[2]};
}

// ---------------------------------------------------------------- the words of a line's contrast

double ratio(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString ratioText(double r, bool english)
{
    QString s = QString::number(r, 'f', 2);
    return (english ? s : s.replace(u'.', u',')) + u":1"_s;
}

// As the main window's preview lines word it: "Contrast with the background 4.72:1, AA; with the normal text ...".
QString contrastWords(const QStringList& seen, int line, bool english)
{
    const Rgb bg = rgbOf(seen[0]), text = rgbOf(seen[1]), ink = rgbOf(seen[line]);
    const double r = ratio(ink, bg);
    const QString verdict = r >= 7 ? u"AAA"_s : r >= 4.5 ? u"AA"_s : english ? u"fails AA"_s : u"non supera AA"_s;
    QString words =
        (english ? u"Contrast with the background %1, %2"_s : u"Contrasto con lo sfondo %1, %2"_s).arg(ratioText(r, english), verdict);
    if (line > 1) {
        const double t = ratio(ink, text);
        const QString apart = t >= 3 ? (english ? u"at least 3:1"_s : u"almeno 3:1"_s) : (english ? u"below 3:1"_s : u"sotto 3:1"_s);
        words += (english ? u"; with the normal text %1, %2"_s : u"; con il testo normale %1, %2"_s).arg(ratioText(t, english), apart);
    }
    return words;
}

// "background text link visited active" as #RRGGBB without the mark, and the tag that sets them.
QStringList colorsOf(const QString& five)
{
    return five.split(u' ');
}

QString tagOf(const QStringList& c)
{
    return u"<BODY BGCOLOR=#%1 TEXT=#%2 LINK=#%3 VLINK=#%4 ALINK=#%5>"_s.arg(c[0], c[1], c[2], c[3], c[4]);
}

QStringList seenColors(int preview, const QStringList& c)
{
    QStringList out;
    for (const QString& hex : c)
        out << hexOf(seenAs(preview, rgbOf(hex)));
    return out;
}

// The colours preview n's contrasts are worded on: those it shows, but the page's own under achromatopsia,
// whose reader meets each colour's luminance and not the rounded grey's.
QStringList judgedColors(int preview, const QStringList& c)
{
    return seenColors(preview == 4 ? 0 : preview, c);
}

const QString StartColors = u"C0C0C0 000000 0000FF 800080 FF0000"_s;
constexpr std::array<TColorSlot, 4> LineSlots = {slText, slLink, slVisitedLink, slActiveLink};

// Makes the main window the active one, as a click on it does; a transient window counts as active with
// its main window, so the check is on the application's own.
bool activateMain()
{
    Form1->activateWindow();
    return QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 5000);
}

void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

// The colours set as a user sets them: a tag pasted into the main window.
void paste(const QString& tag)
{
    QVERIFY(activateMain());
    QGuiApplication::clipboard()->setText(tag);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

QString tooltipOf(TLabel* line)
{
    QToolTip::hideText();
    const QPoint at(line->width() / 2, line->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, line->mapToGlobal(at));
    QApplication::sendEvent(line, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// How many pixels of an image lie within one step of a colour in each component.
int pixelsNear(const QImage& img, const QRect& r, Rgb c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += std::abs(p.red() - c.r) <= 1 && std::abs(p.green() - c.g) <= 1 && std::abs(p.blue() - c.b) <= 1;
        }
    return n;
}

// How the windows go: the event loop's turn at each one's hiding.
class WindowsGoing : public QObject {
public:
    struct Hiding {
        QWidget* window;
        int turn;
        bool operator==(const Hiding&) const = default;
    };
    QList<Hiding> hides;

    WindowsGoing()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] { ++turns_; });
        qApp->installEventFilter(this);
    }
    ~WindowsGoing() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            dynamic_cast<TForm*>(watched))
            hides.append({static_cast<QWidget*>(watched), turns_});
        return false;
    }

private:
    int turns_ = 0;
};

} // namespace

class tst_VisionBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placedBesideTheMainWindow_data();
    void placedBesideTheMainWindow();
    void init();
    void cleanup();

    void opensFromTheMenuInTheCaptionLanguage_data();
    void opensFromTheMenuInTheCaptionLanguage();
    void previewsShowEachVision_data();
    void previewsShowEachVision();
    void tooltipsAndDescriptionsPerVision_data();
    void tooltipsAndDescriptionsPerVision();
    void followsEveryChangeWhileOpen();
    void followsTheLanguage();
    void escapeCloseAndTheWindowManagerCloseIt();
    void minimisingTheMainWindowTakesItAlong();
    void exitAndCloseTakeItAwayWithBothWindows_data();
    void exitAndCloseTakeItAwayWithBothWindows();

private:
    // Opens it as a user does: the Menu key, Down to its entry, Return.
    bool openByKeys();

    ProgramFixture program_;
};

void tst_VisionBox::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    QGuiApplication::clipboard()->clear();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_VisionBox::cleanup()
{
    QToolTip::hideText();
    program_.Finish();
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    // It went with the other windows.
    QVERIFY(!VisionBox);
}

bool tst_VisionBox::openByKeys()
{
    if (!activateMain())
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
    if (!QTest::qWaitFor([] { return Form1->PopupMenu1->Shown(); }, 2000))
        return false;
    if (!ChooseByKeys({}, Form1->VisionItem->MenuAction()))
        return false;
    return QTest::qWaitFor(
        [] {
            return VisionBox && VisionBox->isVisible() && QApplication::activeWindow() == VisionBox &&
                   QApplication::focusWidget() == VisionBox->Button1;
        },
        5000);
}

void tst_VisionBox::opensFromTheMenuInTheCaptionLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("button");
    // The layout's first preview line reads "Testo normale." until a language is chosen, as the main window's does.
    QTest::newRow("Italian, at start") << false << u"Visione dei colori"_s
                                       << QStringList{u"Normale"_s, u"Protanopia"_s, u"Deuteranopia"_s, u"Tritanopia"_s, u"Acromatopsia"_s}
                                       << QStringList{u"Testo normale."_s, u"Link ad un sito non ancora visitato."_s,
                                                      u"Link ad un sito gi\u00E0 visitato."_s, u"Link attivo."_s}
                                       << u"&Chiudi"_s;
    QTest::newRow("English") << true << u"Color vision"_s
                             << QStringList{u"Normal"_s, u"Protanopia"_s, u"Deuteranopia"_s, u"Tritanopia"_s, u"Achromatopsia"_s}
                             << QStringList{u"Normal text."_s, u"Link to unvisited site."_s, u"Link to visited site"_s, u"Active link"_s}
                             << u"&Close"_s;
}

void tst_VisionBox::opensFromTheMenuInTheCaptionLanguage()
{
    QFETCH(bool, english);
    QFETCH(QString, caption);
    QFETCH(QStringList, names);
    QFETCH(QStringList, lines);
    QFETCH(QString, button);
    if (english)
        key(Qt::Key_N);
    // Nothing of it is made before it is asked for.
    QVERIFY(!VisionBox);
    QVERIFY(openByKeys());
    QCOMPARE(VisionBox->windowTitle(), caption);
    for (int n = 0; n < TVisionBox::PreviewCount; ++n) {
        QCOMPARE(VisionBox->VisionName(n)->Caption(), names[n]);
        QCOMPARE(QAccessible::queryAccessibleInterface(VisionBox->Preview(n))->text(QAccessible::Name), names[n]);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(VisionBox->Line(n, LineSlots[i])->Caption(), lines[i]);
    }
    QCOMPARE(VisionBox->Button1->Caption(), button);
    // Modeless and transient for the main window: a dialog frame above it, which keeps the main window usable.
    QCOMPARE(VisionBox->parentWidget(), static_cast<QWidget*>(Form1));
    QCOMPARE(VisionBox->windowType(), Qt::Dialog);
    QVERIFY(!(VisionBox->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(VisionBox->Button1));
    QWidget* const focused = Form1->focusWidget();
    QVERIFY(activateMain());
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QTest::mousePress(Form1->Shape16->Widget(), Qt::LeftButton, {}, {8, 8});
    QCOMPARE(Form1->LabelStringa->Caption(), u"<BODY BGCOLOR=#C0C0C0 TEXT=#FFFFFF LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    // Asked for again: the same window, in front.
    TVisionBox* first = VisionBox;
    QVERIFY(openByKeys());
    QCOMPARE(VisionBox, first);
    const auto forms = Application->Forms();
    QCOMPARE(std::count_if(forms.begin(), forms.end(), [](TForm* f) { return dynamic_cast<TVisionBox*>(f); }), 1);
}

void tst_VisionBox::previewsShowEachVision_data()
{
    QTest::addColumn<QString>("colors");
    QTest::newRow("the start colours") << StartColors;
    // Primaries and secondaries, where the three dichromacies part most.
    QTest::newRow("yellow page, saturated inks") << u"FFFF00 008000 FF00FF 00FFFF FF8000"_s;
    QTest::newRow("dark page, light inks") << u"102040 F0E0D0 40FF40 FF4040 4040FF"_s;
    // Values past the cube's edge in the linear simulation, clipped before they are encoded.
    QTest::newRow("clipped") << u"00FF00 FF0000 0000FF FFFFFF 000000"_s;
}

void tst_VisionBox::previewsShowEachVision()
{
    QFETCH(QString, colors);
    const QStringList c = colorsOf(colors);
    if (colors != StartColors)
        paste(tagOf(c));
    QCOMPARE(Form1->LabelStringa->Caption(), tagOf(c));
    QVERIFY(openByKeys());
    QVERIFY(QTest::qWaitForWindowExposed(VisionBox));
    for (int n = 0; n < TVisionBox::PreviewCount; ++n) {
        const QStringList seen = seenColors(n, c);
        TPanel* panel = VisionBox->Preview(n);
        const QImage img = panel->Widget()->grab().toImage();
        const QString what = u"preview %1 of %2"_s.arg(n).arg(colors);
        // The page's ground inside the bevels, between the lines and beside them.
        const Rgb ground = rgbOf(seen[0]);
        for (QPoint p : {QPoint(4, 4), QPoint(panel->Width() - 5, panel->Height() - 5), QPoint(2, panel->Height() / 2),
                         QPoint(panel->Width() / 2, 29)})
            QVERIFY2(
                pixelsNear(img, QRect(p, QSize(1, 1)), ground) == 1,
                qPrintable(what + u": the ground at (%1,%2) is %3, not %4"_s.arg(p.x()).arg(p.y()).arg(img.pixelColor(p).name(), seen[0])));
        for (int i = 0; i < 4; ++i) {
            TLabel* line = VisionBox->Line(n, LineSlots[i]);
            const QRect r(line->Left(), line->Top(), line->Width(), line->Height());
            // The glyphs' stems are drawn in the ink itself; the line's ground is the page's.
            QVERIFY2(pixelsNear(img, r, rgbOf(seen[1 + i])) >= 4,
                     qPrintable(what + u": line %1 has no pixels of #%2"_s.arg(i).arg(seen[1 + i])));
            QVERIFY2(pixelsNear(img, QRect(r.topLeft(), QSize(3, 3)), ground) == 9, qPrintable(what + u": line %1's ground"_s.arg(i)));
        }
    }
}

void tst_VisionBox::tooltipsAndDescriptionsPerVision_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("preview");
    QTest::addColumn<int>("line");      // 1 the normal text to 4 the active link
    QTest::addColumn<QString>("words"); // empty: as worked out here from the simulated colours, or the page's under achromatopsia
    // A few by hand: blue seen without red cones as #0059FF, 2.98:1 on the silver; red without green cones as #A39000.
    QTest::newRow("protanopia, unvisited link, Italian")
        << false << 1 << 2 << u"Contrasto con lo sfondo 2,98:1, non supera AA; con il testo normale 3,87:1, almeno 3:1"_s;
    QTest::newRow("deuteranopia, active link, English")
        << true << 2 << 4 << u"Contrast with the background 1.76:1, fails AA; with the normal text 6.55:1, at least 3:1"_s;
    QTest::newRow("tritanopia, visited link, English")
        << true << 3 << 3 << u"Contrast with the background 5.03:1, AA; with the normal text 2.29:1, below 3:1"_s;
    QTest::newRow("normal, normal text, Italian") << false << 0 << 1 << u"Contrasto con lo sfondo 11,54:1, AAA"_s;
    // Without colour vision the luminance itself is seen: the ratios of the page, not of its rounded greys (5.19, 2.22).
    QTest::newRow("achromatopsia, visited link, English")
        << true << 4 << 3 << u"Contrast with the background 5.18:1, AA; with the normal text 2.23:1, below 3:1"_s;
    for (bool english : {false, true})
        for (int n = 0; n < TVisionBox::PreviewCount; ++n)
            for (int line = 1; line <= 4; ++line)
                QTest::addRow("%s, preview %d, line %d", english ? "English" : "Italian", n, line) << english << n << line << QString();
}

void tst_VisionBox::tooltipsAndDescriptionsPerVision()
{
    QFETCH(bool, english);
    QFETCH(int, preview);
    QFETCH(int, line);
    QFETCH(QString, words);
    const QStringList seen = judgedColors(preview, colorsOf(StartColors));
    if (words.isEmpty())
        words = contrastWords(seen, line, english);
    if (english)
        key(Qt::Key_N);
    QVERIFY(openByKeys());
    TLabel* label = VisionBox->Line(preview, LineSlots[line - 1]);
    QCOMPARE(tooltipOf(label), words);
    // Written only while a screen reader listens, and at once when one starts.
    QVERIFY(label->accessibleDescription().isEmpty());
    QAccessible::setActive(true);
    auto inactiveAgain = qScopeGuard([] { QAccessible::setActive(false); });
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description), words);
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->Caption());
}

void tst_VisionBox::followsEveryChangeWhileOpen()
{
    QVERIFY(openByKeys());
    QAccessible::setActive(true);
    auto inactiveAgain = qScopeGuard([] { QAccessible::setActive(false); });
    QStringList c = colorsOf(StartColors);
    // The ground, the text and the active link as each preview shows them.
    auto shown = [](int n) {
        return QStringList{HtmlHex(VisionBox->Preview(n)->Color()), HtmlHex(VisionBox->Line(n, slText)->Font().Color),
                           HtmlHex(VisionBox->Line(n, slLink)->Font().Color), HtmlHex(VisionBox->Line(n, slVisitedLink)->Font().Color),
                           HtmlHex(VisionBox->Line(n, slActiveLink)->Font().Color)};
    };
    auto follows = [&](const QString& what) {
        for (int n = 0; n < TVisionBox::PreviewCount; ++n) {
            QVERIFY2(shown(n) == seenColors(n, c), qPrintable(u"%1: preview %2 shows %3"_s.arg(what).arg(n).arg(shown(n).join(u' '))));
            QCOMPARE(QAccessible::queryAccessibleInterface(VisionBox->Line(n, slActiveLink))->text(QAccessible::Description),
                     contrastWords(judgedColors(n, c), 4, false));
        }
    };
    follows(u"at the start"_s);
    // A step of a bar, while the focus is in the main window.
    QVERIFY(activateMain());
    QTest::keyClick(Form1->RedBar, Qt::Key_End);
    c[1] = u"FF0000"_s;
    follows(u"Red to its end"_s);
    // A swatch in another slot, a paste, an undo, a fix from the menu.
    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    QTest::mousePress(Form1->Shape12->Widget(), Qt::LeftButton, {}, {8, 8});
    c[0] = u"FFFF00"_s;
    follows(u"a yellow page"_s);
    paste(u"<body link=#00ff00 vlink=#123456>"_s);
    c[2] = u"00FF00"_s;
    c[3] = u"123456"_s;
    follows(u"a paste"_s);
    QTest::keyClick(Form1->RedBar, Qt::Key_Z, Qt::ControlModifier);
    c[2] = u"0000FF"_s;
    c[3] = u"800080"_s;
    follows(u"an undo"_s);
    Form1->FixAllAAItem->MenuAction()->trigger();
    c.clear();
    for (TColor color : ColorState.SlotColors)
        c << HtmlHex(color);
    QVERIFY(c[0] == u"FFFF00"_s && c[1] != u"FF0000"_s);
    follows(u"a fix"_s);
    // A tooltip on show is written again where it stands.
    QCOMPARE(tooltipOf(VisionBox->Line(1, slText)), contrastWords(seenColors(1, c), 1, false));
    // A change that comes with no input of the user's: a screen reader presses the black swatch.
    QAccessible::queryAccessibleInterface(Form1->Shape1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    c[0] = u"000000"_s;
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), contrastWords(seenColors(1, c), 1, false));
    QToolTip::hideText();
    // Closed, it is left as it was; shown again, it shows the colours of now.
    QTest::mouseClick(VisionBox->Button1, Qt::LeftButton);
    QTRY_VERIFY(VisionBox->isHidden());
    const QStringList before = shown(2);
    QTest::mousePress(Form1->Shape16->Widget(), Qt::LeftButton, {}, {8, 8});
    c[0] = u"FFFFFF"_s;
    QCOMPARE(shown(2), before);
    QVERIFY(openByKeys());
    follows(u"shown again"_s);
}

void tst_VisionBox::followsTheLanguage()
{
    QVERIFY(openByKeys());
    QAccessible::setActive(true);
    auto inactiveAgain = qScopeGuard([] { QAccessible::setActive(false); });
    const QStringList seen = seenColors(1, colorsOf(StartColors));
    TLabel* line = VisionBox->Line(1, slLink);
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Description), contrastWords(seen, 2, false));
    QCOMPARE(tooltipOf(line), contrastWords(seen, 2, false));
    // The tooltip stays up through the switch, as the main window's do.
    Form1->RadioButton7->Click();
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), contrastWords(seen, 2, true));
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Description), contrastWords(seen, 2, true));
    QCOMPARE(VisionBox->windowTitle(), u"Color vision"_s);
    QCOMPARE(VisionBox->VisionName(4)->Caption(), u"Achromatopsia"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(VisionBox->Preview(4))->text(QAccessible::Name), u"Achromatopsia"_s);
    QCOMPARE(line->Caption(), u"Link to unvisited site."_s);
    QCOMPARE(VisionBox->Button1->Caption(), u"&Close"_s);
    // Back in Italian: the first line as the main window writes it once a language is chosen.
    Form1->RadioButton6->Click();
    QCOMPARE(VisionBox->Line(3, slText)->Caption(), u"Test normale."_s);
    QCOMPARE(VisionBox->VisionName(4)->Caption(), u"Acromatopsia"_s);
    QCOMPARE(VisionBox->windowTitle(), u"Visione dei colori"_s);
}

void tst_VisionBox::escapeCloseAndTheWindowManagerCloseIt()
{
    // Escape, the Close button (by the mouse, by Space, by its letter) and the window manager's close each
    // hide it; the main window is active again and the program goes on.
    const QList<std::function<void()>> closes = {
        [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [] { QTest::mouseClick(VisionBox->Button1, Qt::LeftButton); },
        [] { QTest::keyClick(VisionBox->Button1, Qt::Key_Space); },
        [] { QTest::keyClick(VisionBox->Button1, Qt::Key_C); },
        [] { VisionBox->windowHandle()->close(); },
    };
    for (qsizetype i = 0; i < closes.size(); ++i) {
        QVERIFY(openByKeys());
        QVERIFY(VisionBox->Open());
        closes[i]();
        QTRY_VERIFY2(VisionBox && VisionBox->isHidden(), qPrintable(u"close %1"_s.arg(i)));
        QVERIFY(!VisionBox->Open());
        QVERIFY(Form1->isVisible());
    }
    // Other keys leave it up.
    QVERIFY(openByKeys());
    for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Left, Qt::Key_Down, Qt::Key_E, Qt::Key_N, Qt::Key_Z})
        QTest::keyClick(QApplication::focusWidget(), k);
    QVERIFY(VisionBox->isVisible());
}

void tst_VisionBox::minimisingTheMainWindowTakesItAlong()
{
    QVERIFY(openByKeys());
    const QPoint where = VisionBox->pos();
    Form1->showMinimized();
    QTRY_VERIFY(VisionBox->isHidden());
    // Hidden with the main window, it is still open: it follows a change made meanwhile.
    QVERIFY(VisionBox->Open());
    Form1->Shape16->Click();
    Form1->showNormal();
    QTRY_VERIFY(VisionBox->isVisible());
    QCOMPARE(VisionBox->pos(), where);
    QCOMPARE(VisionBox->windowState() & Qt::WindowMinimized, Qt::WindowStates());
    // Closed, it stays closed through a minimise and a restore.
    VisionBox->Button1->Click();
    QTRY_VERIFY(VisionBox->isHidden());
    Form1->showMinimized();
    Form1->showNormal();
    QTRY_VERIFY(Form1->isVisible() && !Form1->isMinimized());
    QCoreApplication::processEvents();
    QVERIFY(VisionBox->isHidden());
}

void tst_VisionBox::exitAndCloseTakeItAwayWithBothWindows_data()
{
    QTest::addColumn<bool>("exitButton");
    QTest::addColumn<int>("status");
    QTest::newRow("Exit") << true << 1;
    QTest::newRow("closing the main window") << false << 0;
}

void tst_VisionBox::exitAndCloseTakeItAwayWithBothWindows()
{
    QFETCH(bool, exitButton);
    QFETCH(int, status);
    // The main block's loop, with the About window and this one showing.
    QTimer::singleShot(0, Form1, [this, exitButton] {
        QVERIFY(openByKeys());
        Form1->Button2->Click();
        QVERIFY(QTest::qWaitForWindowExposed(AboutBox) && QTest::qWaitForWindowExposed(VisionBox));
        if (exitButton)
            QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        else
            Form1->close();
    });
    WindowsGoing going;
    QCOMPARE(Application->Run(), status);
    // Closing only ends the loop; the end of the main block hides the windows and destroys them.
    QWidget* const visionWindow = VisionBox;
    const QPointer<QWidget> vision = VisionBox;
    // The main block's end destroys the main window too: watched, not read after it has gone.
    const QPointer<QWidget> main = Form1;
    QVERIFY(vision);
    if (!exitButton) {
        QVERIFY(going.hides.isEmpty());
        Application->Shutdown();
    }
    QVERIFY(main.isNull() || main->isHidden());
    // Together: the three one right after the other, with no turn of the event loop between them.
    QCOMPARE(going.hides.size(), 3);
    QCOMPARE(QSet<QWidget*>({going.hides[0].window, going.hides[1].window, going.hides[2].window}).size(), 3);
    QVERIFY(going.hides.contains(WindowsGoing::Hiding{visionWindow, going.hides[0].turn}));
    QCOMPARE(going.hides[2].turn, going.hides[0].turn);
    if (!exitButton)
        QVERIFY(vision.isNull());
}

void tst_VisionBox::placedBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 1024);
    const QSize vision(980, 200);
    QTest::newRow("room on the right") << QRect(10, 100, 250, 460) << vision << screen << QPoint(260, 100);
    QTest::newRow("on the right, lowered to stay on the screen") << QRect(10, 900, 250, 100) << vision << screen << QPoint(260, 824);
    // The program's start: the main window in the middle of the screen.
    QTest::newRow("no room on the right: below") << QRect(350, 287, 580, 450) << vision << screen << QPoint(300, 737);
    QTest::newRow("below, moved in from the right edge") << QRect(700, 100, 580, 450) << vision << screen << QPoint(300, 550);
    QTest::newRow("room only on the left") << QRect(1030, 300, 250, 724) << vision << screen << QPoint(50, 300);
    QTest::newRow("no room anywhere: over it, on the screen") << QRect(100, 100, 1000, 900) << vision << screen << QPoint(100, 100);
    QTest::newRow("the second monitor's own edges")
        << QRect(1400, 50, 580, 450) << QSize(300, 200) << QRect(1280, 0, 1024, 768) << QPoint(1980, 50);
    QTest::newRow("just room on the right") << QRect(0, 0, 300, 100) << vision << screen << QPoint(300, 0);
    QTest::newRow("a pixel short on the right") << QRect(0, 0, 301, 100) << vision << screen << QPoint(0, 100);
}

void tst_VisionBox::placedBesideTheMainWindow()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, outer);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    const QPoint at = PlaceBeside(owner, outer, screen);
    QCOMPARE(at, expected);
    const QRect placed(at, outer);
    QVERIFY(screen.contains(placed));
    // Over the main window only where no side has room.
    if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()).startsWith("no room anywhere"))
        return;
    QVERIFY(!placed.intersects(owner));
}

QTEST_MAIN(tst_VisionBox)
#include "tst_visionbox.moc"
