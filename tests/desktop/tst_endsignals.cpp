// SPDX-License-Identifier: GPL-3.0-or-later
// Ending on SIGTERM, SIGINT and SIGHUP. Each case runs a program of its own through RunProgram, in a
// child process of this test on the offscreen platform: the child raises a signal at the moment the
// case names and reports on its standard output what its windows go through.
#include "vcltest.h"

#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

void note(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class TNoteForm : public TForm {
public:
    explicit TNoteForm(TObject* owner) : TForm(owner)
    {
        ReadTestLayout(this, Class(), "object NoteForm: TNoteForm\n  ClientWidth = 120\n  ClientHeight = 40\nend\n");
    }
    ~TNoteForm() override { note(Tag + u" destroyed"_s); }

    QString Tag;
    std::function<void()> OnHidden;

    static const TFormClass& Class()
    {
        static const TFormClass cls{u"TNoteForm"_s, {}, {}};
        return cls;
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        TForm::showEvent(e);
        note(Tag + u" shown"_s);
    }
    void hideEvent(QHideEvent* e) override
    {
        TForm::hideEvent(e);
        note(Tag + u" hidden"_s);
        if (OnHidden)
            OnHidden();
    }
};

class TFailingForm : public TForm {
public:
    explicit TFailingForm(TObject* owner) : TForm(owner) { throw std::runtime_error("no window resources"); }
};

TNoteForm* mainForm = nullptr;
TNoteForm* secondForm = nullptr;
TFailingForm* failingForm = nullptr;

// Both windows shown, then `act` from the loop.
void runShowingBoth(const std::function<void()>& act)
{
    Application->CreateForm(mainForm);
    mainForm->Tag = u"main"_s;
    Application->CreateForm(secondForm);
    secondForm->Tag = u"second"_s;
    QTimer::singleShot(0, [act] {
        secondForm->Show();
        act();
    });
    Application->Run();
    note(u"loop ended"_s);
}

void raiseNoted(int sig)
{
    raise(sig);
    note(u"raised"_s);
}

int runChild(std::string_view mode, int argc, char** argv)
{
    // A normal end runs this; an end by a signal does not.
    std::atexit([] { note(u"exited"_s); });
    if (mode == "nohup")
        signal(SIGHUP, SIG_IGN);
    return RunProgram(argc, argv, [mode] {
        QuietRaiseWarnings();
        if (mode == "loop") {
            runShowingBoth([] { raiseNoted(SIGTERM); });
        } else if (mode == "second") {
            runShowingBoth([] {
                mainForm->OnHidden = [] {
                    raise(SIGINT);
                    note(u"after the second signal"_s);
                };
                raiseNoted(SIGHUP);
            });
        } else if (mode == "nohup") {
            runShowingBoth([] {
                raiseNoted(SIGHUP);
                mainForm->Close();
            });
        } else if (mode == "startup") {
            Application->CreateForm(mainForm);
            mainForm->Tag = u"main"_s;
            raiseNoted(SIGTERM);
            Application->Run();
            note(u"Run returned"_s);
        } else if (mode == "error box") {
            // The box that a failed start-up shows runs a loop of its own, before the program's.
            QTimer::singleShot(0, [] { raiseNoted(SIGINT); });
            Application->CreateForm(failingForm);
            note(u"after the box"_s);
        }
    });
}

} // namespace

class EndingSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ending_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("seen");

        // Ended as by a close of the main window: the loop ends, both windows go together, and the
        // process ends by the signal once the forms are destroyed.
        QTest::newRow("signal in the loop") << "loop" << SIGTERM << 0
                                            << QStringList{"main shown",  "second shown",  "raised",           "loop ended",
                                                           "main hidden", "second hidden", "second destroyed", "main destroyed"};
        // A second signal while ending ends at once: nothing after it happens.
        QTest::newRow("second signal while ending")
            << "second" << SIGINT << 0 << QStringList{"main shown", "second shown", "raised", "loop ended", "main hidden"};
        // Whoever started it ignoring SIGHUP (nohup) has it ignored: the program ends as usual.
        QTest::newRow("an ignored signal stays ignored")
            << "nohup" << 0 << 0 << QStringList{"main shown",    "second shown",     "raised",         "loop ended", "main hidden",
                                                "second hidden", "second destroyed", "main destroyed", "exited"};
        // During start-up: the main window is never shown.
        QTest::newRow("signal during start-up") << "startup" << SIGTERM << 0 << QStringList{"raised", "Run returned", "main destroyed"};
        QTest::newRow("signal while a start-up error box is up") << "error box" << SIGINT << 0 << QStringList{"raised"};
    }

    void ending()
    {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QFETCH(int, status);
        QFETCH(QStringList, seen);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, mode});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished();
            QFAIL(qPrintable(u"the child did not end; it wrote: "_s + QString::fromLocal8Bit(child.readAllStandardOutput())));
        }
        const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, seen);
        // A signal's end is a crash to QProcess, its exit code the signal's number.
        QCOMPARE(child.exitStatus(), signal ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(child.exitCode(), signal ? signal : status);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--child")
        return runChild(argv[2], argc, argv);
    QCoreApplication app(argc, argv);
    EndingSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endsignals.moc"
