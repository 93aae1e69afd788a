// SPDX-License-Identifier: GPL-3.0-or-later
// The real windows used for a long time: slider steps by key, by mouse and by dragging the thumb, swatch
// clicks, Copy by button and by letter, slot and language switches, the About window, a typed colour and
// a copy in another form now and then; at
// the end the program's own end, with the clipboard's hand-over to the keeper where the program has one.
// Run natively it checks that the resident size stops growing once the first steps have warmed the
// caches; run under valgrind (fewer steps, on an X server) it shows what is never freed.
//   TINTARO_STEPS=n            how many steps (100000)
//   TINTARO_RSS_CHECK=0        leave out the resident-size comparison (under valgrind it means nothing)
//   TINTARO_EXPECT_HANDOVER=1  the end must hand the last copied tag over to the clipboard keeper
#include "programfixture.h"
#include "scrollbarparts.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionSlider>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int DefaultSteps = 100000;
constexpr int WarmUpSteps = 1000;
constexpr long AllowedGrowth = 2 * 1024 * 1024;

long residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}

QPoint arrowCentre(TScrollBar* bar, QStyle::SubControl part)
{
    return bar->mapTo(Form1, ScrollBarPart(bar, part).center());
}

void clickForm(QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(Form1->windowHandle(), button, {}, at);
}

} // namespace

class tst_RepeatedUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void longUseFreesWhatItTakes();

private:
    void step(int i);
    void dragThumb(TScrollBar* bar, int by);
    bool activate(QWidget* window);

    ProgramFixture program_;
    int copies_ = 0;
};

void tst_RepeatedUse::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    Form1->Show();
    QVERIFY(activate(Form1));
}

void tst_RepeatedUse::cleanup()
{
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    // Everything the windows hold goes with them, so what valgrind finds afterwards was lost on the way.
    program_.Finish();
}

bool tst_RepeatedUse::activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The thumb taken with the mouse and moved along the bar in a few moves, then let go.
void tst_RepeatedUse::dragThumb(TScrollBar* bar, int by)
{
    QPoint at = bar->mapTo(Form1, ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center());
    QTest::mousePress(Form1->windowHandle(), Qt::LeftButton, {}, at);
    for (int move = 0; move < 4; ++move) {
        at.rx() += by;
        QTest::mouseMove(Form1->windowHandle(), at);
    }
    QTest::mouseRelease(Form1->windowHandle(), Qt::LeftButton, {}, at);
}

void tst_RepeatedUse::step(int i)
{
    TScrollBar* const bars[] = {Form1->RedBar, Form1->GreenBar, Form1->BlueBar};
    TScrollBar* bar = bars[(i / 7) % 3];
    if (i % 41 == 40) {
        // Copy, by its button.
        clickForm(Form1->Button1->mapTo(Form1, QPoint(10, 10)));
        ++copies_;
    } else if (i % 59 == 58) {
        // Copy, by its letter, from wherever the focus is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
        ++copies_;
    } else if (i % 23 == 22) {
        // A swatch, with any of the three buttons.
        static const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const int swatch = (i / 23) % 16;
        clickForm(Form1->Panel3->mapTo(Form1, QPoint(1 + 16 * swatch + 8, 9)), buttons[(i / 23) % 3]);
    } else if (i % 211 == 210) {
        // The thumb dragged some way, right or left.
        dragThumb(bar, (i / 211) % 2 ? 9 : -9);
    } else if (i % 97 == 96) {
        // Another slot, by its letter.
        static const Qt::Key letters[] = {Qt::Key_S, Qt::Key_V, Qt::Key_L, Qt::Key_B, Qt::Key_T};
        QTest::keyClick(QApplication::focusWidget(), letters[(i / 97) % 5]);
    } else if (i % 499 == 498) {
        // The other language, by its letter.
        QTest::keyClick(QApplication::focusWidget(), (i / 499) % 2 ? Qt::Key_I : Qt::Key_N);
    } else if (i % 503 == 250) {
        // A colour typed in its dialog, the field's own menu opened and put away on the way; or the colours
        // copied in one of the forms of the menu's submenu. The first of each comes within the warm-up.
        if ((i / 503) % 2) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
            TColorEntryDialog* entry = Form1->ColorEntry;
            QVERIFY(entry && activate(entry));
            QTest::mouseClick(entry->windowHandle(), Qt::RightButton, {}, entry->Field()->mapTo(entry, QPoint(10, 10)));
            QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }));
            QTest::keyClicks(entry->Field(), (i / 1006) % 2 ? u"teal"_s : u"rgb(171 205 239)"_s);
            QTest::keyClick(entry->Field(), Qt::Key_Return);
            QVERIFY(entry->isHidden());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
            QVERIFY(QTest::qWaitFor([] { return Form1->PopupMenu1->Shown(); }));
            QMenu* menu = Form1->PopupMenu1->Menu();
            for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right})
                QTest::keyClick(QApplication::activePopupWidget(), k);
            QVERIFY(QTest::qWaitFor([] { return Form1->CopyAsItem->SubMenu()->isVisible(); }));
            for (int down = 0; down < (i / 1006) % 4; ++down)
                QTest::keyClick(Form1->CopyAsItem->SubMenu(), Qt::Key_Down);
            QTest::keyClick(Form1->CopyAsItem->SubMenu(), Qt::Key_Return);
            QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
            ++copies_;
        }
        QVERIFY(activate(Form1));
    } else if (i % 2503 == 2502) {
        // The About window, shown and put away with Enter.
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, Form1->Button2->mapTo(Form1, QPoint(10, 10)));
        QVERIFY(activate(AboutBox));
        QTest::keyClick(AboutBox->OKButton, Qt::Key_Return);
        QVERIFY(AboutBox->isHidden());
        QVERIFY(activate(Form1));
    } else if (i % 3 == 0) {
        // An arrow of the bar, clicked.
        const QStyle::SubControl arrow = (i / 3) % 4 == 3 ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, arrowCentre(bar, arrow));
    } else {
        static const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Down, Qt::Key_PageUp,
                                       Qt::Key_Right, Qt::Key_End,      Qt::Key_Up,   Qt::Key_Home, Qt::Key_PageDown};
        bar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar, keys[i % 10]);
    }
    // Repaints and whatever else the step posted.
    QCoreApplication::processEvents();
}

void tst_RepeatedUse::longUseFreesWhatItTakes()
{
    bool ok = false;
    int steps = qEnvironmentVariableIntValue("TINTARO_STEPS", &ok);
    if (!ok)
        steps = DefaultSteps;
    const bool rssCheck = qEnvironmentVariable("TINTARO_RSS_CHECK") != u"0";
    long warm = -1;
    const QString startTag = Form1->LabelStringa->Caption();
    bool tagChanged = false;
    for (int i = 0; i < steps; ++i) {
        step(i);
        if (QTest::currentTestFailed())
            return;
        tagChanged |= Form1->LabelStringa->Caption() != startTag;
        if (i + 1 == WarmUpSteps)
            warm = residentBytes();
    }
    // The steps did reach the program, the clipboard among it.
    QVERIFY(tagChanged);
    QVERIFY(Form1->RadioButton7->Checked() || Form1->RadioButton6->Checked());
    QVERIFY(copies_ > 0 || steps < 41);
    const long end = residentBytes();
    std::printf("%d steps, %d of them Copy; resident %ld kB after %d steps, %ld kB at the end\n", steps, copies_, warm / 1024, WarmUpSteps,
                end / 1024);
    if (rssCheck && steps > WarmUpSteps) {
        QVERIFY(warm > 0 && end > 0);
        QVERIFY2(end - warm <= AllowedGrowth, qPrintable(u"grew by %1 kB"_s.arg((end - warm) / 1024)));
    }

    // The last act is a Copy, then the program's end: on X11 the tag goes to the keeper, which serves
    // it from then on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
    const QString copied = Form1->LabelStringa->Caption();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    const bool handedOver = program_.Finish(true);
    if (qEnvironmentVariableIntValue("TINTARO_EXPECT_HANDOVER")) {
        QVERIFY2(handedOver, "the clipboard keeper did not take the tag over");
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }
}

QTEST_MAIN(tst_RepeatedUse)
#include "tst_repeateduse.moc"
