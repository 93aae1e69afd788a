// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user meets it: built from its layout, driven with keys and the mouse.
#include "expectedtexts.h"
#include "programfixture.h"

#include "scrollbarparts.h"
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>

#include <QStyleOptionSlider>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Asks through the accessibility interface, so the answer is what a screen reader would be told
// and may differ from the caption. The interface pointer is used unchecked, so the widget must
// exist and have one.
QString name(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

// Counterpart of name() for the longer text: a preview line's contrast or a value label's
// component is read here, while the visible caption stays as it is.
QString description(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
}

// The swatches' colours in Italian, in the order of the presets.
const QString ItalianSwatchNames[] = {u"Nero"_s,        u"Marrone"_s, u"Verde"_s,  u"Oliva"_s, u"Blu marino"_s, u"Viola"_s,
                                      u"Verde acqua"_s, u"Argento"_s, u"Grigio"_s, u"Rosso"_s, u"Verde lime"_s, u"Giallo"_s,
                                      u"Blu"_s,         u"Fucsia"_s,  u"Ciano"_s,  u"Bianco"_s};

// Gives the six hex digits of one attribute from the tag on screen, or a null string when the
// attribute is absent, so that a comparison with digits fails cleanly.
QString tagAttr(const QString& attr)
{
    const QString tag = Form1->LabelStringa->Caption();
    // The leading space keeps LINK from matching inside VLINK or ALINK. The searched text is three
    // characters longer than the name, hence the + 3 below: " TEXT=#" has 7 characters and the
    // digits start right after them.
    const qsizetype i = tag.indexOf(u" "_s + attr + u"=#"_s);
    return i < 0 ? QString() : tag.mid(i + attr.size() + 3, 6);
}

// The three value labels as text. They are kept apart from barPositions() because labels and bars
// can disagree, and some tests make them disagree on purpose.
QStringList components()
{
    return {Form1->RLabel->Caption(), Form1->GLabel->Caption(), Form1->BLabel->Caption()};
}

// Where the three bars stand, in the order red, green, blue, to match components().
QList<int> barPositions()
{
    return {Form1->RedBar->Position(), Form1->GreenBar->Position(), Form1->BlueBar->Position()};
}

// A press in the swatch strip's client coordinates, delivered to the window so that it goes to
// whichever swatch is on top there.
void pressStrip(int x, Qt::MouseButton button = Qt::LeftButton)
{
    // The 1 steps over the panel's one-pixel border, so strip column 16 is panel column 17. Row 9
    // is that border plus 8, the middle of a 17-pixel swatch. The form needs a native window for
    // windowHandle(), so callers show it first.
    const QPoint at = Form1->Panel3->mapTo(Form1, QPoint(1 + x, 9));
    QTest::mousePress(Form1->windowHandle(), button, {}, at);
    QTest::mouseRelease(Form1->windowHandle(), button, {}, at);
}

// A run of picture rows that hold ink (any pixel not of the ground), with the columns the ink spans.
struct InkBand {
    // All four bounds are inclusive: the ink is right - left + 1 columns wide.
    int top, bottom, left, right;
};

// Scans the picture from top to bottom and joins neighbouring rows with ink into one band. Ink in
// rows 3 to 12 and 20 to 29 gives two bands, and a picture of plain ground gives an empty list. A
// line of text counts as one band as long as no blank row runs through it.
QList<InkBand> inkBands(const QImage& img, QColor ground)
{
    QList<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < img.height(); ++y) {
        // -1 means that no ink has been met in this row yet. Both values are set together at the
        // first inked pixel, so testing left alone is enough.
        int left = -1, right = -1;
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != ground) {
                if (left < 0)
                    left = x;
                // Moves on with each inked pixel, so after the row it holds the last one.
                right = x;
            }
        // A blank row closes the current band, and the next row with ink then opens a new one.
        if (left < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.append({y, y, left, right});
        // The reference is taken after the append, which may move the list's storage, and is used
        // up within this row.
        InkBand& b = bands.last();
        b.bottom = y;
        // The band takes the widest reach of its rows, so a short row in the middle of a letter
        // does not narrow it.
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right);
        inBand = true;
    }
    return bands;
}

// How the two windows go: the event loop's turn at each one's hiding, and any painting between the first and the second.
class WindowsGoing : public QObject {
public:
    // One window's hiding and the value of turns_ at that moment. Two equal turns mean that the
    // event loop did not wake between the two hidings.
    struct Hiding {
        QWidget* window;
        int turn;
    };
    // In the order in which the windows went.
    QList<Hiding> hides;
    // Paint events that came after the first window had gone and before the second did.
    int paintsBetween = 0;

    // Needs a running QApplication, because both the event dispatcher and qApp are used at once.
    // The dispatcher emits awake when it returns from a wait for events, which marks a turn. A
    // filter on qApp sees the events of the widgets without being installed on each of them.
    WindowsGoing()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] { ++turns_; });
        qApp->installEventFilter(this);
    }
    // The filter comes off while the object is still whole, before the QObject part is destroyed.
    ~WindowsGoing() override { qApp->removeEventFilter(this); }

    // Watches and returns false on every path, so the program receives its events just as it would
    // without the filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The application also passes events for objects that are not widgets, such as native
        // windows and timers. They must be left out before the static_cast below.
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // window() gives the top-level widget, so a repaint of a child control counts for its
        // window too.
        if (w->window() != Form1 && w->window() != AboutBox)
            return false;
        // Child widgets receive Hide events along with their window. isWindow() leaves those out,
        // so one hidden window makes one entry. Paint events count while exactly one entry exists,
        // that is, between the two hidings.
        if (event->type() == QEvent::Hide && w->isWindow())
            hides.append({w, turns_});
        else if (event->type() == QEvent::Paint && hides.size() == 1)
            ++paintsBetween;
        return false;
    }

private:
    // Counts from the moment the object is made. The number itself means nothing, and tests
    // compare two of them.
    int turns_ = 0;
};

// Reads a pixel by its place in a control. The image must be a picture of the whole form at one
// image pixel for each widget pixel, because the point is mapped to the form's coordinates and
// used directly.
QColor pixelAt(const QImage& img, TControl* c, QPoint inControl)
{
    // mapTo() goes through every parent between the control and the form, borders and group boxes
    // included.
    QPoint p = c->Widget()->mapTo(Form1, inControl);
    return img.pixelColor(p);
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration, with init() before
// and cleanup() after each one and each data row. A slot named with _data fills the table for the
// test of the same name. Tests therefore start from the program's start state and do not build on
// one another.
class tst_MainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startState();
    void startCaptions();
    void controlPlaces_data();
    void controlPlaces();
    void firstShowIsCentredWithFocusOnRedBar();
    void startPicture();
    void captionsFitInBothLanguages();

    void sliderKeys_data();
    void sliderKeys();
    void aBarStepWritesNoBar();
    void arrowAndTroughClicks();
    void thumbDragReachesEveryPosition();
    void eachSwatchAppliesTheColourItShows();
    void swatchesForEveryButton_data();
    void swatchesForEveryButton();
    void sharedSwatchColumnGoesToTheHigherSwatch();
    void slotButtonsByMouseArrowsAndLetters();
    void clickOnCheckedSlotRunsNothing();
    void workedSequenceThroughTheWindow();
    void editsStayInTheirSlot();

    void copyPlacesTheTagAsPlainText();
    void infoShowsOneAboutWindowAndEnterHidesIt();
    void languageSwitches();
    void languageByArrowKeys();
    void mnemonicsAreTheSameInBothLanguages();

    void screenReadersReadEveryControl();
    void screenReadersFollowTheLanguage();
    void tabCycleReachesEveryCommand();
    void autoScrollBarsFollowTheClientSize();
    void exitEndsTheLoopWithStatusOne();
    void closeEndsTheLoopWithStatusZero();

private:
    // A member rather than a local, because init() starts the program, the test uses it through
    // Form1 and AboutBox, and cleanup() finishes it.
    ProgramFixture program_;
};

// Starts the program without showing the main window. Tests that depend on focus, activation or
// exposure call Show() themselves, while the others work on the hidden form. When the start fails,
// the messages gathered so far become the failure text.
void tst_MainWindow::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
}

void tst_MainWindow::cleanup()
{
    // A message gathered while the test ran fails it here, even when the test's own checks passed.
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    program_.Finish();
}

// Looks at the program before anything is shown or pressed. The same state is kept in several
// places (the global tag, the label, the bars, the value labels and ColorState), and this test
// pins that they agree from the start.
void tst_MainWindow::startState()
{
    QCOMPARE(Application->MainForm(), Form1);
    QCOMPARE(Form1->LabelStringa->Caption(), DefaultTag);
    // Caption() and the widget's own text() are compared separately, so that what the program
    // believes it shows is also what Qt draws.
    QCOMPARE(Form1->LabelStringa->text(), DefaultTag);
    // BodyTag is a std::string held apart from the label, so the two could drift.
    // workedSequenceThroughTheWindow() compares them again after edits.
    QCOMPARE(QString::fromStdString(BodyTag), DefaultTag);
    QCOMPARE(components(), (QStringList{u"0"_s, u"0"_s, u"0"_s}));
    QCOMPARE(barPositions(), (QList<int>{0, 0, 0}));
    QCOMPARE(ColorState.EditSlot, slText);
    QVERIFY(Form1->RadioButton1->Checked());
    QVERIFY(Form1->RadioButton6->Checked());
    // Two independent radio sets are checked here: four of these five buttons belong to the colour
    // slots, and RadioButton7 belongs to the language.
    for (TRadioButton* rb : {Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4, Form1->RadioButton5, Form1->RadioButton7})
        QVERIFY(!rb->Checked());
    // The preview shows the default colours: the layout's green panel and black lines are never seen.
    QCOMPARE(Form1->Panel1->Color(), clSilver);
    QCOMPARE(Form1->Label1->Font().Color, clBlack);
    QCOMPARE(Form1->Label2->Font().Color, clBlue);
    QCOMPARE(Form1->Label3->Font().Color, clPurple);
    QCOMPARE(Form1->Label4->Font().Color, clRed);
    QVERIFY(Form1->isHidden());
    QVERIFY(AboutBox->isHidden());
    QCOMPARE(Form1->windowTitle(), u"Tintaro 1.0"_s);
    QCOMPARE(AboutBox->windowTitle(), u"Info"_s);
}

// Compares the start captions as one list, so a failure shows the first entry that differs.
void tst_MainWindow::startCaptions()
{
    // The order is that of the rows in CaptionTexts, since the loop below walks that table. A row
    // added or moved there needs the same change here.
    const QStringList expected = {u"Testo normale."_s,
                                  u"Link ad un sito non ancora visitato."_s,
                                  u"Link ad un sito già visitato."_s,
                                  u"Link attivo."_s,
                                  u"Valori RGB:"_s,
                                  u"Colori predefiniti:"_s,
                                  u"Istruzione HTML:"_s,
                                  u"&Esci"_s,
                                  u"Lingua:"_s,
                                  u"Comandi:"_s,
                                  u"&Copia"_s,
                                  u"Anteprima dei colori:"_s,
                                  u"Colore da modificare:"_s,
                                  u"&Testo normale"_s,
                                  u"&Sito non visitato"_s,
                                  u"Sito già &visitato"_s,
                                  u"&Link attivo"_s};
    QStringList shown;
    for (const CaptionText& row : CaptionTexts)
        shown << Form1->FindChildControl(QString::fromLatin1(row.control))->Caption();
    QCOMPARE(shown, expected);
    // These five captions have no row in the table, so they are checked one by one.
    QCOMPARE(Form1->RadioButton5->Caption(), u"&Background"_s);
    QCOMPARE(Form1->RadioButton6->Caption(), u"&Italiano"_s);
    QCOMPARE(Form1->RadioButton7->Caption(), u"E&nglish"_s);
    QCOMPARE(Form1->Button2->Caption(), u"&Info"_s);
    QCOMPARE(Form1->Label5->Caption(), u"freeware"_s);
    // "à" arrives as one character, not as bytes of another code page.
    QCOMPARE(Form1->Label3->text(), u"Link ad un sito gi\u00E0 visitato."_s);
}

// Each row holds left, top, width and height relative to the named parent. Label1 at 24, 16 in
// Panel1, which stands at 16, 256 in the form, is thus at 40, 272 in the form before client
// origins are added.
void tst_MainWindow::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("bounds");
    const struct {
        const char* name;
        const char* parent;
        int l, t, w, h;
    } rows[] = {
        {"Image1", "Form1", 320, 256, 113, 25},        {"Label5", "Form1", 320, 280, 113, 16},
        {"GroupBox1", "Form1", 8, 232, 273, 185},      {"Panel1", "Form1", 16, 256, 257, 153},
        {"Label1", "Panel1", 24, 16, 201, 16},         {"Label2", "Panel1", 16, 48, 225, 16},
        {"Label3", "Panel1", 24, 80, 201, 25},         {"Label4", "Panel1", 24, 112, 201, 16},
        {"GroupBox2", "Form1", 8, 8, 393, 153},        {"Bevel1", "GroupBox2", 320, 16, 65, 97},
        {"Label6", "GroupBox2", 8, 24, 8, 16},         {"Label7", "GroupBox2", 8, 56, 8, 16},
        {"Label8", "GroupBox2", 8, 88, 8, 16},         {"Label9", "GroupBox2", 280, 24, 24, 16},
        {"Label10", "GroupBox2", 280, 56, 24, 16},     {"Label11", "GroupBox2", 280, 88, 24, 16},
        {"RLabel", "GroupBox2", 328, 24, 49, 17},      {"GLabel", "GroupBox2", 328, 56, 49, 17},
        {"BLabel", "GroupBox2", 328, 88, 49, 17},      {"RedBar", "GroupBox2", 24, 24, 249, 17},
        {"GreenBar", "GroupBox2", 24, 56, 249, 17},    {"BlueBar", "GroupBox2", 24, 88, 249, 17},
        {"Panel3", "GroupBox2", 126, 125, 259, 19},    {"GroupBox3", "Form1", 8, 168, 561, 57},
        {"LabelStringa", "GroupBox3", 8, 16, 441, 33}, {"Button1", "GroupBox3", 464, 16, 89, 33},
        {"RadioGroup1", "Form1", 416, 8, 153, 153},    {"RadioButton1", "Form1", 432, 32, 129, 17},
        {"RadioButton2", "Form1", 432, 56, 129, 17},   {"RadioButton3", "Form1", 432, 80, 121, 17},
        {"RadioButton4", "Form1", 432, 104, 129, 17},  {"RadioButton5", "Form1", 432, 136, 121, 17},
        {"GroupBox4", "Form1", 448, 232, 121, 97},     {"RadioButton6", "GroupBox4", 16, 32, 105, 17},
        {"RadioButton7", "GroupBox4", 16, 56, 81, 17}, {"GroupBox5", "Form1", 328, 336, 241, 81},
        {"Button2", "GroupBox5", 8, 24, 105, 25},      {"Button3", "GroupBox5", 128, 24, 105, 49},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.parent) << QRect(r.l, r.t, r.w, r.h);
    // The swatches are 17 pixels wide but stand 16 apart, so neighbours share one column: Shape1
    // covers 0 to 16 and Shape2 covers 16 to 32. The last one ends at column 256, which makes 257
    // columns, and the border on both sides brings Panel3 to its width of 259.
    for (int n = 1; n <= 16; ++n)
        QTest::addRow("Shape%d", n) << u"Shape%1"_s.arg(n) << u"Panel3"_s << QRect(16 * (n - 1), 0, 17, 17);
}

// Checks each control twice: the place stored in its parent, and the place where its widget really
// lies in the form. The second catches a parent whose client area is shifted differently from what
// the layout assumes.
void tst_MainWindow::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, bounds);
    TControl* c = Form1->FindChildControl(name);
    QVERIFY(c);
    QCOMPARE(c->Parent()->Name(), parent);
    QCOMPARE(c->BoundsRect(), bounds);
    // On screen: Panel3's single-line border shifts its swatches by one pixel.
    const QPoint onForm = c->Widget()->mapTo(Form1, QPoint(0, 0));
    // A child's place counts from its parent's client origin, not from the parent's outer corner,
    // so that origin is added at each level.
    QPoint expected = bounds.topLeft() + c->Parent()->ClientOrigin();
    // Climbs to the form, adding each parent's place and the client origin of the parent above it.
    // For a direct child of the form the loop does not run, because the line above has already
    // added the form's origin.
    for (TControl* p = c->Parent(); p != Form1; p = p->Parent())
        expected += p->BoundsRect().topLeft() + p->Parent()->ClientOrigin();
    QCOMPARE(onForm, expected);
}

// Covers the first showing, with centring and focus, then a second showing that must not centre
// again.
void tst_MainWindow::firstShowIsCentredWithFocusOnRedBar()
{
    Form1->Show();
    // Focus is settled once the window is active, so the check of the focus widget has to wait for
    // that.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RedBar));
    const QRect screen = Form1->screen()->geometry();
    const QRect frame = Form1->frameGeometry();
    // The maximum with 0 is for a screen smaller than the window: the frame then starts at the
    // screen's edge instead of beyond it.
    QCOMPARE(frame.left(), std::max(0, (screen.width() - frame.width()) / 2));
    QCOMPARE(frame.top(), std::max(0, (screen.height() - frame.height()) / 2));
    QCOMPARE(Form1->ClientWidth(), 577);
    QCOMPARE(Form1->ClientHeight(), 425);
    // Right raises red to 1 at once: the text colour becomes 0x000001, TEXT reads #010000.
    QTest::keyClick(Form1->RedBar, Qt::Key_Right);
    // One key press has to reach four places: the component, the slot's colour, the tag and the
    // value label. TColor keeps red in its lowest byte while HTML writes red first, so red 1 is
    // 0x000001 in one and 010000 in the other.
    QCOMPARE(ColorState.RedValue, 1);
    QCOMPARE(ColorState.SlotColors[slText], 0x000001);
    QCOMPARE(tagAttr(u"TEXT"_s), u"010000"_s);
    QCOMPARE(Form1->RLabel->Caption(), u"1"_s);
    // Moved and shown again, the window stays where it was put.
    Form1->move(Form1->pos() + QPoint(13, 7));
    // The position is read back instead of computed, so an adjustment made by the window system
    // during the move does not matter.
    const QPoint moved = Form1->pos();
    Form1->hide();
    Form1->Show();
    QCOMPARE(Form1->pos(), moved);
}

// Draws the form into an image without showing it and checks chosen pixels, so it covers what is
// painted and not just the properties behind it.
void tst_MainWindow::startPicture()
{
    const QImage img = Form1->grab().toImage();
    // An image exactly as large as the client area also means one image pixel for each widget
    // pixel, which pixelAt() depends on.
    QCOMPARE(img.size(), QSize(577, 425));
    // Each swatch cell is filled with its preset, separated by black lines on shared columns.
    for (int n = 1; n <= 16; ++n) {
        // Shapes are numbered from 1 and SwatchTexts is indexed from 0, hence the n - 1 below.
        TShape* s = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_s.arg(n)));
        QCOMPARE(pixelAt(img, s, {8, 8}), QColor(u"#"_s + QLatin1String(SwatchTexts[n - 1].html)));
        // Columns 0 and 16 are the first and the last of the 17. Since neighbours share them, the
        // strip shows one black line between two colours and not two.
        QCOMPARE(pixelAt(img, s, {0, 8}), QColor(Qt::black));
        QCOMPARE(pixelAt(img, s, {16, 8}), QColor(Qt::black));
        QCOMPARE(pixelAt(img, s, {8, 0}), QColor(Qt::black));
    }
    // The preview stands in silver; each of the four lines shows ink of its colour.
    QCOMPARE(pixelAt(img, Form1->Panel1, {4, 4}), QColor(0xC0, 0xC0, 0xC0));
    const struct {
        TLabel* line;
        QColor ink;
    } lines[] = {{Form1->Label1, Qt::black},
                 {Form1->Label2, QColor(0, 0, 255)},
                 {Form1->Label3, QColor(128, 0, 128)},
                 {Form1->Label4, QColor(255, 0, 0)}};
    for (const auto& l : lines) {
        // The label's own corner has to show the page's silver, so the lines must not paint a
        // ground of their own.
        QCOMPARE(pixelAt(img, l.line, {0, 0}), QColor(0xC0, 0xC0, 0xC0));
        int ink = 0;
        // Counts pixels of exactly the line's colour. Blended pixels at the edges of letters do
        // not match, so the threshold asks for a modest number rather than a share of the area.
        for (int y = 0; y < l.line->Height(); ++y)
            for (int x = 0; x < l.line->Width(); ++x)
                ink += pixelAt(img, l.line, {x, y}) == l.ink;
        QVERIFY2(ink > 20, qPrintable(l.line->Name()));
    }
    // The value labels and the tag field are white.
    for (TLabel* white : {Form1->RLabel, Form1->GLabel, Form1->BLabel, Form1->LabelStringa})
        QCOMPARE(pixelAt(img, white, {1, 1}), QColor(Qt::white));
    // The logo stands at its place: its grey ground at the image's corner.
    QCOMPARE(pixelAt(img, Form1->Image1, {0, 0}), QColor(198, 198, 198));
}

// Two checks in one: the captions fit their controls in both languages, and the tag, which is too
// long for one line, is drawn as two whole, centred lines.
void tst_MainWindow::captionsFitInBothLanguages()
{
    // Round 0 is Italian and round 1 English, so the form stays in English afterwards. The tag
    // measured below is the same in both.
    for (int language = 0; language < 2; ++language) {
        (language ? Form1->RadioButton7 : Form1->RadioButton6)->SetChecked(true);
        for (const CaptionText& row : CaptionTexts) {
            TControl* c = Form1->FindChildControl(QString::fromLatin1(row.control));
            // The ampersand marks the shortcut letter and is not drawn, so it must not be counted
            // in the width.
            const QString shown = StripAccelerators(c->Caption());
            const QFontMetrics fm(c->Widget()->font());
            // The room for text depends on the kind of control: group boxes and buttons give up 8
            // pixels, a radio button gives up the part before its text, and a label has its full
            // width.
            int room = c->Width();
            if (dynamic_cast<TGroupBox*>(c))
                room -= 8;
            else if (auto* rb = dynamic_cast<TRadioButton*>(c)) {
                QStyleOptionButton opt;
                opt.initFrom(rb);
                // The left edge of the contents is where the style starts the text, after the
                // round mark and its gap. Asking the style keeps the check right when that mark
                // changes size.
                room -= rb->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, rb).left();
            } else if (dynamic_cast<TButton*>(c))
                room -= 8;
            // A label that sizes itself must be exactly as wide as its text, neither clipped nor
            // left at the width of the other language.
            if (auto* label = dynamic_cast<TLabel*>(c); label && label->AutoSize())
                QCOMPARE(label->Width(), fm.horizontalAdvance(shown));
            // The failure text names the control, the caption and both widths, because the loop
            // covers many controls and a bare false would not tell which one overflowed.
            QVERIFY2(fm.horizontalAdvance(shown) <= room,
                     qPrintable(u"%1 \"%2\": %3 > %4"_s.arg(c->Name(), shown).arg(fm.horizontalAdvance(shown)).arg(room)));
        }
    }
    // The tag breaks at a space onto a second centred line, and both lines fit the field's height: read
    // from a picture of the field as it draws, its rows of ink against the white ground.
    TLabel* field = Form1->LabelStringa;
    const QImage picture = field->grab().toImage();
    // Without this equality, the pixel columns of the picture could not be compared with the
    // widths that the font metrics give.
    QCOMPARE(picture.size(), field->size());
    const QList<InkBand> lines = inkBands(picture, Qt::white);
    QCOMPARE(lines.size(), 2);
    // Nothing cut off at the bottom: the last row of ink lies above the field's last pixel row.
    QVERIFY2(lines.last().bottom < picture.height() - 1,
             qPrintable(u"ink down to row %1 of %2"_s.arg(lines.last().bottom).arg(picture.height())));
    // The first line is the longest run of whole words that fits the field's width; the rest is the second.
    const QFontMetrics fm(field->font());
    // The tag has spaces between its attributes only, so its words are "<BODY" and one piece for
    // each of the five attributes.
    const QStringList words = DefaultTag.split(u' ');
    QString first = words[0];
    int taken = 1;
    // Tries each further word together with the space before it, the way a line is filled when
    // text wraps. The measure is taken inside contentsRect(), since a frame would leave less room
    // than width().
    while (taken < words.size() && fm.horizontalAdvance(first + u' ' + words[taken]) <= field->contentsRect().width())
        first += u' ' + words[taken++];
    const QString second = QStringList(words.mid(taken)).join(u' ');
    // Both lines must have words: taken > 1 rules out a break right after "<BODY", and taken <
    // size rules out a tag that fits on one line.
    QVERIFY(taken > 1 && taken < words.size());
    const QString texts[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const InkBand& line = lines[i];
        // Blank columns on each side of the ink: left is its first column, and right is counted
        // back from the last column of the picture.
        const int left = line.left, right = picture.width() - 1 - line.right;
        const QString seen =
            u"line %1 \"%2\": ink %3..%4 of %5"_s.arg(i + 1).arg(texts[i]).arg(line.left).arg(line.right).arg(picture.width());
        // Ink and advance width differ slightly, because an advance includes the small gaps beside
        // the outer letters. Three pixels allow for that and would still reveal a missing
        // character.
        QVERIFY2(std::abs(line.right - line.left + 1 - fm.horizontalAdvance(texts[i])) <= 3, qPrintable(seen));
        // Centring can be off by a pixel when the free space is odd, and the gaps beside the outer
        // letters add a little more, hence the tolerance.
        QVERIFY2(std::abs(left - right) <= 3, qPrintable(u"not centred: "_s + seen));
    }
}

// The rows pin a step of 1, a page of 5 and a range of 0 to 255, starting from 0.
void tst_MainWindow::sliderKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("red");
    QTest::newRow("Right") << QList<int>{Qt::Key_Right} << 1;
    QTest::newRow("Down is Right") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2;
    QTest::newRow("Left at 0 stays 0") << QList<int>{Qt::Key_Left} << 0;
    QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << 5;
    // Two pages down give 10, one page up gives 5, and Up takes off one more: 4.
    QTest::newRow("Page Down, Page Up, Up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Up} << 4;
    QTest::newRow("End") << QList<int>{Qt::Key_End} << 255;
    QTest::newRow("End, Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    // From 255, two steps left give 253. A page of 5 would then reach 258, so the bar stops at
    // 255.
    QTest::newRow("End, Left, Left, Page Down clamps") << QList<int>{Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_PageDown} << 255;
}

void tst_MainWindow::sliderKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, red);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Keys go to whatever has the focus, which after the first showing is the red bar. The test
    // would therefore also notice if a key moved the focus away.
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(Form1->RedBar->Position(), red);
    QCOMPARE(ColorState.RedValue, red);
    QCOMPARE(Form1->RLabel->Caption(), QString::number(red));
    // Red is the lowest byte of a TColor and the other two components are 0, so the whole colour
    // equals the red value.
    QCOMPARE(ColorState.SlotColors[slText], red);
    QCOMPARE(tagAttr(u"TEXT"_s), QString::asprintf("%02X0000", red));
    QCOMPARE(Form1->GreenBar->Position(), 0);
    QCOMPARE(Form1->BlueBar->Position(), 0);
}

void tst_MainWindow::aBarStepWritesNoBar()
{
    // A bar's handler leaves every bar as it was: the moved one takes its position once the handler has
    // returned, after the preview, the tag and the value label have followed. The green bar is not where the
    // green component is, so a write of the three positions would show there too.
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    TScrollBar* red = Form1->RedBar;
    // Moves the bar without running its handler: the green component stays 0, as the 00 in the
    // middle of the recorded 010000 shows.
    Form1->GreenBar->SetPosition(40);
    QStringList seen;
    // Wraps the program's own handler. The capture keeps the original, which runs first, and the
    // line recorded afterwards shows the state at its return. The position is passed on by
    // reference, so the original can still change it.
    red->OnScroll = [&seen, red, inner = red->OnScroll](TObject* s, TScrollCode code, int& pos) {
        inner(s, code, pos);
        // The five fields are the scroll code, the red bar, the green bar, the red value label and
        // the TEXT digits.
        seen << u"%1 %2 %3 %4 %5"_s.arg(int(code))
                    .arg(red->Position())
                    .arg(Form1->GreenBar->Position())
                    .arg(Form1->RLabel->Caption(), tagAttr(u"TEXT"_s));
    };
    QTest::keyClick(red, Qt::Key_Right);
    // The step (code 1), then the end of the scroll (code 8) with the position the bar has taken by then.
    QCOMPARE(seen, (QStringList{u"1 0 40 1 010000"_s, u"8 1 40 1 010000"_s}));
    QCOMPARE(red->Position(), 1);
}

// The arrows move by 1 and the trough by a page. Two clicks right and one left give 1, and the
// page after them gives 6.
void tst_MainWindow::arrowAndTroughClicks()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    TScrollBar* bar = Form1->GreenBar;
    // The places of the parts are asked from the style, so the test does not depend on how wide
    // the arrows are drawn.
    const QPoint right = ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center();
    const QPoint left = ScrollBarPart(bar, QStyle::SC_ScrollBarSubLine).center();
    QTest::mouseClick(bar, Qt::LeftButton, {}, right);
    QTest::mouseClick(bar, Qt::LeftButton, {}, right);
    QCOMPARE(Form1->GLabel->Caption(), u"2"_s);
    QTest::mouseClick(bar, Qt::LeftButton, {}, left);
    QCOMPARE(Form1->GLabel->Caption(), u"1"_s);
    QCOMPARE(tagAttr(u"TEXT"_s), u"000100"_s);
    // A click in the trough right of the thumb is a page step.
    const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(thumb.right() + 4, thumb.center().y()));
    QCOMPARE(bar->Position(), 6);
    QCOMPARE(ColorState.GreenValue, 6);
    // The other two bars did not move.
    QCOMPARE(Form1->RedBar->Position(), 0);
    QCOMPARE(Form1->BlueBar->Position(), 0);
}

// Drags the thumb one pixel at a time to the far end and checks at each pixel that the component,
// the label and the tag follow before the button is released.
void tst_MainWindow::thumbDragReachesEveryPosition()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    TScrollBar* bar = Form1->RedBar;
    const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect addLine = ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine);
    QPoint at = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QStringList tags;
    int last = 0;
    // The pointer goes a thumb's width past the start of the right arrow. That is further than the
    // thumb itself can go, so the last moves also check that the value stays at its maximum.
    for (int x = at.x() + 1; x <= addLine.left() + thumb.width(); ++x) {
        QTest::mouseMove(bar, QPoint(x, at.y()));
        // Each intermediate position reaches the red component, the label and the tag at once.
        QCOMPARE(ColorState.RedValue, bar->sliderPosition());
        QCOMPARE(Form1->RLabel->Caption(), QString::number(bar->sliderPosition()));
        QCOMPARE(tagAttr(u"TEXT"_s), QString::asprintf("%02X0000", bar->sliderPosition()));
        // Moving right must not make the value fall back, not even by one.
        QVERIFY(bar->sliderPosition() >= last);
        // Counts changes and not moves, since several pixels may give the same value.
        if (bar->sliderPosition() != last)
            tags << tagAttr(u"TEXT"_s);
        last = bar->sliderPosition();
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(addLine.left() + thumb.width(), at.y()));
    QCOMPARE(bar->Position(), 255);
    QCOMPARE(Form1->RLabel->Caption(), u"255"_s);
    // The bar is 249 pixels wide, arrows included, so a drag by whole pixels cannot stop at all
    // 256 values. The limit is therefore set well below that number.
    QVERIFY2(tags.size() > 150, "the preview follows the drag, not only its end");
    QCOMPARE(Form1->GreenBar->Position(), 0);
    QCOMPARE(Form1->BlueBar->Position(), 0);
}

// Compares the drawn colour and the applied colour with the same row of SwatchTexts, so a swatch
// that paints one colour and sets another is caught.
void tst_MainWindow::eachSwatchAppliesTheColourItShows()
{
    // With the background slot chosen, every press lands in BGCOLOR, which is then read back.
    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    for (int n = 1; n <= 16; ++n) {
        TShape* s = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_s.arg(n)));
        const QString html = QLatin1String(SwatchTexts[n - 1].html);
        QCOMPARE(s->grab().toImage().pixelColor(8, 8), QColor(u"#"_s + html));
        QTest::mousePress(s, Qt::LeftButton, {}, {8, 8});
        QTest::mouseRelease(s, Qt::LeftButton, {}, {8, 8});
        QCOMPARE(tagAttr(u"BGCOLOR"_s), html);
    }
}

void tst_MainWindow::swatchesForEveryButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

// Runs once for each mouse button, since a swatch has to react to all three alike. It goes from
// the background slot to a text slot to show how far an edit reaches in each case.
void tst_MainWindow::swatchesForEveryButton()
{
    QFETCH(int, button);
    // Background slot: the panel and BGCOLOR change, the lines keep their colours.
    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    QVERIFY(Form1->RadioButton5->Checked());
    // The checks come between this press and its release, so they prove that the press alone
    // applies the colour.
    QTest::mousePress(Form1->Shape5, Qt::MouseButton(button), {}, {8, 8});
    QCOMPARE(Form1->Panel1->Color(), clNavy);
    QVERIFY(Form1->LabelStringa->Caption().startsWith(u"<BODY BGCOLOR=#000080 "_s));
    QCOMPARE(components(), (QStringList{u"0"_s, u"0"_s, u"128"_s}));
    QCOMPARE(barPositions(), (QList<int>{0, 0, 128}));
    QCOMPARE(Form1->Label1->Font().Color, clBlack);
    QTest::mouseRelease(Form1->Shape5, Qt::MouseButton(button), {}, {8, 8});
    // A double click applies twice, to the same result.
    QTest::mouseDClick(Form1->Shape12, Qt::MouseButton(button), {}, {8, 8});
    QCOMPARE(Form1->Panel1->Color(), clYellow);
    QCOMPARE(components(), (QStringList{u"255"_s, u"255"_s, u"0"_s}));
    // A text slot: only that line's colour and that attribute change.
    QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton);
    const QString before = Form1->LabelStringa->Caption();
    QTest::mousePress(Form1->Shape10, Qt::MouseButton(button), {}, {8, 8});
    QCOMPARE(Form1->Label3->Font().Color, clRed);
    QCOMPARE(tagAttr(u"VLINK"_s), u"FF0000"_s);
    // In the 76 characters of the tag, the VLINK digits stand at positions 55 to 60. The first 55
    // characters and those from 61 on must be unchanged, so the edit touched nothing else in the
    // tag.
    QCOMPARE(Form1->LabelStringa->Caption().left(55), before.left(55));
    QCOMPARE(Form1->LabelStringa->Caption().mid(61), before.mid(61));
    QCOMPARE(Form1->Panel1->Color(), clYellow);
}

// Column 16 belongs to both Shape1 and Shape2 and goes to Shape2, maroon. Column 240 is shared by
// Shape15 and Shape16 and goes to white. Columns 0, 15, 239 and 256 lie in one swatch each and
// mark the edges of those neighbours.
void tst_MainWindow::sharedSwatchColumnGoesToTheHigherSwatch()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    pressStrip(16);
    QCOMPARE(Form1->Panel1->Color(), clMaroon);
    pressStrip(0);
    QCOMPARE(Form1->Panel1->Color(), clBlack);
    pressStrip(15);
    QCOMPARE(Form1->Panel1->Color(), clBlack);
    pressStrip(240);
    QCOMPARE(Form1->Panel1->Color(), clWhite);
    pressStrip(256);
    QCOMPARE(Form1->Panel1->Color(), clWhite);
    pressStrip(239);
    QCOMPARE(Form1->Panel1->Color(), clAqua);
}

// Follows the slot choice through its three ways in: the mouse, the arrow keys with both ends of
// the row, and the letters with or without a modifier.
void tst_MainWindow::slotButtonsByMouseArrowsAndLetters()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    QCOMPARE(ColorState.EditSlot, slLink);
    QCOMPARE(components(), (QStringList{u"0"_s, u"0"_s, u"255"_s}));
    // Choosing a slot loads its colour into the bars as well as into the labels. Blue, the link's
    // start colour, puts the third bar at 255.
    QCOMPARE(barPositions(), (QList<int>{0, 0, 255}));
    // Down moves to the next slot button and checks it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton3));
    QVERIFY(Form1->RadioButton3->Checked());
    QVERIFY(!Form1->RadioButton2->Checked());
    QCOMPARE(ColorState.EditSlot, slVisitedLink);
    QCOMPARE(components(), (QStringList{u"128"_s, u"0"_s, u"128"_s}));
    // Down past the last slot button goes to the language group box and checks nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // From the visited link, the first Down goes to the active link and this second one to the
    // background, the last of the five.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(ColorState.EditSlot, slBackground);
    // The slot buttons are children of the form and not of RadioGroup1, so past either end the
    // arrows reach the neighbouring box. The focus moves there while the checked button and the
    // edited slot stay.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->GroupBox4));
    QCOMPARE(ColorState.EditSlot, slBackground);
    // Up from the first slot button goes to the radio group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T);
    QCOMPARE(ColorState.EditSlot, slText);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioGroup1));
    QCOMPARE(ColorState.EditSlot, slText);
    // Letters, bare and with Alt, from any control.
    const struct {
        // The rows are ordered so that each letter picks a slot other than the current one. A
        // letter that did nothing would therefore fail.
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TColorSlot slot;
        TRadioButton* rb;
    } letters[] = {{Qt::Key_S, {}, slLink, Form1->RadioButton2},
                   {Qt::Key_V, Qt::AltModifier, slVisitedLink, Form1->RadioButton3},
                   {Qt::Key_L, {}, slActiveLink, Form1->RadioButton4},
                   {Qt::Key_B, Qt::ShiftModifier, slBackground, Form1->RadioButton5},
                   {Qt::Key_T, Qt::AltModifier, slText, Form1->RadioButton1}};
    for (const auto& l : letters) {
        // Starting from Button1 each time shows that the letter moves the focus itself, and that
        // it works from outside the slot buttons.
        Form1->Button1->setFocus();
        QTest::keyClick(QApplication::focusWidget(), l.key, l.mods);
        QCOMPARE(ColorState.EditSlot, l.slot);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(l.rb));
        QVERIFY(l.rb->Checked());
    }
}

void tst_MainWindow::clickOnCheckedSlotRunsNothing()
{
    // Brings the bar, the component and the label to 255, so that the 17 set next stands out
    // against them.
    QTest::keyClick(Form1->RedBar, Qt::Key_End);
    Form1->RedBar->SetPosition(17); // moved behind the handlers' back: a rerun of RadioButton1Click would put it back
    QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
    QVERIFY(Form1->RadioButton1->Checked());
    // Bar at 17 and label at 255 is a state the handler would not leave behind. Finding both
    // untouched means that the click ran nothing.
    QCOMPARE(Form1->RedBar->Position(), 17);
    QCOMPARE(Form1->RLabel->Caption(), u"255"_s);
}

// One longer session across three slots, mixing keys and swatches, with the whole tag compared
// after each edit so that a change leaking into another slot shows up.
void tst_MainWindow::workedSequenceThroughTheWindow()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Sets a bar to pageDowns * 5 + rights, starting from 0 by Home. It also takes the focus, so
    // the letter keys pressed afterwards have to work from a scroll bar.
    auto keys = [](TScrollBar* bar, int pageDowns, int rights) {
        bar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar, Qt::Key_Home);
        for (int i = 0; i < pageDowns; ++i)
            QTest::keyClick(bar, Qt::Key_PageDown);
        for (int i = 0; i < rights; ++i)
            QTest::keyClick(bar, Qt::Key_Right);
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
    // 51 pages of 5 make 255. Together with the link's blue, that turns 0000FF into FF00FF.
    keys(Form1->RedBar, 51, 0);
    QCOMPARE(Form1->LabelStringa->Caption(), u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QTest::mouseClick(Form1->Shape5, Qt::LeftButton, {}, {8, 8});
    QCOMPARE(Form1->LabelStringa->Caption(), u"<BODY BGCOLOR=#000080 TEXT=#000000 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s);
    // 3 * 5 + 3 is 18, hex 12, which turns navy 000080 into 001280.
    keys(Form1->GreenBar, 3, 3);
    QCOMPARE(Form1->LabelStringa->Caption(), u"<BODY BGCOLOR=#001280 TEXT=#000000 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T);
    QTest::mouseClick(Form1->Shape12, Qt::LeftButton, {}, {8, 8});
    // 25 * 5 + 3 is 128, hex 80, which turns yellow FFFF00 into FFFF80.
    keys(Form1->BlueBar, 25, 3);
    QCOMPARE(Form1->LabelStringa->Caption(), u"<BODY BGCOLOR=#001280 TEXT=#FFFF80 LINK=#FF00FF VLINK=#800080 ALINK=#FF0000>"_s);
    QCOMPARE(QString::fromStdString(BodyTag), Form1->LabelStringa->Caption());
}

// Edits the text's red to 5, visits the active link and comes back: the link must show its own
// 255, and the text must still have its 5.
void tst_MainWindow::editsStayInTheirSlot()
{
    QTest::keyClick(Form1->RedBar, Qt::Key_PageDown);
    QTest::mouseClick(Form1->RadioButton4, Qt::LeftButton);
    const QString tag = Form1->LabelStringa->Caption();
    QCOMPARE(components(), (QStringList{u"255"_s, u"0"_s, u"0"_s}));
    QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
    // Choosing a slot changes neither the preview nor the tag.
    QCOMPARE(Form1->LabelStringa->Caption(), tag);
    QCOMPARE(components(), (QStringList{u"5"_s, u"0"_s, u"0"_s}));
    QCOMPARE(barPositions(), (QList<int>{5, 0, 0}));
}

// Checks the copy by the button and by the letter C, looking at the raw clipboard data as well as
// the text.
void tst_MainWindow::copyPlacesTheTagAsPlainText()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // Foreign text goes in first, so what is found later can only come from the copy.
    QGuiApplication::clipboard()->setText(u"something else"_s);
    QTest::keyClick(Form1->RedBar, Qt::Key_Right);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    // The 76 bytes of the tag, as plain text and nothing else.
    const QByteArray redOne = "<BODY BGCOLOR=#C0C0C0 TEXT=#010000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>";
    QCOMPARE(redOne.size(), 76);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // One format means that no rich text or HTML version goes along, which a program receiving the
    // paste might prefer over the plain tag.
    QCOMPARE(data->formats(), QStringList{u"text/plain"_s});
    QCOMPARE(data->data(u"text/plain"_s), redOne);
    // The letter C copies too, the tag as it stands then, and the focus stays where it was.
    Form1->RedBar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form1->RedBar, Qt::Key_End);
    QGuiApplication::clipboard()->setText(u"something else again"_s);
    // The focus is put on a control that has nothing to do with copying, so that both the copy and
    // the unmoved focus can be put down to the letter.
    Form1->RadioButton1->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton1));
    QTest::keyClick(Form1->RadioButton1, Qt::Key_C);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton1));
    QVERIFY(QGuiApplication::clipboard()->mimeData());
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(u"text/plain"_s),
             QByteArray("<BODY BGCOLOR=#C0C0C0 TEXT=#FF0000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"));
    // Copy twice holds the tag once.
    QTest::keyClick(Form1->RadioButton1, Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"<BODY BGCOLOR=#C0C0C0 TEXT=#FF0000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
}

// Follows the one About window through opening, being called again while open, Enter, and closing
// after a move. The same window object has to serve throughout.
void tst_MainWindow::infoShowsOneAboutWindowAndEnterHidesIt()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    // The About window shares activation with its main window in this style, so wait for the real thing.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(AboutBox));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(AboutBox->OKButton));
    const QRect screen = AboutBox->screen()->geometry();
    QCOMPARE(AboutBox->frameGeometry().left(), (screen.width() - AboutBox->frameGeometry().width()) / 2);
    QCOMPARE(AboutBox->frameGeometry().top(), (screen.height() - AboutBox->frameGeometry().height()) / 2);
    QCOMPARE(AboutBox->ClientWidth(), 298);
    QCOMPARE(AboutBox->ClientHeight(), 213);
    // Info again: still the one window, in front and active.
    Form1->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(AboutBox));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(AboutBox->OKButton));
    // Counts the About windows among the top-level widgets, which also include hidden ones, so a
    // second copy would be found even if it did not show.
    int abouts = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        abouts += dynamic_cast<TAboutBox*>(w) != nullptr;
    QCOMPARE(abouts, 1);
    // Escape does nothing; Enter presses OK, which hides the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(AboutBox->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(AboutBox->isHidden());
    QCOMPARE(AboutBox->ModalResult(), mrOk);
    QVERIFY(Form1->isVisible());
    // Moved, closed and shown again, it comes back where the user left it.
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    // The move is made while the window is visible, as a user would do it, and its result is read
    // back for the comparison at the end.
    AboutBox->move(AboutBox->pos() + QPoint(40, 30));
    const QPoint moved = AboutBox->pos();
    // Closing hides the window and does not destroy it, which is why AboutBox can still be used
    // below.
    AboutBox->close();
    QVERIFY(AboutBox->isHidden());
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    QCOMPARE(AboutBox->pos(), moved);
    QVERIFY(Form1->isVisible());
}

// Goes to English and back, comparing the captions with both columns of CaptionTexts, then checks
// what a change of language must leave alone.
void tst_MainWindow::languageSwitches()
{
    const QString tag = Form1->LabelStringa->Caption();
    const int italianWidth = Form1->Label15->Width();
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    for (const CaptionText& c : CaptionTexts)
        QCOMPARE(Form1->FindChildControl(QLatin1String(c.control))->Caption(), c.english);
    QCOMPARE(Form1->Label1->Caption(), u"Normal text."_s);
    QCOMPARE(Form1->Label3->Caption(), u"Link to visited site"_s);
    // The label sizes itself, so the shorter English caption must narrow it. Its left edge stays
    // at 8 and the right edge moves.
    QVERIFY(Form1->Label15->Width() < italianWidth);
    QCOMPARE(Form1->Label15->Width(), QFontMetrics(Form1->Label15->font()).horizontalAdvance(u"Preset colors:"_s));
    QCOMPARE(Form1->Label15->Left(), 8);
    // Back to Italian: every caption as at start but the first line, which the handler writes differently.
    QTest::mouseClick(Form1->RadioButton6, Qt::LeftButton);
    for (const CaptionText& c : CaptionTexts)
        QCOMPARE(Form1->FindChildControl(QLatin1String(c.control))->Caption(), c.italian);
    // The start caption is "Testo normale." and the handler writes "Test normale.". Tests use this
    // difference to tell whether the handler has run.
    QCOMPARE(Form1->Label1->Caption(), u"Test normale."_s);
    QCOMPARE(Form1->Label2->Caption(), u"Link ad un sito non ancora visitato."_s);
    QCOMPARE(Form1->Button3->Caption(), u"&Esci"_s);
    QCOMPARE(Form1->Label15->Width(), italianWidth);
    // Nothing else moved: colours, slot, components, tag, title, the About window.
    QCOMPARE(Form1->LabelStringa->Caption(), tag);
    QCOMPARE(ColorState.EditSlot, slText);
    QCOMPARE(Form1->windowTitle(), u"Tintaro 1.0"_s);
    QCOMPARE(Form1->RadioButton5->Caption(), u"&Background"_s);
    QCOMPARE(AboutBox->windowTitle(), u"Info"_s);
    QCOMPARE(AboutBox->Version->Caption(), u"Versione 1.0"_s);
    // Clicking the language already shown does nothing.
    Form1->Label1->SetCaption(u"marker"_s);
    QTest::mouseClick(Form1->RadioButton6, Qt::LeftButton);
    QCOMPARE(Form1->Label1->Caption(), u"marker"_s);
}

// Goes through the language pair with letters and arrows. The first line of the preview serves as
// the witness of which captions were written last.
void tst_MainWindow::languageByArrowKeys()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton6));
    QVERIFY(AboutBox->isHidden()); // I never reaches "&Info"
    QCOMPARE(Form1->Label1->Caption(), u"Testo normale."_s);
    QTest::keyClick(Form1->RadioButton6, Qt::Key_Down);
    QVERIFY(Form1->RadioButton7->Checked());
    QCOMPARE(Form1->Label1->Caption(), u"Normal text."_s);
    // Down on the second button wraps to the first, unlike the slot buttons, where Down on the
    // last one leaves the row. Right acts as Down does.
    QTest::keyClick(Form1->RadioButton7, Qt::Key_Down);
    QVERIFY(Form1->RadioButton6->Checked());
    QCOMPARE(Form1->Label1->Caption(), u"Test normale."_s);
    QTest::keyClick(Form1->RadioButton6, Qt::Key_Right);
    QCOMPARE(Form1->Label1->Caption(), u"Normal text."_s);
    QTest::keyClick(Form1->RadioButton7, Qt::Key_Up);
    QCOMPARE(Form1->Label1->Caption(), u"Test normale."_s);
    // N and I from any control; the slot buttons never change the language.
    Form1->RedBar->setFocus();
    QTest::keyClick(Form1->RedBar, Qt::Key_N);
    QVERIFY(Form1->RadioButton7->Checked());
    // L chooses the active link. The two checks after it show that the slot and language sets do
    // not uncheck each other.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
    QVERIFY(Form1->RadioButton7->Checked());
    QVERIFY(Form1->RadioButton4->Checked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    QVERIFY(Form1->RadioButton6->Checked());
    QVERIFY(Form1->RadioButton4->Checked());
}

// A user's habits with the letter keys have to survive a change of language, so the same string is
// expected for both.
void tst_MainWindow::mnemonicsAreTheSameInBothLanguages()
{
    for (TRadioButton* language : {Form1->RadioButton6, Form1->RadioButton7}) {
        language->SetChecked(true);
        QString letters;
        // The casts give the list a single element type, without which the loop could not deduce
        // one.
        for (TControl* c : {static_cast<TControl*>(Form1->RadioButton1), static_cast<TControl*>(Form1->RadioButton2),
                            static_cast<TControl*>(Form1->RadioButton3), static_cast<TControl*>(Form1->RadioButton4),
                            static_cast<TControl*>(Form1->RadioButton5), static_cast<TControl*>(Form1->Button1),
                            static_cast<TControl*>(Form1->RadioButton6), static_cast<TControl*>(Form1->RadioButton7),
                            static_cast<TControl*>(Form1->Button2), static_cast<TControl*>(Form1->Button3)})
            letters += c->Accelerator();
        // The letter i appears twice, for RadioButton6 and for Button2. As languageByArrowKeys()
        // shows, the bare key goes to the language button.
        QCOMPARE(letters, u"tsvlbcinie"_s);
    }
}

// Reads the window as a screen reader would: names, roles, states, a press through the
// accessibility interface, and the contrast texts as colours change.
void tst_MainWindow::screenReadersReadEveryControl()
{
    // Nothing listens yet: the window spends nothing on descriptions no one reads.
    QVERIFY(!QAccessible::isActive());
    QVERIFY(Form1->Label1->accessibleDescription().isEmpty());
    // A screen reader starts: the descriptions are there at once.
    QAccessible::setActive(true);
    // The flag is global to the process. The guard resets it even when a check fails and returns
    // early, so the next test starts with accessibility off again.
    auto inactiveAgain = qScopeGuard([] { QAccessible::setActive(false); });
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->RedBar)->valueInterface()->currentValue().toInt(), 0);
    QCOMPARE(name(Form1->RadioButton3), u"Sito già visitato"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->RadioButton3)->role(), QAccessible::RadioButton);
    QVERIFY(QAccessible::queryAccessibleInterface(Form1->RadioButton1)->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(Form1->RadioButton3)->state().checked);
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1)->role(), QAccessible::Window);
    QCOMPARE(name(Form1), u"Tintaro 1.0"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(AboutBox)->role(), QAccessible::Dialog);
    QCOMPARE(name(Form1->RadioButton7), u"English"_s);
    QCOMPARE(name(Form1->Button1), u"Copia"_s);
    QCOMPARE(name(Form1->LabelStringa), DefaultTag);
    QCOMPARE(name(Form1->RLabel), u"0"_s);
    QCOMPARE(name(Form1->Image1), u"Tintaro"_s);
    // Each swatch is a button named by its colour, and pressing it through the bus applies it.
    for (int n = 1; n <= 16; ++n) {
        // The names must follow the order of the shapes, since ItalianSwatchNames is indexed by
        // the same number as SwatchTexts.
        QWidget* swatch = Form1->FindChildControl(u"Shape%1"_s.arg(n))->Widget();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(swatch);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), u"%1, #%2"_s.arg(ItalianSwatchNames[n - 1], QLatin1String(SwatchTexts[n - 1].html)));
    }
    // Presses the white swatch without a mouse event. The text slot is being edited, so TEXT
    // becomes FFFFFF.
    QAccessible::queryAccessibleInterface(Form1->Shape16)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(tagAttr(u"TEXT"_s), u"FFFFFF"_s);
    // The preview lines carry their contrast, and follow every change.
    QCOMPARE(description(Form1->Label1), u"Contrasto con lo sfondo 1,82:1, non supera AA"_s);
    QTest::mousePress(Form1->Shape1, Qt::LeftButton, {}, {8, 8});
    // Shape1 made the text black: (0.5271 + 0.05) / 0.05 = 11.54, above the 7 of AAA.
    QCOMPARE(description(Form1->Label1), u"Contrasto con lo sfondo 11,54:1, AAA"_s);
    // Blue has a luminance of 0.0722. Against silver that gives 0.5771 / 0.1222 = 4.72, and
    // against the black text 0.1222 / 0.05 = 2.44. The link's text therefore changes when the
    // normal text does, though its own colour has not.
    QCOMPARE(description(Form1->Label2), u"Contrasto con lo sfondo 4,72:1, AA; con il testo normale 2,44:1, sotto 3:1"_s);
    // Red on silver: (0.5271 + 0.05) / (0.2126 + 0.05) by the WCAG luminances; red on black: 0.2626 / 0.05.
    QCOMPARE(description(Form1->Label4), u"Contrasto con lo sfondo 2,20:1, non supera AA; con il testo normale 5,25:1, almeno 3:1"_s);
    // Nothing of it shows: the captions are what they were.
    QCOMPARE(Form1->Label1->text(), u"Testo normale."_s);
}

// Compares a table of spoken texts in Italian, in English and in Italian again, so a text that is
// set once and not renewed by the switch is caught.
void tst_MainWindow::screenReadersFollowTheLanguage()
{
    QAccessible::setActive(true);
    auto inactiveAgain = qScopeGuard([] { QAccessible::setActive(false); });
    // One text of one control, as name or description, in both languages.
    struct Heard {
        QWidget* control;
        QAccessible::Text text;
        QString italian, english;
    };
    const Heard heard[] = {
        {Form1->RedBar, QAccessible::Name, u"Rosso"_s, u"Red"_s},
        {Form1->GreenBar, QAccessible::Name, u"Verde"_s, u"Green"_s},
        {Form1->BlueBar, QAccessible::Name, u"Blu"_s, u"Blue"_s},
        {Form1->RLabel, QAccessible::Description, u"Componente rossa"_s, u"Red component"_s},
        {Form1->GLabel, QAccessible::Description, u"Componente verde"_s, u"Green component"_s},
        {Form1->BLabel, QAccessible::Description, u"Componente blu"_s, u"Blue component"_s},
        {Form1->LabelStringa, QAccessible::Description, u"Tag BODY HTML"_s, u"HTML BODY tag"_s},
        {Form1->Panel1, QAccessible::Name, u"Pagina di prova"_s, u"Sample page"_s},
        {Form1->Bevel1, QAccessible::Name, u"Valori attuali"_s, u"Current values"_s},
        {Form1->Panel3, QAccessible::Name, u"Campioni di colore"_s, u"Color swatches"_s},
        {Form1->Shape5, QAccessible::Name, u"Blu marino, #000080"_s, u"Navy, #000080"_s},
        {Form1->Shape15, QAccessible::Name, u"Ciano, #00FFFF"_s, u"Aqua, #00FFFF"_s},
        {Form1->Label1, QAccessible::Description, u"Contrasto con lo sfondo 11,54:1, AAA"_s,
         u"Contrast with the background 11.54:1, AAA"_s},
        {Form1->Label3, QAccessible::Description, u"Contrasto con lo sfondo 5,18:1, AA; con il testo normale 2,23:1, sotto 3:1"_s,
         u"Contrast with the background 5.18:1, AA; with the normal text 2.23:1, below 3:1"_s},
    };
    // Returns the texts that differ from the table instead of a yes or no. An empty list is
    // success, and on failure the comparison shows what was really read out.
    auto heardNow = [&](bool english) {
        QStringList wrong;
        for (const Heard& h : heard) {
            const QString now = QAccessible::queryAccessibleInterface(h.control)->text(h.text);
            if (now != (english ? h.english : h.italian))
                wrong << now;
        }
        return wrong;
    };
    QCOMPARE(heardNow(false), QStringList());
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    QCOMPARE(heardNow(true), QStringList());
    // Every English swatch name is the CSS name of its colour.
    for (int n = 1; n <= 16; ++n)
        QCOMPARE(name(Form1->FindChildControl(u"Shape%1"_s.arg(n))->Widget()),
                 u"%1, #%2"_s.arg(QLatin1String(SwatchTexts[n - 1].name), QLatin1String(SwatchTexts[n - 1].html)));
    QTest::mouseClick(Form1->RadioButton6, Qt::LeftButton);
    QCOMPARE(heardNow(false), QStringList());
}

// Walks the window with Tab and checks that the commands can be reached and run by keys alone.
void tst_MainWindow::tabCycleReachesEveryCommand()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The checked slot button is the set's one tab stop.
    QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton);
    Form1->RedBar->setFocus(Qt::MouseFocusReason);
    QList<QWidget*> visited{QApplication::focusWidget()};
    // There are eight stops, so eight presses come back to the red bar. The list holds nine
    // entries, the first and the last being the same.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    const QList<QWidget*> expected = {Form1->RedBar,       Form1->GreenBar, Form1->BlueBar, Form1->Button1, Form1->RadioButton3,
                                      Form1->RadioButton6, Form1->Button2,  Form1->Button3, Form1->RedBar};
    QCOMPARE(visited, expected);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Button3));
    // Ctrl+Tab is not part of the cycle and has to leave the focus where it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Button3));
    // Tab then Enter or Space reaches the commands: Info by Space, Copy by Enter.
    Form1->Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form1->Button2, Qt::Key_Space);
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));
    AboutBox->Close();
    // Cleared so that the tag found after Enter must come from this press of Copy.
    QGuiApplication::clipboard()->clear();
    Form1->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
    Form1->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form1->Button1, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), Form1->LabelStringa->Caption());
    // Enter on a control that is not a push button does nothing.
    QGuiApplication::clipboard()->clear();
    Form1->RedBar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form1->RedBar, Qt::Key_Return);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    QVERIFY(AboutBox->isHidden());
}

// The controls reach to column 569 (8 + 561) and row 417 (336 + 81). The form needs a scroll bar
// as soon as its client area is one pixel smaller, and not at exactly that size.
void tst_MainWindow::autoScrollBarsFollowTheClientSize()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Accepts a null bar as not shown, so the check works whether or not the form has created one.
    auto shown = [](QScrollBar* bar) { return bar && bar->isVisible(); };
    QVERIFY(!shown(Form1->HorzScrollBar()) && !shown(Form1->VertScrollBar()));
    // One pixel too narrow. The 569 by 417 below is the exact fit, and 577 by 416 is one pixel too
    // low.
    Form1->resize(568, 425);
    QTRY_VERIFY(shown(Form1->HorzScrollBar()));
    QCOMPARE(Form1->HorzScrollBar()->singleStep(), 8);
    Form1->resize(569, 417);
    QTRY_VERIFY(!shown(Form1->HorzScrollBar()) && !shown(Form1->VertScrollBar()));
    Form1->resize(577, 416);
    QTRY_VERIFY(shown(Form1->VertScrollBar()));
    // Scrolling moves the controls, not their places in their parent.
    Form1->VertScrollBar()->setValue(Form1->VertScrollBar()->maximum());
    QCOMPARE(Form1->GroupBox5->Top(), 336);
    QVERIFY(Form1->GroupBox5->Widget()->mapTo(Form1, QPoint(0, 0)).y() < 336);
    // With room for everything, the scroll offset must go back to 0, or the controls would stay
    // shifted with no bar left to bring them back.
    Form1->resize(900, 700);
    QTRY_VERIFY(!shown(Form1->HorzScrollBar()) && !shown(Form1->VertScrollBar()));
    QCOMPARE(Form1->GroupBox5->Widget()->mapTo(Form1, QPoint(0, 0)), QPoint(328, 336));
}

// Runs the real event loop and presses Exit from inside it, since the status can be read only from
// the return of Run().
void tst_MainWindow::exitEndsTheLoopWithStatusOne()
{
    // The main block's loop, with Exit pressed while the About window shows: both go at once, status 1.
    QTimer::singleShot(0, Form1, [] {
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        // Both on screen and drawn, so that either could paint again.
        QVERIFY(QTest::qWaitForWindowExposed(Form1) && QTest::qWaitForWindowExposed(AboutBox));
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    });
    // Made just before the loop, so its filter is in place when the windows go. Turns spent
    // waiting for the windows to appear are counted too, which does no harm because only two turns
    // are compared.
    WindowsGoing going;
    QCOMPARE(Application->Run(), 1);
    QVERIFY(Form1->isHidden() && AboutBox->isHidden());
    // Together: one right after the other, with no turn of the event loop and no painting between them.
    QCOMPARE(going.hides.size(), 2);
    // A set, because either window may go first.
    QCOMPARE(QSet<QWidget*>({going.hides[0].window, going.hides[1].window}), QSet<QWidget*>({Form1, AboutBox}));
    QCOMPARE(going.hides[1].turn, going.hides[0].turn);
    QCOMPARE(going.paintsBetween, 0);
}

// The counterpart for closing the main window: status 0 instead of 1, and the window still visible
// when the loop is asked to end.
void tst_MainWindow::closeEndsTheLoopWithStatusZero()
{
    QTimer::singleShot(0, Form1, [] {
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        Form1->close();
        // Closing asks the loop to end; the main window is not hidden by it.
        QVERIFY(Form1->isVisible());
    });
    // The timer set above fires only once this loop runs, so the lambda's steps happen inside
    // Run().
    QCOMPARE(Application->Run(), 0);
    // The end of the main block destroys both windows, the widgets themselves.
    const QPointer<QWidget> main = Form1, about = AboutBox;
    Application->Shutdown();
    QVERIFY(main.isNull());
    QVERIFY(about.isNull());
}

// Provides main() with a QApplication and runs the class. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
