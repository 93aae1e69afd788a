// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: its layout, its pictures and texts, and how it shows and hides.
#include "programfixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the live About window and main window through Qt Test and checks what they show and how
// they react. Qt Test calls init() before and cleanup() after each test function or data row, and
// these start and finish the shared program fixture, so the tests reach the forms through the
// globals AboutBox, Form1 and Application. Checks of layout, properties and pictures read the
// window while it is still hidden. Checks of behaviour first show Form1, open the About window
// with Button2, and wait for each window state before going on, since such changes may arrive
// later through the event loop.
class tst_AboutBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowProperties();
    void panelHoldsItsControlsWithoutOverlap();
    void picturesAtTheirPlaces();
    void okButtonGlyphAndCaption();
    void closingInAnyWayHidesAndKeepsTheWindow();
    // Qt Test pairs this with enterAloneHidesIt() by the _data suffix. It runs ahead of init(), so
    // it must only fill the table and not touch the forms.
    void enterAloneHidesIt_data();
    void enterAloneHidesIt();
    void languageSwitchLeavesItAlone();
    void minimisingTheMainWindowTakesItAlong();

private:
    ProgramFixture program_;
};

void tst_AboutBox::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
}

// Runs after a failed test too. A message collected during the test fails it here even when its
// own checks passed.
void tst_AboutBox::cleanup()
{
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    program_.Finish();
}

void tst_AboutBox::windowProperties()
{
    QCOMPARE(AboutBox->Caption(), u"Info"_s);
    QCOMPARE(AboutBox->BorderStyle(), bsDialog);
    QCOMPARE(AboutBox->FormStyle(), fsStayOnTop);
    QCOMPARE(AboutBox->Position(), poScreenCenter);
    QVERIFY(!AboutBox->IsMainForm());
    QCOMPARE(Application->MainForm(), Form1);
    // A fixed dialog frame, transient for the main window: no minimise or maximise button.
    QCOMPARE(AboutBox->minimumSize(), QSize(298, 213));
    QCOMPARE(AboutBox->maximumSize(), QSize(298, 213));
    QCOMPARE(AboutBox->windowType(), Qt::Dialog);
    QVERIFY(!(AboutBox->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(AboutBox->parentWidget(), static_cast<QWidget*>(Form1));
    QCOMPARE(AboutBox->Panel1->TabOrder(), 0);
    QVERIFY(!AboutBox->Panel1->TabStop());
    QCOMPARE(AboutBox->OKButton->TabOrder(), 1);
    QVERIFY(AboutBox->isHidden());
}

void tst_AboutBox::panelHoldsItsControlsWithoutOverlap()
{
    QCOMPARE(AboutBox->Panel1->BoundsRect(), QRect(8, 8, 281, 161));
    QCOMPARE(AboutBox->OKButton->BoundsRect(), QRect(111, 178, 77, 27));
    const QList<TControl*> inside = {AboutBox->Image1,    AboutBox->ProgramIcon, AboutBox->Version,
                                     AboutBox->Copyright, AboutBox->Comments,    AboutBox->Label1};
    // The children's bounds are relative to the panel, hence the origin (0, 0) and not the panel's
    // own (8, 8). Taking 2 pixels off each side leaves 277 by 157 starting at (2, 2).
    const QRect panel(0, 0, 281, 161);
    for (TControl* c : inside) {
        QCOMPARE(c->Parent(), static_cast<TControl*>(AboutBox->Panel1));
        // Inside the panel's two bevels.
        QVERIFY2(panel.adjusted(2, 2, -2, -2).contains(c->BoundsRect()), qPrintable(c->Name()));
        // Rectangles that merely touch do not intersect; a single shared pixel fails.
        for (TControl* other : inside)
            if (other != c)
                QVERIFY2(!c->BoundsRect().intersects(other->BoundsRect()), qPrintable(c->Name() + u" / "_s + other->Name()));
    }
    QCOMPARE(AboutBox->Copyright->BoundsRect().topLeft(), QPoint(56, 80));
    QCOMPARE(AboutBox->Comments->BoundsRect().topLeft(), QPoint(8, 120));
    QCOMPARE(AboutBox->Label1->BoundsRect().topLeft(), QPoint(8, 136));
    // The credit line wraps at 131 pixels and keeps to one line with its text.
    QCOMPARE(AboutBox->Comments->Width(), 131);
    QCOMPARE(AboutBox->Comments->Height(), QFontMetrics(AboutBox->Comments->font()).height());
    QVERIFY(AboutBox->Copyright->Caption().contains(u"(22/12/2026)"_s));
    QCOMPARE(AboutBox->Label1->Font().Color, clNavy);
    QVERIFY(AboutBox->Label1->font().italic());
    QVERIFY(AboutBox->Copyright->font().bold());
}

// QImage counts images of different formats as unequal, so both logos are converted to RGB32 and
// only their colours are compared.
void tst_AboutBox::picturesAtTheirPlaces()
{
    QCOMPARE(AboutBox->Image1->BoundsRect(), QRect(16, 16, 32, 32));
    QCOMPARE(AboutBox->ProgramIcon->BoundsRect(), QRect(98, 26, 107, 18));
    // The same logo as the main window's.
    QCOMPARE(AboutBox->ProgramIcon->Picture().toImage().convertToFormat(QImage::Format_RGB32),
             Form1->Image1->Picture().toImage().convertToFormat(QImage::Format_RGB32));
    // grab() renders the window without showing it. The sampling below takes one image pixel per
    // widget pixel, so it relies on a device pixel ratio of 1.
    const QImage img = AboutBox->grab().toImage();
    // Maps a point of a control to the window: {0, 0} of the logo, at (98, 26) in a panel at (8,
    // 8), is read at (106, 34).
    auto at = [&](TControl* c, QPoint p) { return img.pixelColor(c->Widget()->mapTo(AboutBox, p)); };
    QCOMPARE(at(AboutBox->ProgramIcon, {0, 0}), QColor(198, 198, 198));
    // The icon's transparent corners show the panel.
    QCOMPARE(at(AboutBox->Image1, {0, 0}), at(AboutBox->Panel1, {10, 10}));
    // The middle of the 32 by 32 icon has to be painted, or an empty picture would pass the corner
    // check above.
    QVERIFY(at(AboutBox->Image1, {16, 16}) != at(AboutBox->Panel1, {10, 10}));
}

void tst_AboutBox::okButtonGlyphAndCaption()
{
    QCOMPARE(AboutBox->OKButton->Caption(), u"OK"_s);
    QCOMPARE(AboutBox->OKButton->Kind(), bkOK);
    QVERIFY(AboutBox->OKButton->Default());
    QVERIFY(!AboutBox->OKButton->Cancel());
    QCOMPARE(AboutBox->OKButton->ModalResult(), mrOk);
    QCOMPARE(AboutBox->OKButton->Margin(), 2);
    QCOMPARE(AboutBox->OKButton->Spacing(), -1);
    // A green tick near the left edge; it greys when the button is disabled.
    auto greenPixels = [](const QImage& img, int fromX, int toX) {
        // Counts over the columns from fromX up to but not including toX, so 0 to 28 and 28 to the
        // width share none.
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = fromX; x < toX; ++x) {
                const QColor c = img.pixelColor(x, y);
                // Adds 1 for a clearly green pixel: (0, 128, 0) counts, while grey (128, 128, 128)
                // fails on red and blue.
                n += c.green() > 100 && c.red() < 80 && c.blue() < 80;
            }
        return n;
    };
    const QImage enabled = AboutBox->OKButton->grab().toImage();
    QVERIFY(greenPixels(enabled, 0, 28) > 15);
    QCOMPARE(greenPixels(enabled, 28, enabled.width()), 0);
    AboutBox->OKButton->setEnabled(false);
    // 77 is the button's full width, so no green may remain anywhere on it.
    QCOMPARE(greenPixels(AboutBox->OKButton->grab().toImage(), 0, 77), 0);
}

void tst_AboutBox::closingInAnyWayHidesAndKeepsTheWindow()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Kept to prove that closing neither deletes nor replaces the window.
    TAboutBox* const instance = AboutBox;
    const auto closers = std::array<std::function<void()>, 3>{
        [] { QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton); },
        [] { AboutBox->close(); }, // the window manager's Close, or Alt+F4
        [] { QTest::keyClick(AboutBox->OKButton, Qt::Key_Space); },
    };
    // Each round reopens the window through Button2, so it also shows that the window still works
    // after the previous way of closing.
    for (const auto& close : closers) {
        Form1->Button2->Click();
        QTRY_VERIFY(AboutBox->isVisible());
        close();
        QTRY_VERIFY(AboutBox->isHidden());
        QCOMPARE(AboutBox, instance);
        QVERIFY(Form1->isVisible());
        // Both forms stay registered. The cast is there because QCOMPARE wants the same type on
        // both sides.
        QCOMPARE(Application->Forms().size(), std::size_t(2));
    }
}

void tst_AboutBox::enterAloneHidesIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<bool>("staysUp");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    // The modifier is wrapped because a value's type must match its column's exactly; joining two
    // modifiers with | already gives that type.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << (Qt::KeypadModifier | Qt::ShiftModifier) << true;
}

void tst_AboutBox::enterAloneHidesIt()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(bool, staysUp);
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->Button2->Click();
    QVERIFY(QTest::qWaitForWindowActive(AboutBox));
    // OK, the default button, has the focus, as whenever the window is active.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(AboutBox->OKButton));
    // Sent to the native window, not to the button, so the key takes the usual route to the focus
    // widget; that is why the focus is awaited first.
    QTest::keyClick(AboutBox->windowHandle(), Qt::Key(key), mods);
    QCOMPARE(AboutBox->isVisible(), staysUp);
    QVERIFY(Form1->isVisible());
}

void tst_AboutBox::languageSwitchLeavesItAlone()
{
    // Saved before the switch, so the check needs no copy of the text.
    const QString copyright = AboutBox->Copyright->Caption();
    Form1->RadioButton7->SetChecked(true);
    QCOMPARE(AboutBox->Caption(), u"Info"_s);
    QCOMPARE(AboutBox->Copyright->Caption(), copyright);
    QCOMPARE(AboutBox->OKButton->Caption(), u"OK"_s);
}

void tst_AboutBox::minimisingTheMainWindowTakesItAlong()
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->Button2->Click();
    QTRY_VERIFY(AboutBox->isVisible());
    // Taken while the window is up, to show that it returns to the same place and is not centred
    // again.
    const QPoint where = AboutBox->pos();
    Form1->showMinimized();
    // isHidden() tells of the widget's own hidden state, so being covered or off screen would not
    // satisfy it.
    QTRY_VERIFY(AboutBox->isHidden());
    Form1->showNormal();
    QTRY_VERIFY(AboutBox->isVisible());
    QCOMPARE(AboutBox->pos(), where);
}

QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
