// SPDX-License-Identifier: GPL-3.0-or-later
// What the parts of the random-use test share: its dice, the screen they answer picks for, and the test
// class, whose actions (useractions.cpp), checks (windowchecks.cpp) and run (tst_randomuse.cpp) stand apart.
#pragma once

#include "colortext.h"
#include "programfixture.h"
#include "seededrandom.h"
#include "undooracle.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtTest>

#include <cstdint>
#include <deque>
#include <memory>

// The same sequence from the same seed with every compiler and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() { return NextRandom(state_); }
    int below(int n) { return n <= 1 ? 0 : int((next() >> 11) % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }
    template <class T> const T& pick(const QList<T>& list) { return list[below(int(list.size()))]; }

private:
    std::uint64_t state_;
};

using Colors = UndoOracle::Colors;

// What a handler is, to the account of changes: the run of one bar's steps (1 to 3), or one of these.
enum HandlerKind : int { OtherHandler = 0, PasteHandler = -1, UndoHandler = -2, RedoHandler = -3, FixHandler = -4 };

inline TColor rgbColor(int r, int g, int b)
{
    return r | g << 8 | b << 16;
}
inline QString hexOf(TColor c)
{
    return HtmlHex(c).prepend(u'#');
}
// "#RRGGBB" of each colour, in slot order.
QString colorsText(const Colors& c);

// A screen that answers every pick at once, as the test's dice say: a colour, a cancel, or no picker at all.
class DiceScreen : public TScreenColorSource {
public:
    explicit DiceScreen(Rng* rng) : rng_(rng) {}
    TPickResult lastResult = TPickResult::Cancelled;
    QColor lastColor;
    int picks = 0;
    void Pick(QWidget*, const QString&, TPickDone done) override
    {
        ++picks;
        const int roll = rng_->below(10);
        lastResult = roll < 7 ? TPickResult::Picked : roll < 9 ? TPickResult::Cancelled : TPickResult::Unavailable;
        lastColor = QColor(rng_->below(256), rng_->below(256), rng_->below(256));
        done(lastResult, lastColor);
    }
    bool Busy() const override { return false; }

private:
    Rng* rng_;
};

class tst_RandomUse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void randomActionsKeepTheWindowConsistent();
    void undoAllReturnsToTheStart();

private:
    // Each returns false when it does not apply now or would press Exit; nothing was done then.
    bool keyAction();
    bool clickAction(bool onControl, bool doubleClick);
    bool dragAction();
    bool barAction();
    bool swatchAction();
    bool slotAction();
    bool languageAction();
    bool infoAction();
    bool aboutAction();
    bool pasteAction();
    bool historyAction();
    bool pickAction();
    bool copyAction();
    bool menuAction();
    bool typedColorAction();
    // Closes the dialog of a typed colour that an action left open, by Escape.
    void closeColorEntry();

    // One of the actions above, chosen by the dice (useractions.cpp).
    void randomAction(int& skipped);
    // Closes an open menu and its submenus, and then the dialog of a typed colour; closePopups the menus only.
    void closeMenu();
    void closePopups();
    bool chooseFromMenu(TMenuItem* item);
    bool shortcut(Qt::Key key, Qt::KeyboardModifiers mods);
    bool sendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods);
    // Makes a window active as a window manager does when the user clicks it.
    bool activate(QWidget* window);
    bool hitsExit(QPoint inForm) const;
    QPoint formPoint(TControl* c, QPoint inControl) const { return c->Widget()->mapTo(Form1, inControl); }
    void clickForm(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at, bool doubleClick = false);

    // What must hold after every action (windowchecks.cpp).
    QString checkInvariants();
    // Every handler of the window runs through here, so that the test sees each change it makes.
    void observeHandlers();
    void handlerRan(int kind, const Colors& before);
    QString checkHistory();
    QString report(int step, const QString& problem) const;

    // The run itself (tst_randomuse.cpp).
    // One random action and the checks after it; false once a check has failed.
    bool actionChecked(int& skipped);
    void restartWindow();
    void log(const QString& what);

    ProgramFixture program_;
    QStringList warnings_;
    Rng rng_{0};
    std::uint64_t seed_ = 0;
    int step_ = 0;
    std::deque<QString> tail_;
    bool trace_ = false;
    bool exitPressed_ = false;
    QString failure_;
    bool englishSeen_ = false;
    QList<TControl*> controls_;
    QList<TScrollBar*> bars_;
    QList<TControl*> captioned_; // in the order of CaptionTexts
    std::array<TColor, SlotCount> lastSlots_{};
    TColorSlot lastSlot_ = slText;
    TPresetColors presets_;
    std::unique_ptr<UndoOracle> history_;
    DiceScreen* screen_ = nullptr;
    // Set while an action ran a handler that may change several slots at once (paste, undo, redo).
    bool manySlots_ = false;
    QString historyProblem_;
    QMetaObject::Connection focusWatch_;
};
