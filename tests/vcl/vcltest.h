// SPDX-License-Identifier: GPL-3.0-or-later
// What the class-library tests share: small forms built from layout text held by the test,
// and input sent the way the windowing system sends it (through the window, to whatever
// widget Qt picks at that point or gives the keys to).
#pragma once

#include "scrollbarparts.h"

#include "forms.h"
#include "reader.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <memory>

// Builds a form from layout text, as InitializeForm does from the resource named after the class.
inline void ReadTestLayout(TForm* form, const TFormClass& cls, const char* text)
{
    TLayoutReader::ReadForm(form, cls, cls.name.toUpper(), QByteArray(text));
}

// A point inside a control, in its window's coordinates.
inline QPoint WindowPoint(const TControl* c, QPoint local)
{
    return c->Widget()->mapTo(c->Widget()->window(), local);
}

inline QPoint Centre(const TControl* c)
{
    return WindowPoint(c, c->Widget()->rect().center());
}

inline QWindow* WindowOf(const TControl* c)
{
    QWidget* w = c->Widget()->window();
    if (!w->windowHandle())
        w->winId();
    return w->windowHandle();
}

inline void ClickAt(const TControl* c, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(WindowOf(c), button, {}, WindowPoint(c, local));
}

inline void Click(const TControl* c)
{
    QTest::mouseClick(WindowOf(c), Qt::LeftButton, {}, Centre(c));
}

// A key as the keyboard gives it: to the window, which hands it to its focus widget.
inline void Key(TForm* form, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(WindowOf(form), key, mods);
}

// A key held down long enough to repeat: one press, then `repeats` repeated release and press pairs, then the release.
inline void HoldKey(TForm* form, Qt::Key key, int repeats)
{
    QWindow* w = WindowOf(form);
    qt_handleKeyEvent(w, QEvent::KeyPress, key, {}, {}, false);
    for (int i = 0; i < repeats; ++i) {
        qt_handleKeyEvent(w, QEvent::KeyRelease, key, {}, {}, true);
        qt_handleKeyEvent(w, QEvent::KeyPress, key, {}, {}, true);
    }
    qt_handleKeyEvent(w, QEvent::KeyRelease, key, {}, {}, false);
    QCoreApplication::processEvents();
}

// Shows the form and waits until it is the active window, so that keys and focus behave as for a user.
[[nodiscard]] inline bool ShowActive(TForm* form)
{
    form->Show();
    return QTest::qWaitForWindowActive(form);
}

// The control that has the keyboard focus now, by name; empty when none of ours has it.
inline QString FocusedName()
{
    const TControl* c = TControl::FromWidget(QApplication::focusWidget());
    return c ? c->Name() : QString();
}

// The offscreen platform cannot raise windows and says so at every Show; the rest of Qt's messages pass.
inline void QuietRaiseWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message == u"This plugin does not support raise()")
            return;
        previous(type, context, message);
    });
}

// A fresh application object for a test program, quiet about what the offscreen platform cannot do.
inline std::unique_ptr<TApplication> MakeTestApplication()
{
    QuietRaiseWarnings();
    return std::make_unique<TApplication>();
}
