// SPDX-License-Identifier: GPL-3.0-or-later
// The hint window: a note or a tooltip at most 480 device-independent pixels wide, wrapped between words,
// reworded where it stands, and gone as a tooltip goes.
#include "hintwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The three texts are meant to take one, two and three lines at the greatest width. Their length
// matters more than what they say, so a new wording has to keep the number of lines.
const QString Short = u"Contrast with the background 11.54:1, AAA"_s;
const QString Long = u"Contrast with the background 4.72:1, AA; with the normal text 2.44:1, below 3:1"_s;
const QString Longer = u"Contrasto con lo sfondo 2,20:1, non supera AA; con il testo normale 5,25:1, almeno 3:1; "
                       u"e poi ancora qualche parola, perché vada a capo due volte e non una sola"_s;

// The lines a text breaks into at a width, a word at a time, as a reader of it would break it.
QStringList wrapped(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    // Fills each line with as many words as fit. If "uno due" fits and "uno due tre" does not, the
    // lines are "uno due" and "tre".
    for (const QString& word : text.split(u' ')) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // The test for an empty line lets a single word wider than the limit stand alone, with no
        // empty line put before it.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is still pending when the words run out. An empty text gives one empty line,
    // not none.
    lines << line;
    return lines;
}

} // namespace

class tst_HintWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void atMostMaxWidthWrappedBetweenWords_data();
    void atMostMaxWidthWrappedBetweenWords();
    void rewordedWhereItStands();
    void aTooltipGoesAsTooltipsGo_data();
    void aTooltipGoesAsTooltipsGo();
    void keptOnTheScreen();

private:
    // Owns the other three through Qt's parent relation, so the plain pointers below are good only
    // between init() and cleanup().
    std::unique_ptr<QWidget> window_;
    QWidget* control_ = nullptr;
    QWidget* other_ = nullptr;
    THintWindow* hint_ = nullptr;
};

// Runs before each data row, so no hint, timer or focus is carried over from one case to the next.
void tst_HintWindow::init()
{
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 200);
    control_ = new QWidget(window_.get());
    control_->setGeometry(10, 10, 100, 20);
    // Both controls accept the focus, so that the focus case has somewhere to move it from and to.
    control_->setFocusPolicy(Qt::StrongFocus);
    other_ = new QWidget(window_.get());
    other_->setGeometry(10, 50, 100, 20);
    other_->setFocusPolicy(Qt::StrongFocus);
    hint_ = new THintWindow(window_.get());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void tst_HintWindow::cleanup()
{
    // Deletes the two controls and the hint along with their window, even if the hint is still
    // showing.
    window_.reset();
}

void tst_HintWindow::atMostMaxWidthWrappedBetweenWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("short: one line") << Short << 1;
    QTest::newRow("the English contrast of a link: two lines") << Long << 2;
    QTest::newRow("longer: three lines") << Longer << 3;
}

void tst_HintWindow::atMostMaxWidthWrappedBetweenWords()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    // The frame around the text, from a hint of one word.
    hint_->ActivateHint(QPoint(20, 20), u"word"_s, 4000);
    const QFontMetrics metrics = hint_->fontMetrics();
    const QSize one = hint_->size();
    // What the window adds to its text across. If the hint for "word" is 40 wide and the word 30,
    // the frame is 10, and 470 of the 480 are left for the text.
    const int frame = one.width() - metrics.horizontalAdvance(u"word"_s);
    hint_->ActivateHint(QPoint(20, 20), text, 4000);
    QVERIFY(hint_->isVisible());
    // text() has to return the wording as it was given, whatever breaks are put in for display.
    QCOMPARE(hint_->text(), text);
    const QStringList broken = wrapped(text, metrics, 480 - frame);
    // Checks the texts themselves: with a font that breaks them into other numbers of lines, the
    // comparisons below would not cover the cases named in the rows.
    QCOMPARE(broken.size(), lines);
    // As wide as its widest line, and never wider than 480 device-independent pixels whatever the scale.
    int widest = 0;
    for (const QString& line : broken)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QVERIFY2(hint_->width() <= 480, qPrintable(u"%1 px wide"_s.arg(hint_->width())));
    // Two pixels are allowed for rounding. With a widest line of 400 and a frame of 10, anything
    // from 408 to 412 passes.
    QVERIFY2(std::abs(hint_->width() - (widest + frame)) <= 2,
             qPrintable(u"%1 px wide, its widest line %2 and the frame %3"_s.arg(hint_->width()).arg(widest).arg(frame)));
    // Each further line adds one line spacing to the one-word hint: 20 high with a spacing of 16,
    // three lines make 52.
    QCOMPARE(hint_->height(), one.height() + (lines - 1) * metrics.lineSpacing());
    // Screen readers read the text whole, as one line.
    QCOMPARE(QAccessible::queryAccessibleInterface(hint_)->text(QAccessible::Name), text);
    // Counts as 1 when not set. The comparison shows that the scale asked for has really taken
    // effect, so that the limit of 480 is tested at that scale.
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_s).toDouble();
    QCOMPARE(hint_->windowHandle()->devicePixelRatio(), scale);
}

void tst_HintWindow::rewordedWhereItStands()
{
    hint_->ActivateHintFor(control_, control_->mapToGlobal(QPoint(5, 5)), Short, 10000);
    const QPoint place = hint_->pos();
    // A tooltip stands 2 to the right of the point it is given and 16 below it, while a note,
    // further down, stands exactly at its point.
    QCOMPARE(place, control_->mapToGlobal(QPoint(5, 5)) + QPoint(2, 16));
    // From one line to two: the window has to change its size without moving or losing its
    // control.
    hint_->SetHintText(Long);
    QVERIFY(hint_->isVisible());
    QCOMPARE(hint_->text(), Long);
    QCOMPARE(hint_->pos(), place);
    QVERIFY(hint_->width() <= 480);
    QCOMPARE(hint_->HintControl(), control_);
    // A note is one too.
    hint_->ActivateHint(QPoint(30, 40), Short, 4000);
    // A note belongs to no control, so activating one has to clear the control left by the tooltip
    // before it.
    QCOMPARE(hint_->HintControl(), nullptr);
    hint_->SetHintText(u"Nessun colore nel testo."_s);
    QCOMPARE(hint_->pos(), QPoint(30, 40));
    QCOMPARE(hint_->text(), u"Nessun colore nel testo."_s);
}

void tst_HintWindow::aTooltipGoesAsTooltipsGo_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("stays");
    QTest::newRow("the pointer leaves the control") << u"leave"_s << false;
    QTest::newRow("the pointer leaves another control") << u"leave other"_s << true;
    QTest::newRow("a mouse button") << u"press"_s << false;
    QTest::newRow("the wheel") << u"wheel"_s << false;
    QTest::newRow("the focus moves") << u"focus"_s << false;
    QTest::newRow("a key, whose change it follows") << u"key"_s << true;
    QTest::newRow("its time is up") << u"time"_s << false;
}

void tst_HintWindow::aTooltipGoesAsTooltipsGo()
{
    QFETCH(QString, event);
    QFETCH(bool, stays);
    // Only the time case gets a short life. With 10 seconds in the others, a hint that vanishes
    // has gone because of the event and not because its time ran out.
    hint_->ActivateHintFor(control_, control_->mapToGlobal(QPoint(5, 5)), Short, event == u"time" ? 200 : 10000);
    QVERIFY(hint_->isVisible());
    if (event == u"leave") {
        // Sent straight to the control, so the result does not depend on where the real pointer is
        // and is there when sendEvent returns.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control_, &leave);
    } else if (event == u"leave other") {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(other_, &leave);
    } else if (event == u"press") {
        // Pressed on the other control: a button ends the hint even away from the control it
        // belongs to.
        QTest::mousePress(other_, Qt::LeftButton);
    } else if (event == u"wheel") {
        QWheelEvent wheel(QPointF(5, 5), other_->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(other_, &wheel);
    } else if (event == u"focus") {
        // Focus events reach a widget only in the active window, so the window has to become
        // active first.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        control_->setFocus(Qt::TabFocusReason);
        // Activated again because the focus arriving at the control is itself a move that may end
        // the first hint. The move to the other control is then the one tested.
        hint_->ActivateHintFor(control_, control_->mapToGlobal(QPoint(5, 5)), Short, 10000);
        QVERIFY(hint_->isVisible());
        other_->setFocus(Qt::TabFocusReason);
    } else if (event == u"key") {
        QTest::keyClick(window_.get(), Qt::Key_Right);
    } else if (event == u"time") {
        // Waits for up to ten times the hint's 200 milliseconds, so a slow machine does not fail
        // the case.
        QTRY_VERIFY_WITH_TIMEOUT(!hint_->isVisible(), 2000);
    }
    QCOMPARE(hint_->isVisible(), stays);
    // Once gone, nothing brings it back.
    if (!stays) {
        // One more leave from the same control, which has to find nothing to do: the hint is
        // hidden and has forgotten its control.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control_, &leave);
        QVERIFY(!hint_->isVisible());
        QCOMPARE(hint_->HintControl(), nullptr);
    }
    // In the cases where the hint stays, it would otherwise still be up at the end of the test.
    hint_->ReleaseHint();
}

void tst_HintWindow::keptOnTheScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // 10 from the right edge and 5 from the bottom there is no room for the text, so the hint has
    // to be moved to fit.
    hint_->ActivateHintFor(control_, QPoint(screen.right() - 10, screen.bottom() - 5), Short, 10000);
    QVERIFY(hint_->geometry().right() <= screen.right());
    QVERIFY(hint_->geometry().bottom() <= screen.bottom());
    // Also covers the left and top edges, in case the hint was pushed too far the other way.
    QVERIFY(screen.contains(hint_->geometry()));
}

QTEST_MAIN(tst_HintWindow)
#include "tst_hintwindow.moc"
