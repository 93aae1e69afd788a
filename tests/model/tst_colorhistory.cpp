// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of the five colours, and the colour state's operations that set several slots at once.
#include "colorhistory.h"
#include "colorstate.h"
#include "undooracle.h"

#include <QtTest>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// Histories in these tests move the background only: colour n is {n, 0, 0, 0, 0}.
TSlotColors colors(int n)
{
    return {n, 0, 0, 0, 0};
}

// "rec 0 1" records 0 -> 1 as a step of its own, "run R 1 2" as part of run R (G and B are other runs),
// "end" closes the run, "undo" and "redo" step and write the colour they give back, or "-" for none.
// Returns what the undos and redos gave, then "| undo N redo M target T", T the colour the next undo gives.
QString play(TColorHistory& h, const QString& script)
{
    QStringList out;
    // Steps are parted by commas and trimmed, but words by exactly one space: a second space would
    // give an empty word and shift the numbers.
    for (const QString& part : script.split(u',', Qt::SkipEmptyParts)) {
        const QStringList w = part.trimmed().split(u' ');
        if (w[0] == u"rec") {
            h.Record(colors(w[1].toInt()), colors(w[2].toInt()));
        } else if (w[0] == u"run") {
            // R is key 1, G is 2, and any other letter falls through to 3.
            const int key = w[1] == u"R" ? 1 : w[1] == u"G" ? 2 : 3;
            h.Record(colors(w[2].toInt()), colors(w[3].toInt()), key);
        } else if (w[0] == u"end") {
            h.EndRun();
        } else if (w[0] == u"undo" || w[0] == u"redo") {
            const auto back = w[0] == u"undo" ? h.Undo() : h.Redo();
            out << (back ? QString::number((*back)[0]) : u"-"_s);
        } else {
            // Aborts the test program, so a misspelt step can't be skipped and leave a row
            // passing.
            qFatal("unknown step %s", qPrintable(part));
        }
    }
    QString tail = u"| undo %1 redo %2"_s.arg(h.UndoCount()).arg(h.RedoCount());
    // The target is asked for only when there is a step to undo; otherwise the tail ends after the
    // redo count.
    if (h.CanUndo())
        tail += u" target %1"_s.arg(h.UndoTarget()[0]);
    out << tail;
    return out.join(u' ');
}

} // namespace

// QTest runs the private slots in the order declared, with steps_data filling the table for steps.
// Each test builds its own history or colour state, so none depends on another having run.
class tst_ColorHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyHistoryGivesNothingBack();
    void steps_data();
    void steps();
    void oldestStepsGoPastTheDepth();
    void aRunStaysOneStepPastTheDepth();
    void agreesWithAListOfStatesOverRandomUse();
    void clearForgetsEverything();

    void setEditColorSplitsIt();
    void setSlotColorsSplitsTheEditedOne();
    void setNamedSlotsKeepsTheOthers();
};

void tst_ColorHistory::emptyHistoryGivesNothingBack()
{
    TColorHistory h;
    // QCOMPARE wants both sides of the same type, hence the std::size_t around the number.
    QCOMPARE(h.Depth(), std::size_t(1000));
    QVERIFY(!h.CanUndo());
    QVERIFY(!h.CanRedo());
    QVERIFY(!h.Undo());
    QVERIFY(!h.Redo());
}

void tst_ColorHistory::steps_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");
    QTest::newRow("one step, undone and redone") << u"rec 0 1, undo, redo"_s << u"0 1 | undo 1 redo 0 target 0"_s;
    QTest::newRow("equal colours are no step") << u"rec 0 0, undo"_s << u"- | undo 0 redo 0"_s;
    QTest::newRow("two steps of their own") << u"rec 0 1, rec 1 2, undo, undo, undo"_s << u"1 0 - | undo 0 redo 2"_s;
    QTest::newRow("a run is one step") << u"run R 0 1, run R 1 2, run R 2 3, undo"_s << u"0 | undo 0 redo 1"_s;
    QTest::newRow("a run's redo goes to its end") << u"run R 0 1, run R 1 2, undo, redo"_s << u"0 2 | undo 1 redo 0 target 0"_s;
    // The second R does not rejoin the first: G closed that run, so three steps remain and the
    // next undo goes back to 2.
    QTest::newRow("another key is another step") << u"run R 0 1, run G 1 2, run R 2 3"_s << u"| undo 3 redo 0 target 2"_s;
    QTest::newRow("a step of its own ends the run") << u"run R 0 1, rec 1 2, run R 2 3"_s << u"| undo 3 redo 0 target 2"_s;
    QTest::newRow("EndRun ends the run") << u"run R 0 1, end, run R 1 2"_s << u"| undo 2 redo 0 target 1"_s;
    // Were the run still open after the undo, 0 -> 2 would be merged into a step already undone.
    // Instead it is a new step, which replaces the redo to 1.
    QTest::newRow("undo ends the run") << u"run R 0 1, undo, run R 0 2, undo"_s << u"0 0 | undo 0 redo 1"_s;
    QTest::newRow("redo ends the run") << u"run R 0 1, run R 1 2, undo, redo, run R 2 3"_s << u"0 2 | undo 2 redo 0 target 2"_s;
    QTest::newRow("a run back where it began leaves no step") << u"run R 0 1, run R 1 0"_s << u"| undo 0 redo 0"_s;
    // The step vanishes on return to 0, yet the run stays open with 0 as its start, so 0 -> 5 is
    // one step again.
    QTest::newRow("and goes on from there") << u"run R 0 1, run R 1 0, run R 0 5, undo"_s << u"0 | undo 0 redo 1"_s;
    QTest::newRow("a run that moved nothing yet") << u"run R 0 0, run R 0 4, undo"_s << u"0 | undo 0 redo 1"_s;
    QTest::newRow("a run after a step joins nothing before it")
        << u"rec 0 1, run R 1 2, run R 2 3, undo"_s << u"1 | undo 1 redo 1 target 0"_s;
    // After the undo the colour is 1; recording 1 -> 3 discards the way to 2. The redo therefore
    // gives "-", and the two undos give 1 and 0.
    QTest::newRow("a new step drops what could be redone")
        << u"rec 0 1, rec 1 2, undo, rec 1 3, redo, undo, undo"_s << u"1 - 1 0 | undo 0 redo 2"_s;
    QTest::newRow("a step of no change keeps what could be redone")
        << u"rec 0 1, undo, rec 0 0, redo"_s << u"0 1 | undo 1 redo 0 target 0"_s;
    // The first move, 0 -> 2, already drops the redo to 1. Coming back to 0 removes the run's step
    // but does not restore that redo.
    QTest::newRow("a run back where it began after an undo keeps no redo")
        << u"rec 0 1, undo, run R 0 2, run R 2 0, redo"_s << u"0 - | undo 0 redo 0"_s;
}

void tst_ColorHistory::steps()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    TColorHistory h;
    QCOMPARE(play(h, script), result);
}

void tst_ColorHistory::oldestStepsGoPastTheDepth()
{
    TColorHistory h(3);
    // Of the five steps the two oldest are dropped, leaving 2 -> 3, 3 -> 4 and 4 -> 5. The next
    // two lines go on with the same history, so their order matters.
    QCOMPARE(play(h, u"rec 0 1, rec 1 2, rec 2 3, rec 3 4, rec 4 5"_s), u"| undo 3 redo 0 target 4"_s);
    QCOMPARE(play(h, u"undo, undo, undo, undo"_s), u"4 3 2 - | undo 0 redo 3"_s);
    QCOMPARE(play(h, u"redo, redo, redo, redo"_s), u"3 4 5 - | undo 3 redo 0 target 4"_s);
    // A thousand by default.
    TColorHistory d;
    for (int i = 0; i < 1005; ++i)
        d.Record(colors(i), colors(i + 1));
    QCOMPARE(d.UndoCount(), std::size_t(1000));
    while (d.CanUndo())
        d.Undo();
    // 1005 steps lose the first five, so the oldest one kept is 5 -> 6. With everything undone,
    // the next redo leads to 6.
    QCOMPARE(d.RedoTarget(), colors(6));
}

void tst_ColorHistory::aRunStaysOneStepPastTheDepth()
{
    TColorHistory h(1);
    // Starting the run pushes out 0 -> 1, the one step the depth allows. Later moves only shift
    // the run's end, so its start, 1, stays the target.
    QCOMPARE(play(h, u"rec 0 1, run R 1 2, run R 2 3, run R 3 4"_s), u"| undo 1 redo 0 target 1"_s);
    // Still the same run: 4 -> 1 brings it back to its start and its step disappears. The step
    // pushed out earlier does not return, so nothing is left to undo.
    QCOMPARE(play(h, u"run R 4 1, undo"_s), u"- | undo 0 redo 0"_s);
}

void tst_ColorHistory::agreesWithAListOfStatesOverRandomUse()
{
    for (std::size_t depth : {std::size_t(1), std::size_t(5), std::size_t(1000)}) {
        const quint32 seed = 20261224 + quint32(depth);
        // A fixed seed for each depth makes a failure repeatable, and mt19937 gives the same
        // numbers on every platform. Plain remainders keep it so, as the standard distributions
        // may differ between libraries.
        std::mt19937 rng(seed);
        TColorHistory h(depth);
        UndoOracle oracle(colors(0), depth);
        TSlotColors shown = colors(0);
        for (int i = 0; i < 100000; ++i) {
            const QString where = u"depth %1, seed %2, step %3"_s.arg(depth).arg(seed).arg(i);
            // Out of ten kinds, 0 to 3 record with a key from 0 to 2, 4 and 5 record with key 0, 6
            // ends the run, 7 and 8 undo, and 9 redoes.
            const unsigned kind = rng() % 10;
            if (kind < 6) {
                // Few colours, so that runs come back where they began and steps change nothing.
                TSlotColors next = shown;
                next[rng() % SlotCount] = TColor(rng() % 3);
                const int run = kind < 4 ? int(rng() % 3) : 0;
                h.Record(shown, next, run);
                oracle.record(shown, next, run);
                // The next record must start from the colours now shown, so this follows both
                // records, and an undo or redo sets it as well.
                shown = next;
            } else if (kind == 6) {
                h.EndRun();
                oracle.endRun();
            } else {
                TSlotColors expected;
                const bool undo = kind < 9;
                const bool moved = undo ? oracle.undo(expected) : oracle.redo(expected);
                const auto back = undo ? h.Undo() : h.Redo();
                // Whether a step was taken is compared first; the colours are compared only once
                // both sides agree that there was one.
                QVERIFY2(bool(back) == moved, qPrintable(where));
                if (back) {
                    QVERIFY2(*back == expected, qPrintable(where));
                    shown = *back;
                }
            }
            QVERIFY2(h.UndoCount() == oracle.undoCount() && h.RedoCount() == oracle.redoCount(),
                     qPrintable(where + u": %1/%2 steps, the list says %3/%4"_s.arg(h.UndoCount())
                                            .arg(h.RedoCount())
                                            .arg(oracle.undoCount())
                                            .arg(oracle.redoCount())));
            // Checked after every operation, so a wrong target is caught where it arises and not
            // at some later undo. Targets are read only when a step exists.
            QVERIFY2(!h.CanUndo() || h.UndoTarget() == oracle.previous(), qPrintable(where + u": the colours an undo would give"_s));
            QVERIFY2(!h.CanRedo() || h.RedoTarget() == oracle.next(), qPrintable(where + u": the colours a redo would give"_s));
        }
    }
}

void tst_ColorHistory::clearForgetsEverything()
{
    TColorHistory h;
    // The undo returns to 1 and the run then goes 1 -> 3 -> 4 as one step, so two steps remain and
    // a run is open when the history is cleared.
    QCOMPARE(play(h, u"rec 0 1, rec 1 2, undo, run R 1 3, run R 3 4"_s), u"1 | undo 2 redo 0 target 1"_s);
    h.Clear();
    QVERIFY(!h.CanUndo());
    QVERIFY(!h.CanRedo());
    QCOMPARE(h.OpenRun(), TColorHistory::NoRun);
    // The run that was open before is closed: its key starts a step of its own.
    QCOMPARE(play(h, u"run R 4 5, undo"_s), u"4 | undo 0 redo 1"_s);
}

void tst_ColorHistory::setEditColorSplitsIt()
{
    TColorState s;
    s.InitColorState();
    // The slot has to be selected first, since SetEditColor writes to the one being edited.
    s.SelectSlot(slLink);
    s.SetEditColor(0x3456AB); // #AB5634
    QCOMPARE(s.SlotColors[slLink], 0x3456AB);
    QCOMPARE(s.RedValue, 0xAB);
    QCOMPARE(s.GreenValue, 0x56);
    QCOMPARE(s.BlueValue, 0x34);
    const std::array<TColor, SlotCount> others = {0xC0C0C0, 0x000000, 0x3456AB, 0x800080, 0x0000FF};
    QCOMPARE(s.SlotColors, others);
}

void tst_ColorHistory::setSlotColorsSplitsTheEditedOne()
{
    TColorState s;
    s.InitColorState();
    s.SelectSlot(slVisitedLink);
    const std::array<TColor, SlotCount> all = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F};
    s.SetSlotColors(all);
    QCOMPARE(s.SlotColors, all);
    QCOMPARE(s.EditSlot, slVisitedLink);
    // The components must follow the new colour of the slot still being edited: 0x0A0B0C has red
    // 0x0C in its low byte and blue 0x0A in its high one.
    QCOMPARE(s.RedValue, 0x0C);
    QCOMPARE(s.GreenValue, 0x0B);
    QCOMPARE(s.BlueValue, 0x0A);
    // Storing the edited colour right away must change nothing. Components left over from the old
    // visited colour, 0x800080, would show up here.
    s.StoreEditColor();
    QCOMPARE(s.SlotColors, all);
}

void tst_ColorHistory::setNamedSlotsKeepsTheOthers()
{
    TColorState s;
    s.InitColorState(); // editing the text
    // The braces leave each slot without a value, which means "keep the present colour"; black has
    // to be given as an explicit 0.
    std::array<std::optional<TColor>, SlotCount> named{};
    named[slBackground] = 0x563412;
    named[slText] = 0xEFCDAB;
    s.SetNamedSlots(named);
    const std::array<TColor, SlotCount> expected = {0x563412, 0xEFCDAB, 0xFF0000, 0x800080, 0x0000FF};
    QCOMPARE(s.SlotColors, expected);
    // The text is both named and being edited, so its new colour 0xEFCDAB must reach the
    // components too, red from the low byte.
    QCOMPARE(s.RedValue, 0xAB);
    QCOMPARE(s.GreenValue, 0xCD);
    QCOMPARE(s.BlueValue, 0xEF);
    // Naming none changes nothing, and the components stay those of the edited slot.
    s.SetNamedSlots({});
    QCOMPARE(s.SlotColors, expected);
    QCOMPARE(s.RedValue, 0xAB);
}

QTEST_MAIN(tst_ColorHistory)
#include "tst_colorhistory.moc"
