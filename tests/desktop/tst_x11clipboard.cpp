// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 clipboard's text read without waiting, against real owners on a private X server: a text whole or
// in chunks, Latin-1, a picture, nothing, owners that never answer or answer late, and what the reader
// knows of the clipboard without asking.
#include "x11clipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// As the window asks: at most 1 MB.
constexpr qsizetype Limit = 1024 * 1024;

// A clipboard owner of the tests' own, started with its mode and options; it owns the clipboard once started.
class Owner {
public:
    bool Start(const QStringList& args)
    {
        process_.setProgram(QStringLiteral(CLIPBOARD_OWNER));
        process_.setArguments(args);
        process_.start();
        if (!process_.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!output_.contains("ready\n")) {
            if (process_.state() != QProcess::Running || waited.hasExpired(10000))
                return false;
            process_.waitForReadyRead(100);
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // The targets it was asked for, in order.
    QStringList Asked()
    {
        output_ += process_.readAllStandardOutput();
        QStringList asked;
        for (const QByteArray& line : output_.split('\n'))
            if (line.startsWith("asked "))
                asked << QString::fromLatin1(line.mid(6));
        return asked;
    }
    // The chunks of a text it has sent, each told before it is sent.
    qsizetype Chunks()
    {
        while (process_.waitForReadyRead(0))
            ;
        output_ += process_.readAllStandardOutput();
        return output_.count("chunk\n");
    }
    // Whether it has sent a text's last, empty chunk: the requestor took every chunk.
    bool Sent() { return Transfers() > 0; }
    // The texts in chunks it has sent to their ends.
    qsizetype Transfers()
    {
        Chunks();
        return output_.count("sent\n");
    }
    ~Owner()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    QByteArray output_;
};

struct Ended {
    int count = 0;
    TClipboardTextEnd end = TClipboardTextEnd::NoAnswer;
    QByteArray text;
};

TX11ClipboardText::TDone recordInto(Ended& ended)
{
    return [&ended](TClipboardTextEnd end, const QByteArray& text) {
        ++ended.count;
        ended.end = end;
        ended.text = text;
    };
}

} // namespace

Q_DECLARE_METATYPE(TClipboardTextEnd)

class tst_X11ClipboardText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void readsWhatTheOwnerGives_data();
    void readsWhatTheOwnerGives();
    void aTransferGivenUpIsDrainedInItsTime_data();
    void aTransferGivenUpIsDrainedInItsTime();
    void aSilentOwnerGetsTheTimeAndNoMore_data();
    void aSilentOwnerGetsTheTimeAndNoMore();
    void nothingOwnsTheClipboard();
    void aSecondReadReplacesTheFirst();
    void readsWhatQtItselfHolds();
    void knowsWithoutAsking();

private:
    std::unique_ptr<Owner> owner_;
};

void tst_X11ClipboardText::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
}

void tst_X11ClipboardText::cleanup()
{
    owner_.reset();
}

void tst_X11ClipboardText::readsWhatTheOwnerGives_data()
{
    QTest::addColumn<QStringList>("owner");
    QTest::addColumn<TClipboardTextEnd>("end");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("asked");
    // At most so many chunks of a text sent; -1 when not counted.
    QTest::addColumn<int>("chunks");
    const QByteArray page = "<body bgcolor=navy text=\"#ffff80\">città</body>";
    QTest::newRow("UTF-8") << QStringList{u"text"_s, QString::fromUtf8(page)} << TClipboardTextEnd::Text << page << u"UTF8_STRING"_s << -1;
    QTest::newRow("Latin-1 alone") << QStringList{u"latin1"_s, u"città"_s} << TClipboardTextEnd::Text << QByteArray("città") << u"STRING"_s
                                   << -1;
    QTest::newRow("in chunks") << QStringList{u"text"_s, u"0123456789"_s, u"--repeat"_s, u"30000"_s, u"--chunks"_s, u"4096"_s}
                               << TClipboardTextEnd::Text << QByteArray("0123456789").repeated(30000) << u"UTF8_STRING"_s << 74;
    QTest::newRow("in chunks, the limit exactly")
        << QStringList{u"text"_s, u"ab"_s, u"--repeat"_s, QString::number(Limit / 2), u"--chunks"_s, u"65536"_s} << TClipboardTextEnd::Text
        << QByteArray("ab").repeated(Limit / 2) << u"UTF8_STRING"_s << int(Limit / 65536);
    // Too long, said so at the start or found so on the way: the reader ends at once or on the way, and takes the
    // rest chunk by chunk, dropping it, so that the owner gets to its end.
    QTest::newRow("in chunks, a byte past the limit")
        << QStringList{u"text"_s, u"a"_s, u"--repeat"_s, QString::number(Limit + 1), u"--chunks"_s, u"65536"_s}
        << TClipboardTextEnd::TooLarge << QByteArray() << u"UTF8_STRING"_s << int(Limit / 65536 + 1);
    QTest::newRow("in chunks, past the limit though said short")
        << QStringList{u"text"_s, u"a"_s, u"--repeat"_s, QString::number(3 * Limit), u"--chunks"_s, u"65536"_s, u"--claim"_s, u"10"_s}
        << TClipboardTextEnd::TooLarge << QByteArray() << u"UTF8_STRING"_s << int(3 * Limit / 65536);
    QTest::newRow("in chunks, a byte past the limit though said short")
        << QStringList{u"text"_s, u"a"_s, u"--repeat"_s, QString::number(Limit + 1), u"--chunks"_s, u"65536"_s, u"--claim"_s, u"10"_s}
        << TClipboardTextEnd::TooLarge << QByteArray() << u"UTF8_STRING"_s << int(Limit / 65536 + 1);
    // Cut in chunks that do not fall on the limit, the chunk that passes it is read in part.
    QTest::newRow("in odd chunks, past the limit though said short")
        << QStringList{u"text"_s, u"a"_s, u"--repeat"_s, QString::number(2 * Limit), u"--chunks"_s, u"100000"_s, u"--claim"_s, u"10"_s}
        << TClipboardTextEnd::TooLarge << QByteArray() << u"UTF8_STRING"_s << int(2 * Limit / 100000 + 1);
    // Latin-1 takes more room as UTF-8: 600,000 letters à are 1.2 MB.
    QTest::newRow("Latin-1, past the limit once in UTF-8")
        << QStringList{u"latin1"_s, u"à"_s, u"--repeat"_s, u"600000"_s} << TClipboardTextEnd::TooLarge << QByteArray() << u"STRING"_s << -1;
    QTest::newRow("whole, the limit exactly") << QStringList{u"text"_s, u"a"_s, u"--repeat"_s, QString::number(Limit)}
                                              << TClipboardTextEnd::Text << QByteArray(Limit, 'a') << u"UTF8_STRING"_s << -1;
    QTest::newRow("whole, a byte past the limit") << QStringList{u"text"_s, u"a"_s, u"--repeat"_s, QString::number(Limit + 1)}
                                                  << TClipboardTextEnd::TooLarge << QByteArray() << u"UTF8_STRING"_s << -1;
    QTest::newRow("an empty text") << QStringList{u"text"_s, QString()} << TClipboardTextEnd::NoText << QByteArray() << u"UTF8_STRING"_s
                                   << -1;
    QTest::newRow("a picture alone") << QStringList{u"picture"_s} << TClipboardTextEnd::NoText << QByteArray() << QString() << -1;
    QTest::newRow("text listed, then refused") << QStringList{u"refuse"_s} << TClipboardTextEnd::NoText << QByteArray() << u"UTF8_STRING"_s
                                               << -1;
    QTest::newRow("late, within the time") << QStringList{u"text"_s, u"teal"_s, u"--delay"_s, u"300"_s} << TClipboardTextEnd::Text
                                           << QByteArray("teal") << u"UTF8_STRING"_s << -1;
}

void tst_X11ClipboardText::readsWhatTheOwnerGives()
{
    QFETCH(QStringList, owner);
    QFETCH(TClipboardTextEnd, end);
    QFETCH(QByteArray, text);
    QFETCH(QString, asked);
    QFETCH(int, chunks);
    owner_ = std::make_unique<Owner>();
    QVERIFY(owner_->Start(owner));
    TX11ClipboardText reader;
    Ended ended;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(ended));
    QVERIFY(reader.Reading());
    QCOMPARE(ended.count, 0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count, 1, 5000);
    QVERIFY(!reader.Reading());
    QCOMPARE(ended.end, end);
    QCOMPARE(ended.text.size(), text.size());
    QCOMPARE(ended.text, text);
    // The formats first, then the text in the best of them; nothing more.
    QStringList expected{u"TARGETS"_s};
    if (!asked.isEmpty())
        expected << asked;
    QCOMPARE(owner_->Asked(), expected);
    if (chunks < 0)
        return;
    // Every chunk, once: a text read whole, or one refused and drained within the read's time.
    QTRY_VERIFY_WITH_TIMEOUT(owner_->Sent(), 3000);
    QCOMPARE(owner_->Chunks(), qsizetype(chunks));
}

void tst_X11ClipboardText::aTransferGivenUpIsDrainedInItsTime_data()
{
    QTest::addColumn<int>("pace");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("drained");
    // 20 chunks 25 ms apart: given up after the first, well before the last.
    QTest::newRow("given up") << 25 << false << true;
    QTest::newRow("replaced by another read") << 25 << true << true;
    // 20 chunks 100 ms apart: past the read's time, the owner is left to itself.
    QTest::newRow("given up, slow owner") << 100 << false << false;
}

void tst_X11ClipboardText::aTransferGivenUpIsDrainedInItsTime()
{
    QFETCH(int, pace);
    QFETCH(bool, replaced);
    QFETCH(bool, drained);
    owner_ = std::make_unique<Owner>();
    QVERIFY(owner_->Start({u"text"_s, u"ab"_s, u"--repeat"_s, u"327680"_s, u"--chunks"_s, u"32768"_s, u"--pace"_s, QString::number(pace)}));
    TX11ClipboardText reader;
    Ended first, second;
    const std::chrono::milliseconds wait(1000);
    QElapsedTimer elapsed;
    elapsed.start();
    reader.Read(Limit, wait, recordInto(first));
    QTRY_VERIFY_WITH_TIMEOUT(owner_->Chunks() >= 1, 3000);
    if (replaced)
        reader.Read(Limit, std::chrono::milliseconds(2000), recordInto(second));
    else
        reader.Cancel();
    QVERIFY(!reader.Reading() || replaced);
    if (drained) {
        // The second read's text comes after the first was drained: the owner serves them one by one or side by side.
        QTRY_COMPARE_WITH_TIMEOUT(owner_->Transfers(), replaced ? 2 : 1, 3000);
        if (!replaced)
            QVERIFY2(elapsed.elapsed() < wait.count() + 500, qPrintable(u"drained after %1 ms"_s.arg(elapsed.elapsed())));
        QCOMPARE(owner_->Chunks(), replaced ? 40 : 20);
        if (replaced) {
            QTRY_COMPARE(second.count, 1);
            QCOMPARE(second.end, TClipboardTextEnd::Text);
            QCOMPARE(second.text, QByteArray("ab").repeated(327680));
        }
    } else {
        // No chunk is asked for once the time is up: the count stays where it was a chunk after it.
        QTRY_VERIFY_WITH_TIMEOUT(elapsed.elapsed() > wait.count() + 2 * pace, 3000);
        const qsizetype left = owner_->Chunks();
        QTest::qWait(4 * pace);
        QCOMPARE(owner_->Chunks(), left);
        QVERIFY2(left < 20 && !owner_->Sent(), qPrintable(u"%1 chunks sent"_s.arg(left)));
    }
    QCOMPARE(first.count, 0);
}

void tst_X11ClipboardText::aSilentOwnerGetsTheTimeAndNoMore_data()
{
    QTest::addColumn<QStringList>("owner");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("answers nothing") << QStringList{u"silent"_s} << QStringList{u"TARGETS"_s};
    QTest::newRow("lists its formats, never gives the text")
        << QStringList{u"targets-only"_s} << QStringList{u"TARGETS"_s, u"UTF8_STRING"_s};
    QTest::newRow("answers after the time") << QStringList{u"text"_s, u"teal"_s, u"--delay"_s, u"900"_s} << QStringList{u"TARGETS"_s};
}

void tst_X11ClipboardText::aSilentOwnerGetsTheTimeAndNoMore()
{
    QFETCH(QStringList, owner);
    QFETCH(QStringList, asked);
    owner_ = std::make_unique<Owner>();
    QVERIFY(owner_->Start(owner));
    TX11ClipboardText reader;
    Ended ended;
    // The event loop runs all the while: a timer of the program's own keeps firing.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(20);
    const std::chrono::milliseconds wait(600);
    QElapsedTimer elapsed;
    elapsed.start();
    reader.Read(Limit, wait, recordInto(ended));
    QCOMPARE(ended.count, 0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count, 1, 5000);
    const qint64 took = elapsed.elapsed();
    QCOMPARE(ended.end, TClipboardTextEnd::NoAnswer);
    // At the time, give or take a coarse timer, and soon after it.
    QVERIFY2(took >= wait.count() - 20 && took < wait.count() + 1500, qPrintable(u"ended after %1 ms"_s.arg(took)));
    QVERIFY2(ticks >= 10, qPrintable(u"%1 ticks in %2 ms"_s.arg(ticks).arg(took)));
    QCOMPARE(owner_->Asked(), asked);
    QVERIFY(!reader.Reading());
}

void tst_X11ClipboardText::nothingOwnsTheClipboard()
{
    TX11ClipboardText reader;
    QVERIFY(!reader.MayHoldText());
    Ended ended;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(ended));
    QTRY_COMPARE(ended.count, 1);
    QCOMPARE(ended.end, TClipboardTextEnd::NoText);
}

void tst_X11ClipboardText::aSecondReadReplacesTheFirst()
{
    owner_ = std::make_unique<Owner>();
    QVERIFY(owner_->Start({u"text"_s, u"teal"_s, u"--delay"_s, u"200"_s}));
    TX11ClipboardText reader;
    Ended first, second;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(first));
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(second));
    QTRY_COMPARE_WITH_TIMEOUT(second.count, 1, 5000);
    QCOMPARE(second.end, TClipboardTextEnd::Text);
    QCOMPARE(second.text, QByteArray("teal"));
    // The owner answered the first request before the second, to a window that has gone.
    QCOMPARE(first.count, 0);
    // A read given up ends nothing.
    Ended third;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(third));
    reader.Cancel();
    QVERIFY(!reader.Reading());
    Ended fourth;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(fourth));
    QTRY_COMPARE_WITH_TIMEOUT(fourth.count, 1, 5000);
    QCOMPARE(third.count, 0);
    QCOMPARE(first.count, 0);
}

void tst_X11ClipboardText::readsWhatQtItselfHolds()
{
    // The program's own copy: Qt answers from the same event loop, which the read does not block.
    QGuiApplication::clipboard()->setText(u"<body text=teal>"_s);
    QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
    TX11ClipboardText reader;
    QTRY_VERIFY(reader.MayHoldText());
    Ended ended;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(ended));
    QTRY_COMPARE(ended.count, 1);
    QCOMPARE(ended.end, TClipboardTextEnd::Text);
    QCOMPARE(ended.text, QByteArray("<body text=teal>"));
    QGuiApplication::clipboard()->clear();
}

void tst_X11ClipboardText::knowsWithoutAsking()
{
    TX11ClipboardText reader;
    QVERIFY(!reader.MayHoldText());
    // A picture: unknown until a read has seen its formats.
    owner_ = std::make_unique<Owner>();
    QVERIFY(owner_->Start({u"picture"_s}));
    QTRY_VERIFY(reader.MayHoldText());
    QCOMPARE(owner_->Asked(), QStringList());
    Ended ended;
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(ended));
    QTRY_COMPARE(ended.count, 1);
    QCOMPARE(ended.end, TClipboardTextEnd::NoText);
    QVERIFY(!reader.MayHoldText());
    QCOMPARE(owner_->Asked(), QStringList{u"TARGETS"_s});
    // A silent owner takes it: unknown again, and asking it nothing.
    auto silent = std::make_unique<Owner>();
    QVERIFY(silent->Start({u"silent"_s}));
    QTRY_VERIFY(reader.MayHoldText());
    QCOMPARE(silent->Asked(), QStringList());
    // Its formats never came: still unknown after a read.
    reader.Read(Limit, std::chrono::milliseconds(300), recordInto(ended));
    QTRY_COMPARE(ended.count, 2);
    QCOMPARE(ended.end, TClipboardTextEnd::NoAnswer);
    QVERIFY(reader.MayHoldText());
    // It ends: the clipboard holds nothing.
    silent.reset();
    QTRY_VERIFY(!reader.MayHoldText());
    // A text: known to hold one once read.
    owner_ = std::make_unique<Owner>();
    QVERIFY(owner_->Start({u"text"_s, u"navy"_s}));
    QTRY_VERIFY(reader.MayHoldText());
    reader.Read(Limit, std::chrono::milliseconds(3000), recordInto(ended));
    QTRY_COMPARE(ended.count, 3);
    QVERIFY(reader.MayHoldText());
}

QTEST_MAIN(tst_X11ClipboardText)
#include "tst_x11clipboard.moc"
