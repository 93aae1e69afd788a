// SPDX-License-Identifier: GPL-3.0-or-later
// The application object around the forms: a form that cannot be built at start-up, a
// failure escaping a handler while the loop runs, Close on the main and on another form,
// Halt from a handler, and which form destroys which, in what order.
#include "stdctrls.h"
#include "vcltest.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Shared by the forms, the message box hook and the tests. The tests compare the whole list, so
// one entry too many or in another place fails them just as a missing one does.
QStringList eventLog;

// The object and handler names here have to agree with those given in TLoopForm::Class(): OnClick
// = FailClick is matched with the entry "FailClick" there.
const char* const LoopLayout = R"(object LoopForm: TLoopForm
  ClientWidth = 420
  ClientHeight = 60
  object FailButton: TButton
    Left = 5
    Top = 10
    Width = 75
    Height = 25
    Caption = 'Guasto'
    OnClick = FailClick
  end
  object StdFailButton: TButton
    Left = 85
    Top = 10
    Width = 75
    Height = 25
    Caption = 'Errore'
    OnClick = StdFailClick
  end
  object OkButton: TButton
    Left = 165
    Top = 10
    Width = 75
    Height = 25
    Caption = 'Bene'
    OnClick = OkClick
  end
  object HaltButton: TButton
    Left = 245
    Top = 10
    Width = 75
    Height = 25
    Caption = 'Fine'
    OnClick = HaltClick
  end
  object CloseButton: TButton
    Left = 325
    Top = 10
    Width = 75
    Height = 25
    Caption = 'Chiudi'
    OnClick = CloseClick
  end
end
)";

class TLoopForm : public TForm {
public:
    // The button pointers get their nullptr before this body runs, so what the layout reader
    // stores in them through Class() stays.
    explicit TLoopForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), LoopLayout); }

    TButton* FailButton = nullptr;
    TButton* StdFailButton = nullptr;
    TButton* OkButton = nullptr;
    TButton* HaltButton = nullptr;
    TButton* CloseButton = nullptr;
    // Starts each log entry of this form. A test sets it after construction, since CreateForm
    // takes nothing but the pointer to fill.
    QString Tag;

    // A derived destructor's body runs before the base class's, so a form logs itself before TForm
    // takes down the windows that hang on it.
    ~TLoopForm() override
    {
        eventLog << Tag + u" destroyed"_s;
        // Adds up the forms still on the screen at each destruction. The sum stays 0 only if the
        // listed forms were hidden before the first of them went.
        for (const TForm* f : Application->Forms())
            shownAtDestruction += f->isVisible();
    }
    // Static, so it outlives the forms it counts. Forms deleted by other tests add to it too,
    // which is why threeShownForms() sets it back to 0.
    static inline int shownAtDestruction = 0;

    void FailClick(TObject*)
    {
        eventLog << Tag + u" FailButton"_s;
        throw Exception(u"Colore non valido"_s);
    }
    // The standard library counterpart of FailClick: what() has to reach the user by the same
    // path, as "box Prova 1.0: guasto".
    void StdFailClick(TObject*)
    {
        eventLog << Tag + u" StdFailButton"_s;
        throw std::runtime_error("guasto");
    }
    void OkClick(TObject*) { eventLog << Tag + u" OkButton"_s; }
    void HaltClick(TObject*)
    {
        eventLog << Tag + u" HaltButton"_s;
        Halt(3);
        // Logged only if Halt returns to its caller. The halt test expects a list without this
        // entry.
        eventLog << Tag + u" after Halt"_s;
    }
    void CloseClick(TObject*)
    {
        eventLog << Tag + u" CloseButton"_s;
        Close();
        // Close, unlike Halt, returns, and the handler runs to its end; the expected list holds
        // this entry for both forms.
        eventLog << Tag + u" after Close"_s;
    }

    static const TFormClass& Class()
    {
        // Built at the first call and shared by the forms of the class. It holds pointers to
        // members, not to objects, so one table serves several forms.
        static const TFormClass cls{u"TLoopForm"_s,
                                    {FormHandler("FailClick", &TLoopForm::FailClick), FormHandler("StdFailClick", &TLoopForm::StdFailClick),
                                     FormHandler("OkClick", &TLoopForm::OkClick), FormHandler("HaltClick", &TLoopForm::HaltClick),
                                     FormHandler("CloseClick", &TLoopForm::CloseClick)},
                                    {FormField("FailButton", &TLoopForm::FailButton), FormField("StdFailButton", &TLoopForm::StdFailButton),
                                     FormField("OkButton", &TLoopForm::OkButton), FormField("HaltButton", &TLoopForm::HaltButton),
                                     FormField("CloseButton", &TLoopForm::CloseButton)}};
        return cls;
    }
};

// A form whose construction fails in the way the test sets up.
class TBrokenForm : public TForm {
public:
    // CreateForm builds the form itself and passes on no arguments of the test's, so the way to
    // fail is handed over in these statics. Set both before each call, or the values of the
    // previous row remain.
    static inline QByteArray Layout;
    static inline bool ThrowPlain = false;

    explicit TBrokenForm(TObject* owner) : TForm(owner)
    {
        // Comes before the layout is read, so the row with an empty layout fails here and not in
        // the reader. The TForm part is complete by then and is destroyed as the exception leaves,
        // while this class's own destructor does not run.
        if (ThrowPlain)
            throw std::runtime_error("resource exhausted");
        ReadTestLayout(this, Class(), Layout.constData());
    }
    static const TFormClass& Class()
    {
        static const TFormClass cls{u"TBrokenForm"_s, {}, {}};
        return cls;
    }
};

// Runs the event loop with `drive` queued as its first work; gives up after a deadline rather than hang.
int runLoop(const std::function<void()>& drive)
{
    // A zero timer fires once events are processed, so the work starts inside Run() and not before
    // it.
    QTimer::singleShot(0, qApp, drive);
    QTimer deadline;
    deadline.setSingleShot(true);
    // 99 is none of the statuses the tests expect (0 and 3), so a loop that had to be stopped
    // shows up as a failed comparison of the status.
    QObject::connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    deadline.start(20000);
    return Application->Run();
}

} // namespace

// One application object serves the whole run, so each test has to leave no form behind: the next
// CreateForm is expected to make a main form again.
class ApplicationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;

private Q_SLOTS:
    void initTestCase()
    {
        app_ = MakeTestApplication();
        // The title comes back as the first part of the logged boxes, "box Prova 1.0: ...", so the
        // expected lists depend on it.
        Application->SetTitle(u"Prova 1.0"_s);
        Application->MessageBoxHook = [](const QString& title, const QString& message) { eventLog << u"box %1: %2"_s.arg(title, message); };
    }
    void cleanupTestCase() { app_.reset(); }
    // Qt Test calls this before each test function and each data row, which also drops the
    // "destroyed" entries left when the previous test deleted its forms.
    void init() { eventLog.clear(); }

    void startupFailure_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown property") << QByteArray("object BrokenForm: TBrokenForm\n  ClientWidth = 100\n  Colour = clRed\nend\n")
                                          << false << "TBROKENFORM, line 3, at 'Colour': unknown property of BrokenForm (TBrokenForm)";
        QTest::newRow("unknown class") << QByteArray("object BrokenForm: TBrokenForm\n  object X: TEdit\n  end\nend\n") << false
                                       << "TBROKENFORM, line 2, at 'TEdit': unknown class";
        QTest::newRow("another failure") << QByteArray() << true << "resource exhausted";
    }

    void startupFailure()
    {
        QFETCH(QByteArray, layout);
        QFETCH(bool, plain);
        QFETCH(QString, message);
        TBrokenForm::Layout = layout;
        TBrokenForm::ThrowPlain = plain;
        // Were it null from the start, the check for null below would hold even if CreateForm left
        // the pointer alone. The address is not used as a form here.
        TBrokenForm* form = reinterpret_cast<TBrokenForm*>(&layout); // anything but null
        // -1 stays if no EHalt arrives, so a CreateForm that simply returns fails the first
        // comparison.
        int status = -1;
        try {
            Application->CreateForm(form);
            eventLog << u"created"_s;
        } catch (const EHalt& h) {
            status = h.status;
        }
        QCOMPARE(status, 1);
        // One entry means that the failure was shown once and that "created" was not reached.
        QCOMPARE(eventLog, QStringList({u"box Prova 1.0: "_s + message}));
        QCOMPARE(form, nullptr);
        QCOMPARE(Application->ExitStatus(), 1);
        // The half-built form may stay neither as main form nor in the list, where it would be a
        // dangling pointer.
        QVERIFY(!Application->MainForm());
        QVERIFY(Application->Forms().empty());
    }

    void failureInAHandlerIsShownAndTheLoopGoesOn()
    {
        TLoopForm* main = nullptr;
        Application->CreateForm(main);
        QVERIFY(main && main->IsMainForm());
        main->Tag = u"main"_s;
        auto* second = new TLoopForm(Application); // a window of the main form's, deleted with it
        second->Tag = u"second"_s;
        QVERIFY(!second->IsMainForm());

        // A QVERIFY that fails in here returns from the lambda only. The loop then runs on to the
        // deadline, and the status compared afterwards is 99.
        const int status = runLoop([&] {
            QVERIFY(QTest::qWaitForWindowActive(main));
            QVERIFY(Application->Running());
            // The handler throws, yet Click returns normally: the failure is caught and shown on
            // the way, and the next click follows.
            Click(main->FailButton);
            Click(main->OkButton);
            Click(main->StdFailButton);
            second->Show();
            QVERIFY(QTest::qWaitForWindowExposed(second));
            Click(second->CloseButton);
            // Closing a form other than the main one hides it without deleting it, so the pointer
            // is still good here and after the loop.
            eventLog << (second->isHidden() ? u"second hidden"_s : u"second shown"_s);
            Click(main->CloseButton);
            Click(main->OkButton); // the loop ends once the work under way is done
        });
        QCOMPARE(status, 0);
        QCOMPARE(eventLog, QStringList({"main FailButton", "box Prova 1.0: Colore non valido", "main OkButton", "main StdFailButton",
                                        "box Prova 1.0: guasto", "second CloseButton", "second after Close", "second hidden",
                                        "main CloseButton", "main after Close", "main OkButton"}));
        // Closing the main form ends the loop and leaves it on the screen until shutdown.
        QVERIFY(!Application->Running());
        QVERIFY(main->isVisible());
        QVERIFY(second->isHidden());
        // Takes the second form along, as the empty list on the next line confirms.
        delete main;
        QVERIFY(Application->Forms().empty());
    }

    void haltInAHandlerEndsAtOnce()
    {
        TLoopForm* main = nullptr;
        Application->CreateForm(main);
        QVERIFY(main && main->IsMainForm());
        main->Tag = u"main"_s;
        auto* second = new TLoopForm(Application);
        second->Tag = u"second"_s;
        const int status = runLoop([&] {
            QVERIFY(QTest::qWaitForWindowActive(main));
            second->Show();
            QVERIFY(QTest::qWaitForWindowExposed(second));
            // Clicked on the second form to show that a halt need not come from the main one. The
            // click comes back to the driver, so what cuts the handler short does not pass through
            // this lambda.
            Click(second->HaltButton);
            eventLog << u"driver goes on"_s;
        });
        QCOMPARE(status, 3);
        QCOMPARE(Application->ExitStatus(), 3);
        // The handler never resumes, both windows go, and nothing is shown as a failure.
        QCOMPARE(eventLog, QStringList({"second HaltButton", "driver goes on"}));
        QVERIFY(main->isHidden());
        QVERIFY(second->isHidden());
        delete main;
    }

    // Three forms made as the program makes them, shown, each with its tag; the main form first.
    std::vector<TLoopForm*> threeShownForms()
    {
        // Qt Test runs slots that return void, so this helper, though it stands among the slots,
        // is not taken for a test.
        TLoopForm* main = nullptr;
        Application->CreateForm(main);
        auto* second = new TLoopForm(Application);
        auto* third = new TLoopForm(Application);
        main->Tag = u"main"_s;
        second->Tag = u"second"_s;
        third->Tag = u"third"_s;
        // No event loop runs in the tests that use this, so the main form has to be shown by hand
        // like the others.
        for (TForm* f : {static_cast<TForm*>(main), static_cast<TForm*>(second), static_cast<TForm*>(third)})
            f->Show();
        TLoopForm::shownAtDestruction = 0;
        eventLog.clear();
        return {main, second, third};
    }

    void shutdownHidesAllThenDestroysTheLastCreatedFirst()
    {
        const std::vector<TLoopForm*> forms = threeShownForms();
        // Without a form on the screen beforehand, a count of 0 after Shutdown would prove
        // nothing.
        QVERIFY(forms[2]->isVisible());
        Application->Shutdown();
        QCOMPARE(eventLog, QStringList({"third destroyed", "second destroyed", "main destroyed"}));
        QCOMPARE(TLoopForm::shownAtDestruction, 0);
        QVERIFY(Application->Forms().empty());
        QVERIFY(!Application->MainForm());
    }

    void theFormsInFrontOfADestroyedFormGoFirstTheLastCreatedFirst()
    {
        const std::vector<TLoopForm*> forms = threeShownForms();
        // The windows after the main form are kept in front of it as its window children.
        QCOMPARE(forms[1]->parentWidget(), forms[0]);
        QCOMPARE(forms[2]->parentWidget(), forms[0]);
        // The order expected is main, third, second: first this class's destructor body, then the
        // base part, which takes the window children from the last created to the first.
        delete forms[0];
        // The main form's own class part goes first; Qt would destroy its window children in creation order.
        QCOMPARE(eventLog, QStringList({"main destroyed", "third destroyed", "second destroyed"}));
        QVERIFY(Application->Forms().empty());
        QVERIFY(!Application->MainForm());
    }

    void aFormDestroyedEarlyIsNotDestroyedAgain()
    {
        const std::vector<TLoopForm*> forms = threeShownForms();
        delete forms[1];
        // The list has to drop a form as it dies. Shutdown goes on from what is left, so "second
        // destroyed" is logged once, by the delete above.
        QCOMPARE(Application->Forms().size(), std::size_t(2));
        Application->Shutdown();
        QCOMPARE(eventLog, QStringList({"second destroyed", "third destroyed", "main destroyed"}));
        QVERIFY(Application->Forms().empty());
    }
};

// The class with Q_OBJECT is declared in this source file, so its generated meta-object code has
// to be included below it.
QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
