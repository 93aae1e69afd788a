// SPDX-License-Identifier: GPL-3.0-or-later
// The screen pick where the platform is not X11: through the desktop portal's colour picker on the session bus.
// Runs on a private session bus (dbus-run-session) with a stand-in portal that the test starts and stops, on
// the offscreen platform, where the window's own picker is the portal's as it is on Wayland.
#include "Unit1.h"
#include "Unit2.h"
#include "expectedtexts.h"
#include "programfixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString PortalName = u"org.freedesktop.portal.Desktop"_s;
bool portalOnTheBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(PortalName);
}

QString noteShown()
{
    return Form1->NoteWindow->isVisible() ? Form1->NoteWindow->text() : QString();
}

void pick()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
}

// Whether the menu would offer the pick, as it makes itself ready to show: grey while a pick is under way.
// Not opened on screen: on this platform a pop-up closed and opened again leaves no window active.
bool pickOffered()
{
    Q_EMIT Form1->PopupMenu1->Menu()->aboutToShow();
    return Form1->PickItem->Enabled();
}

} // namespace

class tst_PortalPick : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void colorLandsInTheEditedSlot_data();
    void colorLandsInTheEditedSlot();
    void cancelChangesNothing();
    void portalThatFailsSaysSo_data();
    void portalThatFailsSaysSo();
    void noPortalSaysSo();
    void portalThatNeverAnswersSaysSo();
    void onePickAtATime();

private:
    // Starts the stand-in portal with its arguments and waits until it owns its name.
    bool startPortal(const QStringList& args);
    void stopPortal();
    QStringList portalCalls();

    ProgramFixture program_;
    std::unique_ptr<QProcess> portal_;
    QByteArray portalOutput_;
};

void tst_PortalPick::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
    QVERIFY2(!portalOnTheBus(), "a portal is on this bus already; the test needs a bus of its own");
    QCOMPARE(QGuiApplication::platformName(), u"offscreen"_s);
}

void tst_PortalPick::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_PortalPick::cleanup()
{
    stopPortal();
    program_.Finish();
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
}

bool tst_PortalPick::startPortal(const QStringList& args)
{
    portal_ = std::make_unique<QProcess>();
    portalOutput_.clear();
    portal_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(portal_.get(), &QProcess::readyReadStandardOutput, this, [this] { portalOutput_ += portal_->readAllStandardOutput(); });
    portal_->start(u"/usr/bin/python3"_s, QStringList{qEnvironmentVariable("TINTARO_STAND_IN_PORTAL")} + args);
    return portal_->waitForStarted(5000) && QTest::qWaitFor([] { return portalOnTheBus(); }, 10000);
}

void tst_PortalPick::stopPortal()
{
    if (!portal_)
        return;
    portal_->terminate();
    if (!portal_->waitForFinished(3000))
        portal_->kill();
    portal_->waitForFinished(3000);
    portal_.reset();
    QTRY_VERIFY(!portalOnTheBus());
}

QStringList tst_PortalPick::portalCalls()
{
    QStringList calls;
    for (const QByteArray& line : portalOutput_.split('\n'))
        if (line.startsWith("call "))
            calls << QString::fromUtf8(line);
    return calls;
}

void tst_PortalPick::colorLandsInTheEditedSlot_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("tag");
    // Each double times 255, rounded to the nearest byte.
    QTest::newRow("#12AB34 into the text") << QStringList{u"--color"_s, u"0.070588,0.670588,0.203922"_s} << u"RadioButton1"_s
                                           << u"<BODY BGCOLOR=#C0C0C0 TEXT=#12AB34 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s;
    QTest::newRow("halves round up, into the background")
        << QStringList{u"--color"_s, u"0.5,0.5,0.5"_s} << u"RadioButton5"_s
        << u"<BODY BGCOLOR=#808080 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s;
    QTest::newRow("the ends, into the normal text") << QStringList{u"--color"_s, u"1,0,0.0019"_s} << u"RadioButton1"_s
                                                    << u"<BODY BGCOLOR=#C0C0C0 TEXT=#FF0000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s;
    // Answered at once, right after the call returns: the window listens before it calls.
    QTest::newRow("an answer with no delay") << QStringList{u"--color"_s, u"0,1,0"_s, u"--delay"_s, u"0"_s} << u"RadioButton2"_s
                                             << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#00FF00 VLINK=#800080 ALINK=#FF0000>"_s;
    QTest::newRow("just under a half, into the visited link")
        << QStringList{u"--color"_s, u"0.0019,0.0021,0.998"_s} << u"RadioButton3"_s
        << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#0001FE ALINK=#FF0000>"_s;
}

void tst_PortalPick::colorLandsInTheEditedSlot()
{
    QFETCH(QStringList, args);
    QFETCH(QString, slot);
    QFETCH(QString, tag);
    QVERIFY(startPortal(args));
    QTest::mouseClick(static_cast<TRadioButton*>(Form1->FindChildControl(slot)), Qt::LeftButton);
    pick();
    QTRY_COMPARE(Form1->LabelStringa->Caption(), tag);
    QCOMPARE(noteShown(), QString());
    // The window asked once, with a token of its own, and listened where the portal answered.
    const QStringList calls = portalCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY2(QRegularExpression(u"^call - screenpick\\d+ /org/freedesktop/portal/desktop/request/\\d+_\\d+/screenpick\\d+$"_s)
                 .match(calls[0])
                 .hasMatch(),
             qPrintable(calls[0]));
    // A pick is one undo step.
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
}

void tst_PortalPick::cancelChangesNothing()
{
    QVERIFY(startPortal({u"--response"_s, u"1"_s, u"--color"_s, u"1,1,1"_s}));
    pick();
    QTRY_COMPARE(portalCalls().size(), 1);
    // Answered and handled: the pick is offered again, and a second one is taken, so the first is over.
    QTRY_VERIFY(pickOffered());
    pick();
    QTRY_COMPARE(portalCalls().size(), 2);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QCOMPARE(noteShown(), QString());
    QVERIFY(!ColorHistory.CanUndo());
}

void tst_PortalPick::portalThatFailsSaysSo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("a failed pick") << QStringList{u"--response"_s, u"2"_s};
    QTest::newRow("success without a colour") << QStringList{u"--no-color"_s};
    QTest::newRow("a colour above the range") << QStringList{u"--color"_s, u"1.5,0,0"_s};
    QTest::newRow("a colour below the range, that would round to 0") << QStringList{u"--color=-0.001,0,0"_s};
    QTest::newRow("an error for the call") << QStringList{u"--error"_s};
}

void tst_PortalPick::portalThatFailsSaysSo()
{
    QFETCH(QStringList, args);
    QVERIFY(startPortal(args));
    pick();
    QTRY_COMPARE(noteShown(), u"Nessun servizio per prelevare un colore dallo schermo."_s);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QVERIFY(!ColorHistory.CanUndo());
}

void tst_PortalPick::noPortalSaysSo()
{
    QElapsedTimer t;
    t.start();
    pick();
    QTRY_COMPARE(noteShown(), u"Nessun servizio per prelevare un colore dallo schermo."_s);
    // The bus says at once that nobody has the name; no time-out is waited for.
    QVERIFY(t.elapsed() < 3000);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    pick();
    QTRY_COMPARE(noteShown(), u"No service to pick a color from the screen."_s);
}

void tst_PortalPick::portalThatNeverAnswersSaysSo()
{
    QVERIFY(startPortal({u"--silent"_s}));
    Form1->SetScreenColorSource(std::make_unique<TPortalColorPicker>(2000, 300));
    pick();
    QTRY_COMPARE(portalCalls().size(), 1);
    QTRY_COMPARE(noteShown(), u"Nessun servizio per prelevare un colore dallo schermo."_s);
    QCOMPARE(ShownTag(Form1), DefaultTag);
}

void tst_PortalPick::onePickAtATime()
{
    QVERIFY(startPortal({u"--color"_s, u"0,0,1"_s, u"--delay"_s, u"500"_s}));
    pick();
    QTRY_COMPARE(portalCalls().size(), 1);
    pick();
    Form1->PickItem->MenuAction()->trigger();
    QTRY_COMPARE(Form1->LabelStringa->Caption(), u"<BODY BGCOLOR=#C0C0C0 TEXT=#0000FF LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    QCOMPARE(portalCalls().size(), 1);
}

QTEST_MAIN(tst_PortalPick)
#include "tst_portalpick.moc"
