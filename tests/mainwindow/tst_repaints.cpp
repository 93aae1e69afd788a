// SPDX-License-Identifier: GPL-3.0-or-later
// Which widgets of the main window a change repaints: exactly those whose look changed, each
// once, and only after the handler has returned. Repainting only what changed is what keeps a
// slider step cheap; a setter that updates on an equal value, or a colour that spreads to
// neighbours, shows up here as an extra name.
#include "programfixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Sentinel = u"Label15"_s;

// The handler runs and the Paint events of the main window's widgets, in the order they happen.
class EventLog : public QObject {
public:
    QStringList entries;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == Form1)
            entries << (watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className()) : watched->objectName());
        return false;
    }
};

const QString HandlerStart = u"(handler)"_s;
const QString HandlerEnd = u"(handler returned)"_s;

TControl* control(const QString& name)
{
    TControl* c = Form1->FindChildControl(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// Every Paint event is delivered; what the window posted for later has been painted once the
// sentinel, updated after the change, has been painted too.
bool waitForRepaint(EventLog& log)
{
    control(Sentinel)->Widget()->update();
    return QTest::qWaitFor([&] { return log.entries.contains(Sentinel); });
}

} // namespace

class tst_Repaints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void onlyWhatChangedRepaints_data();
    void onlyWhatChangedRepaints();

private:
    ProgramFixture program_;
};

void tst_Repaints::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
}

void tst_Repaints::cleanup()
{
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    program_.Finish();
}

void tst_Repaints::onlyWhatChangedRepaints_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("painted");

    // A key steps a focused scroll bar (press and release: a step, then the end of the scroll);
    // key 0 is a left click in the middle of the control.
    const QStringList backgroundShown = {u"Panel1"_s, u"Label1"_s, u"Label2"_s, u"Label3"_s, u"Label4"_s, u"LabelStringa"_s};
    QTest::newRow("red step, normal text edited")
        << u"RadioButton1"_s << u"RedBar"_s << int(Qt::Key_Right) << QStringList{u"RedBar"_s, u"RLabel"_s, u"Label1"_s, u"LabelStringa"_s};
    QTest::newRow("swatch click, background edited: silver to navy moves all three")
        << u"RadioButton5"_s << u"Shape5"_s << 0
        << backgroundShown + QStringList{u"RedBar"_s, u"GreenBar"_s, u"BlueBar"_s, u"RLabel"_s, u"GLabel"_s, u"BLabel"_s};
    QTest::newRow("red step, background edited: every preview line stands on it")
        << u"RadioButton5"_s << u"RedBar"_s << int(Qt::Key_Right) << backgroundShown + QStringList{u"RedBar"_s, u"RLabel"_s};
    QTest::newRow("green step, unvisited link edited") << u"RadioButton2"_s << u"GreenBar"_s << int(Qt::Key_Right)
                                                       << QStringList{u"GreenBar"_s, u"GLabel"_s, u"Label2"_s, u"LabelStringa"_s};
    QTest::newRow("swatch click, normal text edited: black to maroon moves red only")
        << u"RadioButton1"_s << u"Shape2"_s << 0 << QStringList{u"RedBar"_s, u"RLabel"_s, u"Label1"_s, u"LabelStringa"_s};
    QTest::newRow("blue step at the limit, unvisited link edited: nothing changes")
        << u"RadioButton2"_s << u"BlueBar"_s << int(Qt::Key_Right) << QStringList{};
    QTest::newRow("swatch of the colour already edited: nothing changes") << u"RadioButton1"_s << u"Shape1"_s << 0 << QStringList{};
}

void tst_Repaints::onlyWhatChangedRepaints()
{
    QFETCH(QString, slot);
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(QStringList, painted);

    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTRY_VERIFY(Form1->isActiveWindow());
    QTest::mouseClick(static_cast<QWidget*>(control(slot)->Widget()), Qt::LeftButton);
    QVERIFY(static_cast<TRadioButton*>(control(slot))->Checked());
    TControl* c = control(target);
    if (key) {
        c->SetFocus();
        QTRY_VERIFY(c->Focused());
    }

    EventLog log;
    qApp->installEventFilter(&log);
    // Whatever the set-up left to paint is painted before the change.
    QVERIFY(waitForRepaint(log));
    log.entries.clear();

    // The target's own handler, wrapped so that the log shows when it runs.
    if (auto* bar = dynamic_cast<TScrollBar*>(c)) {
        bar->OnScroll = [&log, inner = bar->OnScroll](TObject* s, TScrollCode code, int& pos) {
            log.entries << HandlerStart;
            inner(s, code, pos);
            log.entries << HandlerEnd;
        };
        QTest::keyClick(bar, Qt::Key(key));
    } else if (auto* shape = dynamic_cast<TShape*>(c)) {
        shape->OnMouseDown = [&log, inner = shape->OnMouseDown](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            log.entries << HandlerStart;
            inner(s, b, sh, x, y);
            log.entries << HandlerEnd;
        };
        const QPoint centre = shape->Widget()->mapTo(Form1, shape->Widget()->rect().center());
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, centre);
    } else {
        QFAIL("the target is neither a scroll bar nor a shape");
    }
    QVERIFY(waitForRepaint(log));
    qApp->removeEventFilter(&log);

    // The handlers ran first, to the end, and nothing was painted while one was running.
    const qsizetype lastEnd = log.entries.lastIndexOf(HandlerEnd);
    QVERIFY2(lastEnd >= 0, "the handler did not run");
    for (qsizetype i = 0; i <= lastEnd; ++i)
        QVERIFY2(log.entries[i] == HandlerStart || log.entries[i] == HandlerEnd,
                 qPrintable(log.entries[i] + u" was painted while a handler ran"_s));
    QStringList repainted = log.entries.mid(lastEnd + 1);
    QCOMPARE(repainted.count(Sentinel), 1);
    repainted.removeOne(Sentinel);
    // Each widget whose look changed, once; no other.
    repainted.sort();
    painted.sort();
    QCOMPARE(repainted.join(u' '), painted.join(u' '));
}

QTEST_MAIN(tst_Repaints)
#include "tst_repaints.moc"
