// SPDX-License-Identifier: GPL-3.0-or-later
// Readable in every palette: in grabs of both windows (in both languages), the menu, a preview line's
// tooltip and the note under the tag field, every text that reads at least 4.5:1 in the light palette the
// layouts were made for still does in a light palette (qt6ct's "airy"), a dark one (qt6ct's "darker") and a
// high-contrast one (white on black, themes/highcontrast.conf) and one whose own texts barely stand out
// from their grounds (themes/faint.conf), each set while the program runs. A run with
// TST_THEME set has the same scheme given at start by the qt6ct platform theme instead. Texts below 4.5:1 by
// the layout's own choice (the red and lime ends of the sliders) and the menu's grey entries are left out.
// The contrast is read off the pixels, by the WCAG formula worked out here: the ground is the commonest
// colour in the text's box, the text the pixel that stands out from it most. Back in the palette it started
// with, every window is drawn as it was, pixel for pixel.
#include "hintwindow.h"
#include "programfixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QStyleOptionButton>
#include <QtTest>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr double Readable = 4.5;

double linear(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A palette as a qt6ct colour scheme file gives it: each group's colours in the order of QPalette's roles.
QPalette schemePalette(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QPalette p;
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active_colors=", QPalette::Active}, {"inactive_colors=", QPalette::Inactive}, {"disabled_colors=", QPalette::Disabled}};
    for (const QByteArray& line : f.readAll().split('\n'))
        for (const auto& [key, group] : groups)
            if (line.startsWith(key)) {
                const QList<QByteArray> colours = line.mid(qstrlen(key)).split(',');
                for (int role = 0; role < colours.size() && role < QPalette::NColorRoles; ++role)
                    p.setColor(group, QPalette::ColorRole(role), QColor::fromString(QString::fromLatin1(colours[role].trimmed())));
            }
    return p;
}

// A text as it is drawn: where to find it and whether the layout keeps it readable.
struct Text {
    QString name;
    QRect box; // in the picture's coordinates
    bool held; // false for a text below 4.5:1 by the layout's own choice, and for grey menu entries
};

struct Reading {
    double ratio;
    QRgb text, ground;
};

Reading read(const QImage& picture, const QRect& box)
{
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[picture.pixel(x, y) & RGB_MASK];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    Reading r{1.0, ground, ground};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double c = contrast(it.key(), ground); c > r.ratio) {
            r.ratio = c;
            r.text = it.key();
        }
    return r;
}

// The ends of the red and green sliders, red and lime on the button face, are below 4.5:1 as the layout
// has them; so is the preview's active link, red on the silver page the program starts with.
const QStringList belowByDesign = {u"Label6"_s, u"Label7"_s, u"Label9"_s, u"Label10"_s, u"Label4"_s};

// The texts of a form and where they stand in its picture.
QList<Text> formTexts(TForm* form, const QStringList& names)
{
    QList<Text> texts;
    for (const QString& name : names) {
        TControl* c = form->FindChildControl(name);
        if (!c)
            return {};
        QWidget* w = c->Widget();
        QRect box = w->rect();
        if (auto* group = dynamic_cast<TGroupBox*>(c)) {
            // The caption, on the ground the box clears for it on its frame.
            const QFontMetrics fm(w->font());
            box = QRect(8, 0, fm.horizontalAdvance(StripAccelerators(group->Caption())), fm.height());
        } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
            // The caption, not the check mark.
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            box = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
        } else if (dynamic_cast<TBitBtn*>(c)) {
            // The caption, right of the glyph, inside the frame.
            box = QRect(24, 4, w->width() - 28, w->height() - 8);
        } else if (dynamic_cast<TButton*>(c)) {
            box = w->rect().adjusted(3, 3, -3, -3);
        }
        texts.append({form->Name() + u'.' + name, box.translated(w->mapTo(form, QPoint())), !belowByDesign.contains(name)});
    }
    return texts;
}

const QStringList mainTexts = {
    u"GroupBox1"_s,    u"GroupBox2"_s,    u"GroupBox3"_s,    u"GroupBox4"_s,    u"GroupBox5"_s,    u"RadioGroup1"_s,  u"Label5"_s,
    u"Label6"_s,       u"Label7"_s,       u"Label8"_s,       u"Label9"_s,       u"Label10"_s,      u"Label11"_s,      u"RLabel"_s,
    u"GLabel"_s,       u"BLabel"_s,       u"Label15"_s,      u"LabelStringa"_s, u"Label1"_s,       u"Label2"_s,       u"Label3"_s,
    u"Label4"_s,       u"RadioButton1"_s, u"RadioButton2"_s, u"RadioButton3"_s, u"RadioButton4"_s, u"RadioButton5"_s, u"RadioButton6"_s,
    u"RadioButton7"_s, u"Button1"_s,      u"Button2"_s,      u"Button3"_s};
const QStringList aboutTexts = {u"Version"_s, u"Copyright"_s, u"Comments"_s, u"Label1"_s, u"OKButton"_s};

// The program's tooltips show in the application's hint window.
QWidget* shownTooltip()
{
    THintWindow* tip = Application->HintWindow();
    return tip && tip->isVisible() ? tip : nullptr;
}

// The menu, by the right button on the tag field; null if it did not open.
QMenu* openMenu()
{
    QWidget* field = Form1->LabelStringa;
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(10, 10), field->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(field, &press);
    QMenu* menu = Form1->PopupMenu1->Menu();
    return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}

// The tooltip of the pointer at rest on the normal-text line; null if none showed.
QWidget* openTooltip()
{
    QHelpEvent rest(QEvent::ToolTip, QPoint(20, 8), Form1->Label1->mapToGlobal(QPoint(20, 8)));
    QApplication::sendEvent(Form1->Label1, &rest);
    QWidget* tip = nullptr;
    return QTest::qWaitFor([&tip] { return (tip = shownTooltip()) != nullptr; }) ? tip : nullptr;
}

// The note after a paste with no colour in it; null if it did not show. The clipboard is emptied again.
QWidget* openNote()
{
    QGuiApplication::clipboard()->setText(u"no colours here"_s);
    Form1->PasteItem->Click();
    QGuiApplication::clipboard()->clear();
    THintWindow* note = Form1->NoteWindow;
    return QTest::qWaitFor([note] { return note->isVisible(); }) ? note : nullptr;
}

// As a desktop changes it: the windows hear of it through the event loop.
void changePalette(const QPalette& p)
{
    QApplication::setPalette(p);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QImage picture(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_Themes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void themeGivenAtStart();
    void textsReadAsTheLayoutMeant();
    void textsReadable_data();
    void textsReadable();
    void backInTheFirstPaletteAsBefore();

private:
    // Every text of the windows, the menu, the tooltip and the note in the palette in use, by name.
    bool readAll(std::map<QString, std::pair<Reading, bool>>& out, QString& why);
    std::map<QString, QImage> windowPictures();
    std::map<QString, QImage> popupPictures();

    ProgramFixture program_;
    QPalette startPalette_;
    std::map<QString, QImage> startPictures_;
    std::map<QString, QImage> startPopups_;
};

void tst_Themes::initTestCase()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    startPalette_ = QApplication::palette();
    // Taken while hidden, as at the end: no window is active, so no focus is drawn.
    startPictures_ = windowPictures();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    startPopups_ = popupPictures();
    QCOMPARE(startPopups_.size(), 3u);
}

void tst_Themes::cleanupTestCase()
{
    changePalette(startPalette_);
    program_.Finish();
}

std::map<QString, QImage> tst_Themes::windowPictures()
{
    // English first: the first preview line reads a little differently in Italian once a language was chosen.
    std::map<QString, QImage> pictures;
    Form1->RadioButton7->SetChecked(true);
    pictures[u"main-en"_s] = picture(Form1);
    Form1->RadioButton6->SetChecked(true);
    pictures[u"main-it"_s] = picture(Form1);
    pictures[u"about"_s] = picture(AboutBox);
    return pictures;
}

std::map<QString, QImage> tst_Themes::popupPictures()
{
    std::map<QString, QImage> pictures;
    if (QMenu* menu = openMenu()) {
        pictures[u"menu"_s] = picture(menu);
        menu->hide();
    }
    if (QWidget* tip = openTooltip()) {
        pictures[u"tooltip"_s] = picture(tip);
        Application->HintWindow()->ReleaseHint();
    }
    if (QWidget* note = openNote()) {
        pictures[u"note"_s] = picture(note);
        Form1->NoteWindow->ReleaseHint();
    }
    return pictures;
}

// In a run of its own the scheme given at start is the palette the program starts in.
void tst_Themes::themeGivenAtStart()
{
    const QString scheme = qEnvironmentVariable("TST_THEME");
    if (scheme.isEmpty()) {
        // No theme: Qt's own palette, the one the layouts were made for.
        QVERIFY(DesignPaletteInUse());
        return;
    }
    const QPalette given = schemePalette(scheme);
    QVERIFY2(given.color(QPalette::Window).isValid(), qPrintable(scheme));
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::Base, QPalette::ToolTipBase})
        QCOMPARE(startPalette_.color(QPalette::Active, role), given.color(QPalette::Active, role));
    QVERIFY(!DesignPaletteInUse());
}

bool tst_Themes::readAll(std::map<QString, std::pair<Reading, bool>>& out, QString& why)
{
    out.clear();
    const auto take = [&out](const QImage& image, const QList<Text>& texts, const QString& suffix) {
        for (const Text& t : texts)
            out[t.name + suffix] = {read(image, t.box), t.held};
    };
    for (bool english : {false, true}) {
        (english ? Form1->RadioButton7 : Form1->RadioButton6)->SetChecked(true);
        const QString language = english ? u" (en)"_s : u" (it)"_s;
        take(picture(Form1), formTexts(Form1, mainTexts), language);
        take(picture(AboutBox), formTexts(AboutBox, aboutTexts), language);

        // The menu's grey entries as they are.
        QMenu* menu = openMenu();
        if (!menu) {
            why = u"no menu"_s;
            return false;
        }
        QList<Text> entries;
        for (QAction* a : menu->actions())
            // A separator is a line, no text; a hidden entry draws nothing.
            if (!a->isSeparator() && a->isVisible())
                entries.append({u"menu: "_s + a->text(), menu->actionGeometry(a).adjusted(2, 1, -2, -1), a->isEnabled()});
        take(picture(menu), entries, language);
        menu->hide();

        QWidget* tip = openTooltip();
        if (!tip) {
            why = u"no tooltip"_s;
            return false;
        }
        take(picture(tip), {{u"tooltip"_s, tip->rect().adjusted(2, 2, -2, -2), true}}, language);
        Application->HintWindow()->ReleaseHint();

        QWidget* note = openNote();
        if (!note) {
            why = u"no note"_s;
            return false;
        }
        take(picture(note), {{u"note"_s, note->rect().adjusted(2, 2, -2, -2), true}}, language);
        Form1->NoteWindow->ReleaseHint();
    }
    Form1->RadioButton6->SetChecked(true);
    return true;
}

// In the palette the layouts were made for, the texts the layout keeps readable read at least 4.5:1 and
// the ends it chose below do not: the test's list of what is held matches the windows.
void tst_Themes::textsReadAsTheLayoutMeant()
{
    if (!qEnvironmentVariableIsEmpty("TST_THEME"))
        QSKIP("the palette the layouts were made for is the one without a theme");
    std::map<QString, std::pair<Reading, bool>> readings;
    QString why;
    QVERIFY2(readAll(readings, why), qPrintable(why));
    int below = 0;
    for (const auto& [name, reading] : readings) {
        const auto& [r, held] = reading;
        if (held)
            QVERIFY2(r.ratio >= Readable, qPrintable(u"%1: %2:1"_s.arg(name).arg(r.ratio)));
        else if (!name.startsWith(u"menu: "_s)) {
            QVERIFY2(r.ratio < Readable, qPrintable(u"%1: %2:1"_s.arg(name).arg(r.ratio)));
            ++below;
        }
    }
    QCOMPARE(below, 2 * int(belowByDesign.size()));
}

void tst_Themes::textsReadable_data()
{
    QTest::addColumn<QString>("scheme");
    // As it starts: with no theme, the palette the layouts were made for; else the theme's.
    QTest::newRow("as it starts") << QString();
    if (!qEnvironmentVariableIsEmpty("TST_THEME"))
        return;
    QTest::newRow("light, set while it runs") << u"/usr/share/qt6ct/colors/airy.conf"_s;
    QTest::newRow("dark, set while it runs") << u"/usr/share/qt6ct/colors/darker.conf"_s;
    QTest::newRow("high contrast, set while it runs") << QStringLiteral(TST_THEMES "/highcontrast.conf");
    QTest::newRow("faint texts of its own, set while it runs") << QStringLiteral(TST_THEMES "/faint.conf");
}

void tst_Themes::textsReadable()
{
    QFETCH(QString, scheme);
    if (!scheme.isEmpty()) {
        const QPalette p = schemePalette(scheme);
        QVERIFY2(p.color(QPalette::Window).isValid(), qPrintable(scheme + u": no scheme there; ./test installs qt6ct"_s));
        changePalette(p);
        QVERIFY(!DesignPaletteInUse());
    }
    std::map<QString, std::pair<Reading, bool>> readings;
    QString why;
    const bool all = readAll(readings, why);
    changePalette(startPalette_);
    QVERIFY2(all, qPrintable(why));
    QStringList faint;
    // The tooltips keep the scheme's ground, whatever colour their text takes.
    const QPalette palette = scheme.isEmpty() ? startPalette_ : schemePalette(scheme);
    const QList<QRgb> tipGrounds = {palette.color(QPalette::Active, QPalette::ToolTipBase).rgb() & RGB_MASK,
                                    palette.color(QPalette::Inactive, QPalette::ToolTipBase).rgb() & RGB_MASK};
    for (const QString& tip : {u"tooltip (it)"_s, u"tooltip (en)"_s, u"note (it)"_s, u"note (en)"_s})
        QVERIFY2(tipGrounds.contains(readings.at(tip).first.ground),
                 qPrintable(tip + u" on "_s + QColor(readings.at(tip).first.ground).name()));
    for (const auto& [name, reading] : readings) {
        const auto& [r, held] = reading;
        if (held && r.ratio < Readable)
            faint << u"%1: %2:1, %3 on %4"_s.arg(name).arg(r.ratio, 0, 'f', 2).arg(QColor(r.text).name(), QColor(r.ground).name());
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u"; "_s)));
}

// After other palettes and back, the windows, the menu and the tooltips are drawn exactly as at start.
void tst_Themes::backInTheFirstPaletteAsBefore()
{
    for (const QString& scheme : {u"/usr/share/qt6ct/colors/airy.conf"_s, QStringLiteral(TST_THEMES "/faint.conf")}) {
        changePalette(schemePalette(scheme));
        QCOMPARE(popupPictures().size(), 3u);
    }
    changePalette(startPalette_);
    const std::map<QString, QImage> popups = popupPictures();
    for (const auto& [name, before] : startPopups_)
        QVERIFY2(popups.count(name) && popups.at(name) == before, qPrintable(name));
    Form1->hide();
    const std::map<QString, QImage> now = windowPictures();
    for (const auto& [name, before] : startPictures_)
        QVERIFY2(now.at(name) == before, qPrintable(name));
}

QTEST_MAIN(tst_Themes)
#include "tst_themes.moc"
