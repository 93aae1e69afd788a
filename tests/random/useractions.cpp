// SPDX-License-Identifier: GPL-3.0-or-later
// The actions of the random-use test: what a user does to the windows, chosen by the dice, each logged
// before it is made. Each returns false when it does not apply now; nothing was done then.
#include "expectedtexts.h"
#include "pastetexts.h"
#include "randomuse.h"
#include "scrollbarparts.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Picks a point of r in r's own coordinates. QRect's right() and bottom() are the last pixels
// inside, so QRect(0, 0, 10, 5) passes the bounds 0 to 9 and 0 to 4. The braces fix the order, x
// before y, which a replay of the same seed relies on.
QPoint randomPointIn(Rng& rng, const QRect& r)
{
    return {rng.between(r.left(), r.right()), rng.between(r.top(), r.bottom())};
}

QString pointText(QPoint p)
{
    return u"(%1,%2)"_s.arg(p.x()).arg(p.y());
}

QString buttonName(Qt::MouseButton b)
{
    // Any button but the left and the right one is logged as "middle", so a further button in one
    // of the lists of choices would need its own name here.
    return b == Qt::LeftButton ? u"left"_s : b == Qt::RightButton ? u"right"_s : u"middle"_s;
}

QString modsText(Qt::KeyboardModifiers m)
{
    QString s;
    // The prefixes come in a fixed order, as in "Ctrl+Shift+". The keypad modifier adds none;
    // keypad Enter is told from Return by the key's own name.
    if (m & Qt::ControlModifier)
        s += u"Ctrl+"_s;
    if (m & Qt::AltModifier)
        s += u"Alt+"_s;
    if (m & Qt::ShiftModifier)
        s += u"Shift+"_s;
    return s;
}

QString keyText(Qt::Key key)
{
    // The portable form is the same under every locale, so logs of the same seed can be compared.
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString controlName(const QWidget* w)
{
    if (!w)
        return u"nothing"_s;
    // FromWidget() takes a non-const pointer, hence the cast. A widget that belongs to no
    // TControl, such as a plain Qt child, is logged by its Qt class name instead.
    if (TControl* c = TControl::FromWidget(const_cast<QWidget*>(w)))
        return c->Name();
    return QString::fromLatin1(w->metaObject()->className());
}

} // namespace

// Makes one action that applies. A draw whose action returns false is counted in skipped and the
// dice are thrown again, so the loop ends only with an action done.
void tst_RandomUse::randomAction(int& skipped)
{
    {
        bool done = false;
        while (!done) {
            // The ranges below are weights out of 114. Under 100 a key has 36, a scroll bar 16 and
            // a click on a control 14; the 14 numbers from 100 up go to the clipboard, history,
            // picker, menu and typed colour. A 105, for example, is past 103 and under 107: an
            // undo or redo.
            const int kind = rng_.below(114);
            if (kind >= 100)
                done = kind < 103   ? pasteAction()
                       : kind < 107 ? historyAction()
                       : kind < 109 ? pickAction()
                       : kind < 111 ? copyAction()
                       : kind < 112 ? menuAction()
                                    : typedColorAction();
            else if (kind < 36)
                done = keyAction();
            else if (kind < 50)
                done = clickAction(true, false);
            else if (kind < 58)
                done = clickAction(false, false);
            else if (kind < 62)
                done = clickAction(rng_.percent(50), true);
            else if (kind < 67)
                done = dragAction();
            else if (kind < 83)
                done = barAction();
            else if (kind < 88)
                done = swatchAction();
            else if (kind < 92)
                done = slotAction();
            else if (kind < 94)
                done = languageAction();
            else if (kind < 96)
                done = infoAction();
            else
                done = aboutAction();
            // A refused draw has used up dice as well, so changing when an action refuses changes
            // everything that follows for a given seed.
            skipped += !done;
        }
    }
}

// Makes window the active one, and returns at once when it already is; a menu left open then stays
// open. Otherwise it closes menus and dialog, activates, lets the pending events through and
// checks the window. The result tells whether the activation came in time.
bool tst_RandomUse::activate(QWidget* window)
{
    if (QApplication::activeWindow() == window)
        return true;
    // A user who turns to another window first leaves an open menu.
    closeMenu();
    log(u"activate %1"_s.arg(controlName(window)));
    window->activateWindow();
    // Not qWaitForWindowActive: in this style the About window counts as active while its main window is.
    const bool active = QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    // The activation is an action of its own: the focus it restores can check a radio button.
    QCoreApplication::processEvents();
    // Besides finding problems, checkInvariants() takes the present slot and colours as its new
    // starting point. Without it, a slot switched by the returning focus and a colour edited by
    // the action after it would count as one change. Only the first failure is kept.
    if (const QString problem = checkInvariants(); !problem.isEmpty() && failure_.isEmpty())
        failure_ = report(step_, problem);
    return active;
}

// Sends a key to target unless it could press Exit, which is Button3. E is refused with every
// modifier, since only the key is compared. False means that nothing was logged or sent.
bool tst_RandomUse::sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods)
{
    // The letter E is Exit's, and Enter and Space press the focused push button.
    if (key == Qt::Key_E || (target == Form1->Button3 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)))
        return false;
    log(u"key %1%2 to %3"_s.arg(modsText(mods), keyText(key), controlName(target)));
    QTest::keyClick(target, key, mods);
    return true;
}

// Tells whether a click at a point in Form1's coordinates would reach Exit, or might because the
// point is null. Click and drag actions ask this before they activate or log anything.
bool tst_RandomUse::hitsExit(QPoint inForm) const
{
    // QTest takes a null point for the window's centre.
    if (inForm.isNull())
        return true;
    // The button's own corner is mapped into the form, because its parent need not be the form and
    // its own position would then be measured from elsewhere.
    const QRect exitRect(formPoint(Form1->Button3, {0, 0}), Form1->Button3->size());
    return exitRect.contains(inForm);
}

// The event goes to the window and not to a control, so Qt itself finds the widget under the
// point, as with a real mouse. The point is therefore in Form1's coordinates.
void tst_RandomUse::clickForm(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at, bool doubleClick)
{
    if (doubleClick)
        QTest::mouseDClick(Form1->windowHandle(), button, mods, at);
    else
        QTest::mouseClick(Form1->windowHandle(), button, mods, at);
}

// ---------------------------------------------------------------- the window's controls

bool tst_RandomUse::keyAction()
{
    // The key goes to whatever has the focus, be it in the main window or in the About window.
    QWidget* target = QApplication::focusWidget();
    // The dice are thrown for the About window only while it is visible. The cast gives both
    // branches of the choice one pointer type. If the activation brings no focus either, the
    // action is refused.
    if (!target) {
        // Nothing has the keyboard: the user clicks a window first.
        activate(AboutBox->isVisible() && rng_.percent(50) ? static_cast<QWidget*>(AboutBox) : Form1);
        target = QApplication::focusWidget();
        if (!target)
            return false;
    }
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const int kind = rng_.below(100);
    // Forty in a hundred keys are letters, the rest come from the list of navigation and
    // confirming keys.
    if (kind < 40) {
        // Qt numbers the letter keys in a row, so A plus 0 to 25 gives A to Z. An E drawn here is
        // turned down by sendKey(), and randomAction() draws again.
        key = Qt::Key(Qt::Key_A + rng_.below(26));
        // Ctrl is left out: the Ctrl shortcuts for paste, undo, redo, pick, copy and the typed
        // colour are sent by actions of their own, most of which work out the expected result.
        static const QList<Qt::KeyboardModifiers> letterMods = {
            {}, Qt::AltModifier, Qt::ShiftModifier, Qt::AltModifier | Qt::ShiftModifier};
        mods = rng_.pick(letterMods);
    } else {
        struct Choice {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        };
        // Going back with Tab is tried both as Tab with Shift and as Backtab, the key Qt commonly
        // reports for it. Enter carries the keypad modifier to set it apart from Return.
        static const QList<Choice> others = {
            {Qt::Key_Left, {}},
            {Qt::Key_Right, {}},
            {Qt::Key_Up, {}},
            {Qt::Key_Down, {}},
            {Qt::Key_Tab, {}},
            {Qt::Key_Tab, Qt::ShiftModifier},
            {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_Return, {}},
            {Qt::Key_Enter, Qt::KeypadModifier},
            {Qt::Key_Space, {}},
            {Qt::Key_Escape, {}},
            {Qt::Key_Home, {}},
            {Qt::Key_End, {}},
            {Qt::Key_PageUp, {}},
            {Qt::Key_PageDown, {}},
        };
        const Choice& c = rng_.pick(others);
        key = c.key;
        mods = c.mods;
    }
    return sendKey(target, key, mods);
}

// Clicks either on a control drawn from controls_ or anywhere in the form. The target is settled
// and tested against Exit before the window is touched.
bool tst_RandomUse::clickAction(bool onControl, bool doubleClick)
{
    QPoint at;
    QString where;
    if (onControl) {
        TControl* c = rng_.pick(controls_);
        // A control without area has no point to click: with width 0, right() would be -1, left of
        // left().
        if (c->Width() <= 0 || c->Height() <= 0)
            return false;
        at = formPoint(c, randomPointIn(rng_, QRect(0, 0, c->Width(), c->Height())));
        where = c->Name() + u" "_s;
    } else {
        at = randomPointIn(rng_, Form1->rect());
    }
    if (hitsExit(at))
        return false;
    // Repeated entries are the weights: the left button fills three of five places here, and no
    // modifier three of six in the next list.
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    static const QList<Qt::KeyboardModifiers> clickMods = {{}, {}, {}, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
    const Qt::MouseButton button = rng_.pick(buttons);
    const Qt::KeyboardModifiers mods = rng_.pick(clickMods);
    // Activation comes before the log line of the click because it can write lines of its own, for
    // a menu closed or the window activated, and the log must show them in the order they
    // happened.
    activate(Form1);
    // The parts join without gaps of their own: where brings its trailing space, the modifiers
    // their plus sign. A result reads "Shift+left double click at RedBar (40,7)".
    log(u"%1%2 %3click at %4%5"_s.arg(modsText(mods), buttonName(button), doubleClick ? u"double "_s : QString(), where, pointText(at)));
    clickForm(button, mods, at, doubleClick);
    return true;
}

bool tst_RandomUse::dragAction()
{
    // From a place on a control or anywhere, through a few moves, to anywhere.
    const QRect window = Form1->rect();
    QPoint from;
    if (rng_.percent(60)) {
        TControl* c = rng_.pick(controls_);
        if (c->Width() <= 0 || c->Height() <= 0)
            return false;
        from = formPoint(c, randomPointIn(rng_, QRect(0, 0, c->Width(), c->Height())));
    } else {
        from = randomPointIn(rng_, window);
    }
    QList<QPoint> path;
    // At least one point is drawn, so path.last() below always exists.
    for (int i = rng_.between(1, 6); i > 0; --i)
        path << randomPointIn(rng_, window);
    // Every point has to miss Exit, the start for the press, the last for the release. The test
    // also refuses null points, which QTest would replace by the window's centre.
    if (hitsExit(from) || std::any_of(path.begin(), path.end(), [this](QPoint p) { return hitsExit(p); }))
        return false;
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = rng_.pick(buttons);
    QString text = u"%1 drag %2"_s.arg(buttonName(button), pointText(from));
    for (QPoint p : path)
        text += u" -> "_s + pointText(p);
    // The text is finished before the activation but logged after it, so that it stands directly
    // above the moves it describes.
    activate(Form1);
    log(text);
    // The button pressed here is the one released at the last point of the path; leaving out the
    // release would carry a held button over into the next action.
    QTest::mousePress(Form1->windowHandle(), button, {}, from);
    for (QPoint p : path)
        QTest::mouseMove(Form1->windowHandle(), p);
    QTest::mouseRelease(Form1->windowHandle(), button, {}, path.last());
    return true;
}

// Works one scroll bar in seven equally drawn ways: left arrow, right arrow, trough, thumb, middle
// click, right click and wheel. The parts' rectangles come from ScrollBarPart() in the bar's
// coordinates, and formPoint() turns their points into the form's.
bool tst_RandomUse::barAction()
{
    TScrollBar* bar = rng_.pick(bars_);
    const QRect whole = bar->rect();
    const int kind = rng_.below(7);
    // Activated before any part is measured, so the rectangles and the click belong to the same
    // state of the window.
    activate(Form1);
    switch (kind) {
    case 0:
    case 1: {
        const QStyle::SubControl part = kind == 0 ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
        const QRect r = ScrollBarPart(bar, part);
        // A style may give the bar no such arrow; an empty rectangle has no point to draw.
        if (r.isEmpty())
            return false;
        const QPoint at = formPoint(bar, randomPointIn(rng_, r));
        log(u"%1 arrow %2 at %3"_s.arg(bar->Name(), kind == 0 ? u"left"_s : u"right"_s, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
        return true;
    }
    case 2: {
        const QStyle::SubControl part = rng_.percent(50) ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage;
        const QRect r = ScrollBarPart(bar, part);
        // With the thumb against one end there is no trough on that side, so a page click there is
        // refused and another action drawn.
        if (r.isEmpty())
            return false;
        const QPoint at = formPoint(bar, randomPointIn(rng_, r));
        log(u"%1 trough %2 at %3"_s.arg(bar->Name(), part == QStyle::SC_ScrollBarSubPage ? u"left"_s : u"right"_s, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
        return true;
    }
    case 3: {
        // The thumb along the bar, sometimes far enough off it that the style puts it back.
        const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        const QPoint from = formPoint(bar, randomPointIn(rng_, thumb));
        QList<QPoint> path;
        // The reach is the bar's rectangle in the form, widened by 30 pixels at the sides and 90
        // above and below, then cut to the form. A bar of 150 by 16 at (100,200) gives x from 70
        // to 279 and y from 110 to 305 before the cut.
        const QRect reach = QRect(formPoint(bar, {0, 0}), bar->size()).adjusted(-30, -90, 30, 90).intersected(Form1->rect());
        for (int i = rng_.between(1, 8); i > 0; --i)
            path << randomPointIn(rng_, reach);
        // The reach can cover Exit even though the bar does not, so the whole path is tested.
        if (hitsExit(from) || std::any_of(path.begin(), path.end(), [this](QPoint p) { return hitsExit(p); }))
            return false;
        QString text = u"%1 thumb drag %2"_s.arg(bar->Name(), pointText(from));
        for (QPoint p : path)
            text += u" -> "_s + pointText(p);
        log(text);
        // The thumb's point is pressed first; the moves then drag it, and each one can run the
        // bar's scroll handler.
        QTest::mousePress(Form1->windowHandle(), Qt::LeftButton, {}, from);
        for (QPoint p : path)
            QTest::mouseMove(Form1->windowHandle(), p);
        QTest::mouseRelease(Form1->windowHandle(), Qt::LeftButton, {}, path.last());
        return true;
    }
    case 4:
    case 5: {
        // The middle button jumps to the pointer; the right one does nothing.
        const Qt::MouseButton button = kind == 4 ? Qt::MiddleButton : Qt::RightButton;
        const QPoint at = formPoint(bar, randomPointIn(rng_, whole));
        log(u"%1 %2 click at %3"_s.arg(bar->Name(), buttonName(button), pointText(at)));
        clickForm(button, {}, at);
        return true;
    }
    default: {
        // This point stays in the bar's coordinates, in the log as well, because the wheel event
        // is sent straight to the bar and not through the window.
        const QPoint at = randomPointIn(rng_, whole);
        // Qt counts the wheel in eighths of a degree, and 120 is one notch of a common mouse. So
        // 240 is two notches in one event, while 60 and 30 are parts of a notch, as finer wheels
        // send them.
        static const QList<int> deltas = {120, -120, 240, -240, 60, -60, 30};
        const int delta = rng_.pick(deltas);
        const bool horizontal = rng_.percent(20);
        log(u"%1 wheel %2%3 at %4"_s.arg(bar->Name(), horizontal ? u"x"_s : u"y"_s).arg(delta).arg(pointText(at)));
        const QPoint angle = horizontal ? QPoint(delta, 0) : QPoint(0, delta);
        // The pixel delta is left null, as for a mouse that reports angles only. The event lives
        // on the stack, so it must go by sendEvent(), which returns after delivery; postEvent()
        // would need one from the heap.
        QWheelEvent wheel(at, bar->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        return true;
    }
    }
}

bool tst_RandomUse::swatchAction()
{
    // The swatches are named Shape1 to the one numbered PresetCount, counted from 1. The form must
    // hold each of them, since the found pointer is used as it is.
    const int n = rng_.between(1, PresetCount);
    auto* shape = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_s.arg(n)));
    // One pixel is kept free on every side: a swatch of 20 by 20 is clicked at 1 to 18 and not on
    // its outermost pixels.
    const QPoint at = formPoint(shape, randomPointIn(rng_, QRect(1, 1, shape->Width() - 2, shape->Height() - 2)));
    static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = rng_.pick(buttons);
    const bool doubleClick = rng_.percent(20);
    activate(Form1);
    log(u"%1 %2click on Shape%3 at %4"_s.arg(buttonName(button), doubleClick ? u"double "_s : QString()).arg(n).arg(pointText(at)));
    clickForm(button, {}, at, doubleClick);
    return true;
}

bool tst_RandomUse::slotAction()
{
    // Each radio button of a slot with the letter that chooses it. The pairing must follow the
    // captions' access keys; checkInvariants() later compares the checked button with the slot
    // being edited.
    static const QList<QPair<QString, Qt::Key>> slots = {{u"RadioButton1"_s, Qt::Key_T},
                                                         {u"RadioButton2"_s, Qt::Key_S},
                                                         {u"RadioButton3"_s, Qt::Key_V},
                                                         {u"RadioButton4"_s, Qt::Key_L},
                                                         {u"RadioButton5"_s, Qt::Key_B}};
    const auto& [name, letter] = rng_.pick(slots);
    TControl* rb = Form1->FindChildControl(name);
    activate(Form1);
    if (rng_.percent(50)) {
        const QPoint at = formPoint(rb, randomPointIn(rng_, QRect(0, 0, rb->Width(), rb->Height())));
        log(u"left click on %1 at %2"_s.arg(name, pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
    } else {
        QWidget* target = QApplication::focusWidget();
        // A letter needs a widget with the focus to be sent to; a click, in the branch above, does
        // not.
        if (!target)
            return false;
        // None of the five letters is E, so sendKey() does not hold back any of them.
        return sendKey(target, letter, {});
    }
    return true;
}

bool tst_RandomUse::languageAction()
{
    const bool english = rng_.percent(50);
    activate(Form1);
    if (rng_.percent(50)) {
        // The two buttons are brought to the base type so that one variable can hold either.
        TControl* rb = english ? static_cast<TControl*>(Form1->RadioButton7) : Form1->RadioButton6;
        const QPoint at = formPoint(rb, randomPointIn(rng_, QRect(0, 0, rb->Width(), rb->Height())));
        log(u"left click on %1 at %2"_s.arg(rb->Name(), pointText(at)));
        clickForm(Qt::LeftButton, {}, at);
    } else {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        const Qt::Key letter = english ? Qt::Key_N : Qt::Key_I;
        return sendKey(target, letter, {});
    }
    return true;
}

bool tst_RandomUse::infoAction()
{
    // Button2 opens the About window. Two pixels are left free along its edge, so the point is
    // well on the button.
    const QPoint at =
        formPoint(Form1->Button2, randomPointIn(rng_, QRect(2, 2, Form1->Button2->Width() - 4, Form1->Button2->Height() - 4)));
    activate(Form1);
    log(u"left click on Button2 at %1"_s.arg(pointText(at)));
    // With a menu open, the click only closes it.
    const bool menuOpen = QApplication::activePopupWidget() != nullptr;
    clickForm(Qt::LeftButton, {}, at);
    // Shown and activated by the platform once its events are through.
    if (!menuOpen)
        (void)QTest::qWaitFor([] { return QApplication::activeWindow() == AboutBox; }, 2000);
    return true;
}

bool tst_RandomUse::aboutAction()
{
    // Without a visible About window there is nothing to do, and the draw is passed back.
    if (!AboutBox->isVisible())
        return false;
    QWindow* window = AboutBox->windowHandle();
    switch (rng_.below(4)) {
    case 0: {
        TButton* ok = AboutBox->OKButton;
        // Mapped from the button to the About window, because the click below is sent to the
        // window's handle.
        const QPoint at = ok->mapTo(AboutBox, randomPointIn(rng_, QRect(2, 2, ok->width() - 4, ok->height() - 4)));
        activate(AboutBox);
        log(u"left click on OKButton at %1"_s.arg(pointText(at)));
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        return true;
    }
    case 1: {
        activate(AboutBox);
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        return sendKey(target, Qt::Key_Return, {});
    }
    case 2:
        // The window is closed without being activated first, as with the button in its title bar.
        log(u"close the About window"_s);
        window->close();
        return true;
    default: {
        const QPoint at = randomPointIn(rng_, AboutBox->rect());
        // QTest would click the centre for a null point, and the log would name a place that was
        // not clicked.
        if (at.isNull())
            return false;
        static const QList<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton button = rng_.pick(buttons);
        activate(AboutBox);
        log(u"%1 click on the About window at %2"_s.arg(buttonName(button), pointText(at)));
        QTest::mouseClick(window, button, {}, at);
        return true;
    }
    }
}

// ---------------------------------------------------------------- colours in and back: the menu and its keys

void tst_RandomUse::closePopups()
{
    // A submenu first, then the menu it opened from.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        // Logged once for each popup, so a submenu and its menu give two lines.
        log(u"close the menu"_s);
        popup->close();
    }
}

void tst_RandomUse::closeMenu()
{
    // Leaves neither menu nor dialog open. chooseFromMenu() calls closePopups() alone at its end,
    // because the entry it chose may just have opened the dialog of a typed colour, which
    // typedColorAction() goes on to use.
    closePopups();
    // And a dialog of a typed colour that a choice in the menu opened.
    closeColorEntry();
}

// Sends a key combination to the focused widget. Unlike sendKey() it does not test for Exit, so
// callers must not pass E, nor Return, Enter or Space. True means that the key was sent, not that
// it had an effect.
bool tst_RandomUse::shortcut(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    log(u"key %1%2 to %3"_s.arg(modsText(mods), keyText(key), controlName(target)));
    QTest::keyClick(target, key, mods);
    return true;
}

// Opens the popup menu and chooses item from it, in the menu itself or in a submenu. False means
// that a menu did not appear within two seconds and nothing was chosen; a grey entry counts as
// chosen, though it does nothing.
bool tst_RandomUse::chooseFromMenu(TMenuItem* item)
{
    // Opened by the Menu key, Shift+F10 or the right button on the tag field, and the entry clicked.
    switch (rng_.below(3)) {
    // The result of shortcut() is not needed: if no key could be sent, the wait for the menu below
    // runs out.
    case 0: shortcut(Qt::Key_Menu, {}); break;
    case 1: shortcut(Qt::Key_F10, Qt::ShiftModifier); break;
    default: {
        TControl* c = rng_.pick(QList<TControl*>{Form1->LabelStringa, Form1->Panel1, Form1->Label2});
        const QPoint at = formPoint(c, randomPointIn(rng_, QRect(0, 0, c->Width(), c->Height())));
        log(u"right click on %1 at %2"_s.arg(c->Name(), pointText(at)));
        clickForm(Qt::RightButton, {}, at);
    }
    }
    QMenu* menu = Form1->PopupMenu1->Menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        return false;
    // An entry of a submenu, by the keys: Down to the submenu's own entry, Right into it, Down to the entry and
    // Return. (A click on the submenu's entry would open it only after the menu's delay, 20 ms.)
    for (QAction* a : menu->actions())
        if (QMenu* sub = a->menu(); sub && sub->actions().contains(item->MenuAction())) {
            // Logged in one line before the first key, since the steps that follow are a single
            // choice for whoever reads the log.
            log(u"Down to %1, Right, Down to %2%3 and Return"_s.arg(a->text(), item->Caption(),
                                                                    item->Enabled() ? QString() : u" (grey)"_s));
            // Down is pressed until the submenu's entry is the active one, but no more often than
            // the menu has actions, so an entry that cannot be reached does not hold the test for
            // ever.
            for (qsizetype i = 0; i < menu->actions().size() && menu->activeAction() != a; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Right);
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000))
                return false;
            // The same bound as above. For a grey entry the loop runs to its end without a match,
            // which is how the two cases below are told apart.
            for (qsizetype i = 0; i < sub->actions().size() && sub->activeAction() != item->MenuAction(); ++i)
                QTest::keyClick(sub, Qt::Key_Down);
            // Down passes a grey entry by; the pointer reaches it, and its click does nothing.
            if (sub->activeAction() == item->MenuAction())
                QTest::keyClick(sub, Qt::Key_Return);
            else
                QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(item->MenuAction()).center());
            closePopups();
            return true;
        }
    // The entry is in the menu itself. Its centre is in the menu's coordinates and is clicked on
    // the menu, not on the form.
    const QPoint at = menu->actionGeometry(item->MenuAction()).center();
    log(u"choose %1%2 at %3"_s.arg(item->Caption(), item->Enabled() ? QString() : u" (grey)"_s, pointText(at)));
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    // A grey entry does nothing and leaves the menu open.
    closePopups();
    return true;
}

// Puts a drawn text on the clipboard, pastes it by key or menu, and compares all slots with what
// PasteText says the text holds. True is returned even if the paste could not be made; the
// comparison is then left out.
bool tst_RandomUse::pasteAction()
{
    const PasteText p = randomPasteText(rng_);
    activate(Form1);
    // Needed after activate(), which leaves a menu open when the form is already active; the paste
    // key would otherwise go to that menu.
    closeMenu();
    // Taken only now, because the activation above can move the edited slot.
    const Colors before = ColorState.SlotColors;
    const TColorSlot slot = ColorState.EditSlot;
    QGuiApplication::clipboard()->setText(p.text);
    // Line breaks are written as \n to keep the log at one line for each action. The replacement
    // works on a copy, as QString::replace() changes the string itself.
    log(u"the clipboard holds \"%1\""_s.arg(QString(p.text).replace(u'\n', u"\\n"_s)));
    // An empty clipboard greys the menu's entry; its key is still there.
    if (!p.text.isEmpty() && rng_.percent(25)) {
        if (!chooseFromMenu(Form1->PasteItem))
            return true;
    } else if (!shortcut(Qt::Key_V, Qt::ControlModifier)) {
        return true;
    }
    // A single colour goes to the slot being edited, named ones to their own slots, and the other
    // slots must keep their colours. With the link slot edited, a lone colour may change the link
    // only.
    Colors expected = before;
    if (p.oneColor)
        expected[slot] = p.color;
    for (int s = 0; s < SlotCount; ++s)
        if (p.named[std::size_t(s)])
            expected[std::size_t(s)] = *p.named[std::size_t(s)];
    if (ColorState.SlotColors != expected && failure_.isEmpty())
        failure_ = report(step_, u"the paste gave %1, the text says %2"_s.arg(colorsText(ColorState.SlotColors), colorsText(expected)));
    // A text that changes nothing must be answered with a note, so that the user is not left
    // without a sign.
    if (!p.changes() && !Form1->NoteWindow->isVisible() && failure_.isEmpty())
        failure_ = report(step_, u"a paste without colours showed no note"_s);
    return true;
}

bool tst_RandomUse::historyAction()
{
    activate(Form1);
    closeMenu();
    // Of ten draws six are undo, two redo by Ctrl+Shift+Z and two redo by Ctrl+Y, so steps to redo
    // build up.
    const int kind = rng_.below(10);
    const bool undo = kind < 6;
    // Through the menu the entry may be grey. The colours are not compared here: handlerRan() does
    // that when the entry's handler has run, and checkHistory() compares the counts.
    if (rng_.percent(15))
        return chooseFromMenu(undo ? Form1->UndoItem : Form1->RedoItem);
    return undo       ? shortcut(Qt::Key_Z, Qt::ControlModifier)
           : kind < 8 ? shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)
                      : shortcut(Qt::Key_Y, Qt::ControlModifier);
}

// Asks for a colour from the screen and compares the slots with the answer screen_ recorded, which
// is a colour, a cancel or no picker at all.
bool tst_RandomUse::pickAction()
{
    activate(Form1);
    closeMenu();
    const Colors before = ColorState.SlotColors;
    const TColorSlot slot = ColorState.EditSlot;
    // Kept to see that the one command asks the screen exactly once, neither not at all nor twice.
    const int picks = screen_->picks;
    if (rng_.percent(20) ? !chooseFromMenu(Form1->PickItem) : !shortcut(Qt::Key_D, Qt::ControlModifier))
        return true;
    if (screen_->picks != picks + 1) {
        if (failure_.isEmpty())
            failure_ = report(step_, u"Ctrl+D asked the screen %1 times"_s.arg(screen_->picks - picks));
        return true;
    }
    log(u"the screen answers %1 %2"_s.arg(screen_->lastResult == TPickResult::Picked      ? u"a colour"_s
                                          : screen_->lastResult == TPickResult::Cancelled ? u"a cancel"_s
                                                                                          : u"no picker"_s,
                                          screen_->lastColor.name()));
    // Only a picked colour changes anything, and only in the edited slot; after a cancel or
    // without a picker the colours must be as before.
    Colors expected = before;
    if (screen_->lastResult == TPickResult::Picked)
        expected[slot] = rgbColor(screen_->lastColor.red(), screen_->lastColor.green(), screen_->lastColor.blue());
    if (ColorState.SlotColors != expected && failure_.isEmpty())
        failure_ = report(step_, u"the pick gave %1, the screen %2"_s.arg(colorsText(ColorState.SlotColors), colorsText(expected)));
    if (screen_->lastResult == TPickResult::Unavailable && !Form1->NoteWindow->isVisible() && failure_.isEmpty())
        failure_ = report(step_, u"a pick without a picker showed no note"_s);
    return true;
}

bool tst_RandomUse::copyAction()
{
    activate(Form1);
    closeMenu();
    // The tag and the CSS rules have keys; the other forms are in the menu only.
    const int form = rng_.below(5);
    // In the same order as forms[] below: form is the index into both, so a new entry needs its
    // place in each.
    TMenuItem* items[] = {Form1->CopyTagItem, Form1->CopyCssItem, Form1->CopyCustomPropertiesItem, Form1->CopyScssItem,
                          Form1->CopyJsonItem};
    // A known text first. Otherwise a copy that did nothing would go unnoticed whenever the
    // clipboard still held the right text from an earlier one.
    QGuiApplication::clipboard()->setText(u"before the copy"_s);
    // Form 0 is sent by Ctrl+C and form 1 by Ctrl+Shift+C, or one time in five by the menu; forms
    // 2 to 4 go by the menu only.
    if (form >= 2 || rng_.percent(20) ? !chooseFromMenu(items[form])
                                      : !shortcut(Qt::Key_C, form == 1 ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier))
        return true;
    const Colors& c = ColorState.SlotColors;
    static const QString forms[] = {
        u"<BODY BGCOLOR=%1 TEXT=%2 LINK=%3 VLINK=%4 ALINK=%5>"_s,
        u"body { background-color: %1; color: %2; }\na:link { color: %3; }\na:visited { color: %4; }\na:active { color: %5; }"_s,
        u":root {\n  --page-background: %1;\n  --page-text: %2;\n  --page-link: %3;\n  --page-visited: %4;\n  --page-active: %5;\n}"_s,
        u"$page-background: %1;\n$page-text: %2;\n$page-link: %3;\n$page-visited: %4;\n$page-active: %5;"_s,
        u"{\"background\": \"%1\", \"text\": \"%2\", \"link\": \"%3\", \"visited\": \"%4\", \"active\": \"%5\"}"_s,
    };
    // All five are put in by one call, in the order background, text, link, visited, active, which
    // every pattern above numbers as %1 to %5.
    const QString expected =
        forms[form].arg(hexOf(c[slBackground]), hexOf(c[slText]), hexOf(c[slLink]), hexOf(c[slVisitedLink]), hexOf(c[slActiveLink]));
    if (QGuiApplication::clipboard()->text() != expected && failure_.isEmpty())
        failure_ = report(step_, u"the clipboard holds %1, not %2"_s.arg(QGuiApplication::clipboard()->text(), expected));
    return true;
}

bool tst_RandomUse::menuAction()
{
    // The menu opened and left in any way: an entry chosen by the keys, Escape, or left open for what comes next.
    activate(Form1);
    closeMenu();
    // If no key could be sent, or the menu does not appear, the action still counts as done.
    if (!(rng_.percent(50) ? shortcut(Qt::Key_Menu, {}) : shortcut(Qt::Key_F10, Qt::ShiftModifier)))
        return true;
    QMenu* menu = Form1->PopupMenu1->Menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        return true;
    const int kind = rng_.below(10);
    if (kind < 6) {
        // Far enough to reach every entry, and round again to the first.
        const int downs = rng_.between(1, int(menu->actions().size()) + 1);
        log(u"Down %1 times and Return in the menu"_s.arg(downs));
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // Return on "Copy as" opens the submenu; on "Enter a color…", the dialog.
        closeColorEntry();
    } else if (kind < 9) {
        log(u"Escape in the menu"_s);
        QTest::keyClick(menu, Qt::Key_Escape);
    } else {
        log(u"the menu is left open"_s);
    }
    return true;
}

void tst_RandomUse::closeColorEntry()
{
    TColorEntryDialog* d = Form1->ColorEntry;
    // The pointer is null until the dialog has been opened for the first time, so the usual call
    // from closeMenu() ends here.
    if (!d || !d->isVisible())
        return;
    log(u"Escape in the dialog of a typed colour"_s);
    QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    // The window may take a moment to close, hence the wait; still open after two seconds is a
    // failure.
    if (!QTest::qWaitFor([d] { return !d->isVisible(); }, 2000) && failure_.isEmpty())
        failure_ = report(step_, u"Escape left the dialog of a typed colour open"_s);
    // The main window active again is an action of its own, as in activate(): the focus it restores can
    // check a radio button.
    if (!QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }, 2000) && failure_.isEmpty())
        failure_ = report(step_, u"the main window was not active again after the dialog of a typed colour"_s);
    QCoreApplication::processEvents();
    if (const QString problem = checkInvariants(); !problem.isEmpty() && failure_.isEmpty())
        failure_ = report(step_, problem);
}

// Opens the dialog, types a text, ends it in one of five ways and compares colours, slot and
// language with what the text should have done. The dialog is closed again before the action
// returns.
bool tst_RandomUse::typedColorAction()
{
    activate(Form1);
    closeMenu();
    const Colors before = ColorState.SlotColors;
    const TColorSlot slot = ColorState.EditSlot;
    const bool english = Form1->RadioButton7->Checked();
    if (rng_.percent(20) ? !chooseFromMenu(Form1->EnterColorItem) : !shortcut(Qt::Key_K, Qt::ControlModifier))
        return true;
    TColorEntryDialog* d = Form1->ColorEntry;
    // The dialog must be visible at once, but is given two seconds to become active, since
    // activation comes from the platform.
    if (!d || !d->isVisible() || !QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, 2000)) {
        if (failure_.isEmpty())
            failure_ = report(step_, u"the dialog of a typed colour did not open"_s);
        return true;
    }
    // A colour in one of the forms people write, worked out here; or text that is none.
    std::optional<TColor> color;
    QString text;
    // Drawn for every kind, even those that do not use them. With 255, 0 and 128, kind 2 types
    // "rgb(255, 0, 128)" and kind 3 "rgb(255 0 128)".
    const int r = rng_.below(256), g = rng_.below(256), b = rng_.below(256);
    const int kind = rng_.below(6);
    switch (kind) {
    case 0: text = u"#"_s + HtmlHex(rgbColor(r, g, b)).toLower(); break;
    case 1: text = HtmlHex(rgbColor(r, g, b)); break;
    case 2: text = u"rgb(%1, %2, %3)"_s.arg(r).arg(g).arg(b); break;
    case 3: text = u"rgb(%1 %2 %3)"_s.arg(r).arg(g).arg(b); break;
    case 4: {
        const SwatchText& named = SwatchTexts[rng_.below(16)];
        text = QString::fromLatin1(named.name);
        // The table's hexadecimal text has red in the highest byte. FFA500 gives 255, 165 and 0:
        // shifted by 16, shifted by 8 and masked, masked alone.
        const int html = QString::fromLatin1(named.html).toInt(nullptr, 16);
        color = rgbColor(html >> 16, html >> 8 & 0xFF, html & 0xFF);
        break;
    }
    // Here color stays empty, the sign for the checks below that the text must be refused: five
    // digits after the #, two components where three are needed, or no text at all.
    default: text = rng_.pick(QList<QString>{u"navvy"_s, u"#12345"_s, u"rgb(1, 2)"_s, u"transparent"_s, QString(), u"cestnvlbi"_s}); break;
    }
    if (kind < 4)
        color = rgbColor(r, g, b);
    log(u"type \"%1\" in the dialog of a typed colour"_s.arg(text));
    // Everything is selected so that the first letter replaces what the field held.
    d->Field()->selectAll();
    QTest::keyClicks(d->Field(), text);
    // Typing an empty text sends no key and would leave the old contents, so Delete removes the
    // selection.
    if (text.isEmpty())
        QTest::keyClick(d->Field(), Qt::Key_Delete);
    // Ends 0 to 2 accept the text, 3 and 4 dismiss the dialog; the checks below rely on this order
    // with end < 3.
    const int end = rng_.below(5);
    log(u"and %1"_s.arg(QStringList{u"Return"_s, u"keypad Enter"_s, u"OK"_s, u"Escape"_s, u"Cancel"_s}[end]));
    // Sent to the field itself, so that what the closing posts (the main window's activation) is not yet
    // delivered: it is an action of its own, checked after this one, as activate() has it.
    switch (end) {
    case 0: QTest::keyClick(d->Field(), Qt::Key_Return); break;
    case 1: QTest::keyClick(d->Field(), Qt::Key_Enter, Qt::KeypadModifier); break;
    case 2: QTest::mouseClick(d->OkButton(), Qt::LeftButton); break;
    case 3: QTest::keyClick(d->Field(), Qt::Key_Escape); break;
    default: QTest::mouseClick(d->CancelButton(), Qt::LeftButton); break;
    }
    // Only a valid colour that was accepted may change the edited slot. Escape, Cancel or a
    // refused text must leave all five as they were.
    Colors expected = before;
    if (color && end < 3)
        expected[slot] = *color;
    // Text that is no colour leaves the dialog open, and says so in the caption language.
    if (!color && end < 3) {
        if (!d->isVisible() && failure_.isEmpty())
            failure_ = report(step_, u"text that is no colour closed the dialog"_s);
        if (d->Message().isEmpty() && failure_.isEmpty())
            failure_ = report(step_, u"the dialog says \"%1\" of text that is no colour"_s.arg(d->Message()));
    }
    if (ColorState.SlotColors != expected && failure_.isEmpty())
        failure_ =
            report(step_, u"the typed colour gave %1, the text says %2"_s.arg(colorsText(ColorState.SlotColors), colorsText(expected)));
    // The window's letters typed in the dialog do not reach the window.
    if ((ColorState.EditSlot != slot || Form1->RadioButton7->Checked() != english) && failure_.isEmpty())
        failure_ = report(step_, u"the dialog of a typed colour changed the slot or the language"_s);
    // Text that is no colour left the dialog open: Escape closes it, and that is part of this action.
    if (d->isVisible()) {
        log(u"Escape in the dialog of a typed colour"_s);
        QTest::keyClick(d->Field(), Qt::Key_Escape);
        if (d->isVisible() && failure_.isEmpty())
            failure_ = report(step_, u"Escape left the dialog of a typed colour open"_s);
    }
    return true;
}
