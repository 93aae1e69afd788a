// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under a long random sequence of user actions: keys to whatever has the focus,
// clicks, double clicks and drags anywhere, the sliders' parts, the About window, the languages,
// pastes, undo and redo, screen picks and copies. After every action the window must still agree
// with the colour state, and its undo history with the test's own account of every change.
//
//   TINTARO_SEED=n    the seed (printed at start; a failure prints it with the step and the last actions)
//   TINTARO_STEPS=n   how many actions
//   TINTARO_TRACE=1   print every action as it happens, for a replay that ends in a crash
#include "expectedtexts.h"
#include "randomuse.h"

#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t DefaultSeed = 0x7157A20;
constexpr int DefaultSteps = 40000;
constexpr int TailLength = 40;

// Warnings Qt gives while the actions run are failures, but for the one the offscreen platform gives
// for every raise().
QStringList* warnings = nullptr;
QtMessageHandler previousHandler = nullptr;

void warningHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform says so for every raise(), and for every pop-up menu's grab.
    if (message == u"This plugin does not support raise()" || message == u"This plugin does not support grabbing the keyboard" ||
        message == u"This plugin does not support grabbing the mouse")
        return;
    if (warnings && type != QtDebugMsg && type != QtInfoMsg)
        *warnings << u"Qt: "_s + message;
    previousHandler(type, context, message);
}

void collectControls(TControl* parent, QList<TControl*>& out)
{
    for (TControl* c : parent->Controls()) {
        out << c;
        collectControls(c, out);
    }
}

} // namespace

void tst_RandomUse::initTestCase()
{
    warnings = &warnings_;
    previousHandler = qInstallMessageHandler(warningHandler);
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    // Exit would end the test process. The actions never reach it; should one slip through the filter,
    // the swapped handler turns it into a failure that names the action.
    Form1->Button3->OnClick = [this](TObject*) { exitPressed_ = true; };
    auto screen = std::make_unique<DiceScreen>(&rng_);
    screen_ = screen.get();
    Form1->SetScreenColorSource(std::move(screen));
    observeHandlers();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));

    collectControls(Form1, controls_);
    controls_.removeAll(Form1->Button3);
    bars_ = {Form1->RedBar, Form1->GreenBar, Form1->BlueBar};
    captioned_.clear();
    for (const CaptionText& c : CaptionTexts)
        captioned_ << Form1->FindChildControl(QLatin1String(c.control));
    QVERIFY(!captioned_.contains(nullptr));
    presets_ = ColorState.PresetColors;
    lastSlots_ = ColorState.SlotColors;
    lastSlot_ = ColorState.EditSlot;
    history_ = std::make_unique<UndoOracle>(ColorState.SlotColors);
    QCOMPARE(checkInvariants(), QString());
}

void tst_RandomUse::cleanupTestCase()
{
    QObject::disconnect(focusWatch_);
    warnings = nullptr;
    qInstallMessageHandler(previousHandler);
    program_.Finish();
}

void tst_RandomUse::log(const QString& what)
{
    const QString line = u"%1: %2"_s.arg(step_).arg(what);
    if (trace_)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    tail_.push_back(line);
    if (int(tail_.size()) > TailLength)
        tail_.pop_front();
}

bool tst_RandomUse::actionChecked(int& skipped)
{
    randomAction(skipped);
    // What the action did at once is checked first: what it posted (repaints, the activation a closing menu
    // may hand back, which can check a radio button) is an action of its own, delivered and checked after.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            QCoreApplication::processEvents();
        if (const QString problem = checkInvariants(); !problem.isEmpty() && failure_.isEmpty())
            failure_ = report(step_, problem);
        manySlots_ = false;
    }
    return failure_.isEmpty();
}

void tst_RandomUse::randomActionsKeepTheWindowConsistent()
{
    seed_ = EnvNumber("TINTARO_SEED", DefaultSeed);
    const int steps = int(EnvNumber("TINTARO_STEPS", DefaultSteps));
    trace_ = qEnvironmentVariableIntValue("TINTARO_TRACE") != 0;
    rng_ = Rng(seed_);
    std::printf("seed %llu, %d actions (TINTARO_SEED, TINTARO_STEPS)\n", static_cast<unsigned long long>(seed_), steps);
    std::fflush(stdout);

    int skipped = 0;
    for (step_ = 0; step_ < steps; ++step_)
        if (!actionChecked(skipped))
            QFAIL(qPrintable(failure_));
    std::printf("%d actions done, %d left out before they were made\n", steps, skipped);
    std::printf("%d screen picks, %zu steps to undo and %zu to redo at the end\n", screen_->picks, history_->undoCount(),
                history_->redoCount());
    // The run got about: it reached the other language.
    QVERIFY(englishSeen_);
}

void tst_RandomUse::restartWindow()
{
    cleanupTestCase();
    controls_.clear();
    bars_.clear();
    tail_.clear();
    failure_.clear();
    englishSeen_ = false;
    exitPressed_ = false;
    history_.reset();
    initTestCase();
}

void tst_RandomUse::undoAllReturnsToTheStart()
{
    // A window of its own, and fewer actions than the history holds steps.
    restartWindow();
    if (QTest::currentTestFailed())
        return;
    const Colors start = {0xC0C0C0, 0x000000, 0xFF0000, 0x800080, 0x0000FF};
    QCOMPARE(colorsText(ColorState.SlotColors), colorsText(start));
    rng_ = Rng(seed_ + 1);
    const int steps = int(EnvNumber("TINTARO_UNDO_STEPS", 2000));
    int skipped = 0;
    for (step_ = 0; step_ < steps; ++step_)
        if (!actionChecked(skipped))
            QFAIL(qPrintable(failure_));
    closeMenu();
    activate(Form1);
    QVERIFY(history_->undoCount() < UndoOracle::DefaultDepth);
    const Colors end = history_->last();
    std::printf("undoing %zu steps\n", history_->undoCount());
    std::size_t undone = 0;
    while (ColorHistory.CanUndo() && undone <= UndoOracle::DefaultDepth) {
        QVERIFY(shortcut(Qt::Key_Z, Qt::ControlModifier));
        ++undone;
        QCOMPARE(checkInvariants(), QString());
    }
    QCOMPARE(colorsText(ColorState.SlotColors), colorsText(start));
    // And redone, to the last colours the changes reached.
    for (std::size_t redone = 0; ColorHistory.CanRedo() && redone <= UndoOracle::DefaultDepth; ++redone) {
        QVERIFY(shortcut(Qt::Key_Y, Qt::ControlModifier));
        QCOMPARE(checkInvariants(), QString());
    }
    QCOMPARE(colorsText(ColorState.SlotColors), colorsText(end));
}

QTEST_MAIN(tst_RandomUse)
