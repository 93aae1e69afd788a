// SPDX-License-Identifier: GPL-3.0-or-later
// Radio buttons as sets of same-parent siblings: what checks one, what the others do, when
// OnClick runs and what it sees, and how the tab stop follows the check.
#include "stdctrls.h"
#include "vcltest.h"

using namespace Qt::StringLiterals;

namespace {

// Two parents hold the radio buttons: the form has Radio1 and Radio2, GroupBox1 has Radio3 to
// Radio5, and each set starts with one checked. Radio1 names OnClick before Checked and Radio3
// names it after, so both orders of wiring are read. The tests find controls by these names and
// press the letters marked with & in the captions, so a change here must be carried into the
// expected strings.
const char* const RadioLayout = R"(object RadioForm: TRadioForm
  ClientWidth = 320
  ClientHeight = 200
  object Radio1: TRadioButton
    Left = 10
    Top = 10
    Width = 100
    Height = 20
    OnClick = RadioClick
    Caption = '&Uno'
    Checked = True
    TabOrder = 0
  end
  object Radio2: TRadioButton
    Left = 10
    Top = 35
    Width = 100
    Height = 20
    Caption = '&Due'
    TabOrder = 1
    OnClick = RadioClick
  end
  object GroupBox1: TGroupBox
    Left = 130
    Top = 5
    Width = 170
    Height = 110
    Caption = 'Gruppo'
    TabOrder = 2
    object Radio3: TRadioButton
      Left = 10
      Top = 20
      Width = 120
      Height = 20
      Caption = '&Tre'
      Checked = True
      TabOrder = 0
      OnClick = RadioClick
    end
    object Radio4: TRadioButton
      Left = 10
      Top = 45
      Width = 120
      Height = 20
      Caption = '&Quattro'
      TabOrder = 1
      OnClick = RadioClick
    end
    object Radio5: TRadioButton
      Left = 10
      Top = 70
      Width = 120
      Height = 20
      Caption = '&Cinque'
      TabOrder = 2
      OnClick = RadioClick
    end
  end
  object Button1: TButton
    Left = 10
    Top = 150
    Width = 90
    Height = 25
    Caption = 'Pulsante'
    TabOrder = 3
  end
end
)";

// The form under test. Its layout is read in the constructor's body, by which time the pointers
// below have had their nullptr initialisers, so those can't overwrite what the reading stores.
class TRadioForm : public TForm {
public:
    explicit TRadioForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), RadioLayout); }

    TRadioButton* Radio1 = nullptr;
    TRadioButton* Radio2 = nullptr;
    TRadioButton* Radio3 = nullptr;
    TRadioButton* Radio4 = nullptr;
    TRadioButton* Radio5 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TButton* Button1 = nullptr;
    // One entry for each run of RadioClick. Tests compare the whole list, so a missing, doubled or
    // misplaced OnClick fails as surely as a wrong one.
    QStringList Log;

    // The order here is the order of names in Checked() and TabStops(), and the expected strings
    // depend on it: with Radio2 and Radio4 checked the text is "Radio2 Radio4", whichever was
    // checked first.
    std::vector<TRadioButton*> Radios() const { return {Radio1, Radio2, Radio3, Radio4, Radio5}; }

    // The radio buttons that are checked, and those that are tab stops, by name.
    QString Checked() const
    {
        QStringList names;
        for (TRadioButton* r : Radios())
            if (r->Checked())
                names << r->Name();
        return names.join(u' ');
    }
    // Asked of each button separately from Checked(), so that a tab stop left behind on an
    // unchecked button shows up as a difference between the two texts.
    QString TabStops() const
    {
        QStringList names;
        for (TRadioButton* r : Radios())
            if (r->TabStop())
                names << r->Name();
        return names.join(u' ');
    }

    // What the handler sees is the state after the set has been put right.
    void RadioClick(TObject* Sender)
    {
        // Both lists are taken while the handler runs. If Radio4's OnClick ran before Radio3 was
        // unchecked, the entry would say "checked Radio1 Radio3 Radio4" and not match the expected
        // "checked Radio1 Radio4".
        Log << u"%1 click, checked %2, stops %3"_s.arg(dynamic_cast<TControl*>(Sender)->Name(), Checked(), TabStops());
    }

    static const TFormClass& Class()
    {
        // Built once, on the first call, and shared by all the forms of this class. The handler
        // and field names must be spelt as in RadioLayout, since the strings are what ties the
        // layout to the members.
        static const TFormClass cls{u"TRadioForm"_s,
                                    {FormHandler("RadioClick", &TRadioForm::RadioClick)},
                                    {FormField("Radio1", &TRadioForm::Radio1), FormField("Radio2", &TRadioForm::Radio2),
                                     FormField("Radio3", &TRadioForm::Radio3), FormField("Radio4", &TRadioForm::Radio4),
                                     FormField("Radio5", &TRadioForm::Radio5), FormField("GroupBox1", &TRadioForm::GroupBox1),
                                     FormField("Button1", &TRadioForm::Button1)}};
        return cls;
    }
};

} // namespace

// One application serves the whole run, while init() and cleanup() give each test function, and
// each data row of it, a form of its own. No row therefore sees the checks or the log of the one
// before.
class RadioButtonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;
    // Declared after app_, so it would also be destroyed before it: the form must not outlive the
    // application that owns it.
    std::unique_ptr<TRadioForm> form_;

    // Finds buttons inside the group box as well as those directly on the form. The cast gives
    // null for a control of another class, so "check" and "uncheck" steps must name a radio
    // button.
    TRadioButton* radio(const QString& name) const { return dynamic_cast<TRadioButton*>(form_->FindChildControl(name)); }

    // "click Radio4, check Radio5, uncheck Radio3, focus Radio2, key Down"
    void perform(const QString& script)
    {
        // Steps are parted by commas and trimmed, then split at the space into a verb and a name:
        // "focus Radio3, key Space" gives focus/Radio3 and key/Space. A failed check in here
        // returns from perform() alone; the test counts as failed, but its caller goes on.
        for (const QString& step : script.split(u',', Qt::SkipEmptyParts)) {
            const QStringList w = step.trimmed().split(u' ');
            QCOMPARE(w.size(), 2);
            if (w[0] == u"key") {
                static const QHash<QString, Qt::Key> keys = {{u"Down"_s, Qt::Key_Down}, {u"Up"_s, Qt::Key_Up},
                                                             {u"Left"_s, Qt::Key_Left}, {u"Right"_s, Qt::Key_Right},
                                                             {u"Tab"_s, Qt::Key_Tab},   {u"Space"_s, Qt::Key_Space}};
                QVERIFY(keys.contains(w[1]));
                // The key is given to the form and not to a named control, so a script first has
                // to put the focus where the key should act.
                Key(form_.get(), keys.value(w[1]));
                // The second word was a key's name, which the control lookup below would reject.
                continue;
            }
            TControl* c = form_->FindChildControl(w[1]);
            QVERIFY2(c, qPrintable(w[1]));
            if (w[0] == u"click")
                Click(c);
            else if (w[0] == u"check")
                radio(w[1])->SetChecked(true);
            else if (w[0] == u"uncheck")
                radio(w[1])->SetChecked(false);
            else if (w[0] == u"focus")
                c->SetFocus();
            else
                QFAIL(qPrintable(step));
        }
    }

private Q_SLOTS:
    void initTestCase() { app_ = MakeTestApplication(); }
    void cleanupTestCase() { app_.reset(); }
    void init()
    {
        // Shown and active before any test runs, because the tests look at the focus and send keys
        // and mouse events to the window.
        form_ = std::make_unique<TRadioForm>(Application);
        QVERIFY(ShowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void layoutChecksSilently()
    {
        // Checked = True in the layout: one per parent, no OnClick (it is wired after the properties,
        // even where the layout names it first), and the checked ones are the tab stops.
        QVERIFY(form_->Log.isEmpty());
        QCOMPARE(form_->Checked(), u"Radio1 Radio3"_s);
        QCOMPARE(form_->TabStops(), u"Radio1 Radio3"_s);
        // Qt's StrongFocus takes focus by Tab and by click, ClickFocus by click alone. So the tab
        // stop is checked in the widget too, and an unchecked button can still be clicked.
        QCOMPARE(form_->Radio1->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(form_->Radio2->focusPolicy(), Qt::ClickFocus);
    }

    void checking_data()
    {
        // "expected" is the log after the whole script. "checked" serves twice in checking(), as
        // the checked buttons and as the tab stops.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("checked");

        // Radio4 takes the check from Radio3, its sibling in GroupBox1; Radio1 has another parent
        // and keeps its own.
        QTest::newRow("click in the group box leaves the form's set alone")
            << "click Radio4" << QStringList{"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4"} << "Radio1 Radio4";
        QTest::newRow("click on the form leaves the group box's set alone")
            << "click Radio2" << QStringList{"Radio2 click, checked Radio2 Radio3, stops Radio2 Radio3"} << "Radio2 Radio3";
        QTest::newRow("click on the checked one does nothing") << "click Radio3" << QStringList{} << "Radio1 Radio3";
        // Four clicks but three entries: the third lands on Radio4, which the second has just
        // checked.
        QTest::newRow("clicks back and forth") << "click Radio5, click Radio4, click Radio4, click Radio5"
                                               << QStringList{"Radio5 click, checked Radio1 Radio5, stops Radio1 Radio5",
                                                              "Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4",
                                                              "Radio5 click, checked Radio1 Radio5, stops Radio1 Radio5"}
                                               << "Radio1 Radio5";
        // SetChecked(true) on an unchecked button runs OnClick just as a click by the user does,
        // so handlers must expect calls caused by the program.
        QTest::newRow("checked by the program")
            << "check Radio5" << QStringList{"Radio5 click, checked Radio1 Radio5, stops Radio1 Radio5"} << "Radio1 Radio5";
        QTest::newRow("checked by the program when checked already") << "check Radio3" << QStringList{} << "Radio1 Radio3";
        // Unchecking runs no OnClick and picks no replacement: the group box is left with nothing
        // checked and, as checking() also compares the stops, without a tab stop.
        QTest::newRow("unchecked by the program") << "uncheck Radio3" << QStringList{} << "Radio1";
        // The same click on Radio3 logs nothing while it is checked; here it counts, since the set
        // is empty by then.
        QTest::newRow("unchecked, then clicked")
            << "uncheck Radio3, click Radio3" << QStringList{"Radio3 click, checked Radio1 Radio3, stops Radio1 Radio3"} << "Radio1 Radio3";
        // SetFocus() on an unchecked radio button checks it and runs OnClick, unlike the focus a
        // mouse press gives, which pressFocusesReleaseChecks() covers.
        QTest::newRow("focus given by the program checks")
            << "focus Radio4" << QStringList{"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4"} << "Radio1 Radio4";
        QTest::newRow("focus given to the checked one") << "focus Radio3" << QStringList{} << "Radio1 Radio3";
        QTest::newRow("a click on a push button checks nothing") << "click Button1" << QStringList{} << "Radio1 Radio3";
        QTest::newRow("Space on the focused checked one") << "focus Radio3, key Space" << QStringList{} << "Radio1 Radio3";
    }

    void checking()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QFETCH(QString, checked);
        perform(script);
        QCOMPARE(form_->Log, expected);
        QCOMPARE(form_->Checked(), checked);
        QCOMPARE(form_->TabStops(), checked);
        // Goes over every button, not just the checked ones, so a policy that was not taken back
        // from the formerly checked button is caught.
        for (TRadioButton* r : form_->Radios())
            QCOMPARE(r->focusPolicy(), r->Checked() ? Qt::StrongFocus : Qt::ClickFocus);
    }

    void pressFocusesReleaseChecks()
    {
        QWindow* w = WindowOf(form_.get());
        // Press and release are sent apart, rather than through Click(), so that the state between
        // them can be looked at: the focus has moved to Radio4 while Radio3 still has the check
        // and no handler has run.
        QTest::mousePress(w, Qt::LeftButton, {}, Centre(form_->Radio4));
        QCOMPARE(FocusedName(), u"Radio4"_s);
        QCOMPARE(form_->Checked(), u"Radio1 Radio3"_s);
        QVERIFY(form_->Log.isEmpty());
        QTest::mouseRelease(w, Qt::LeftButton, {}, Centre(form_->Radio4));
        QCOMPARE(form_->Log, QStringList({"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4"}));
    }

    void releaseElsewhereLeavesItFocusedUnchecked()
    {
        // Pressed, then the pointer leaves before the release: focused but not checked; Space checks it.
        QWindow* w = WindowOf(form_.get());
        QTest::mousePress(w, Qt::LeftButton, {}, Centre(form_->Radio4));
        // The release happens over Button1, yet the focus must stay on Radio4, where the press
        // was.
        QTest::mouseMove(w, Centre(form_->Button1));
        QTest::mouseRelease(w, Qt::LeftButton, {}, Centre(form_->Button1));
        QCOMPARE(FocusedName(), u"Radio4"_s);
        QCOMPARE(form_->Checked(), u"Radio1 Radio3"_s);
        QVERIFY(form_->Log.isEmpty());
        Key(form_.get(), Qt::Key_Space);
        QCOMPARE(form_->Log, QStringList({"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4"}));
    }

    void tabStopsFollowTheCheck()
    {
        // Starts from Button1 and presses Tab four times. There are three stops in the round, so
        // the fourth press shows that it wraps to the first one again.
        auto tabRound = [this] {
            QStringList seen;
            form_->Button1->SetFocus();
            for (int i = 0; i < 4; ++i) {
                Key(form_.get(), Qt::Key_Tab);
                seen << FocusedName();
            }
            return seen;
        };
        // One stop for each set plus the push button. GroupBox1 does not appear: Tab goes straight
        // to the checked button in it.
        QCOMPARE(tabRound(), QStringList({"Radio1", "Radio3", "Button1", "Radio1"}));
        Click(form_->Radio5);
        Click(form_->Radio2);
        // The two clicks above logged an entry each; they are dropped so that the last check
        // speaks of the Tab presses alone.
        form_->Log.clear();
        QCOMPARE(tabRound(), QStringList({"Radio2", "Radio5", "Button1", "Radio2"}));
        // Tabbing onto a checked button clicks nothing.
        QVERIFY(form_->Log.isEmpty());
    }

    void arrows_data()
    {
        // "focus" has one name for each key, "expected" one entry for each OnClick. They differ in
        // length where the arrows reach a control that is no radio button.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("focus");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("down through the group box, wrapping inside it")
            << "Radio3"
            << "Down Down Down" << QStringList{"Radio4", "Radio5", "Radio3"}
            << QStringList{"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4",
                           "Radio5 click, checked Radio1 Radio5, stops Radio1 Radio5",
                           "Radio3 click, checked Radio1 Radio3, stops Radio1 Radio3"};
        // Up from Radio3 goes to Radio5 and not out to the form: the arrows stay among the
        // siblings of one parent.
        QTest::newRow("up from the first wraps to the last")
            << "Radio3"
            << "Up" << QStringList{"Radio5"} << QStringList{"Radio5 click, checked Radio1 Radio5, stops Radio1 Radio5"};
        QTest::newRow("right and left as down and up") << "Radio3"
                                                       << "Right Left" << QStringList{"Radio4", "Radio3"}
                                                       << QStringList{"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4",
                                                                      "Radio3 click, checked Radio1 Radio3, stops Radio1 Radio3"};
        // On the form the siblings are the two buttons, the group box and the push button.
        QTest::newRow("on the form, through the group box and the push button")
            << "Radio1"
            << "Down Down Down Down" << QStringList{"Radio2", "GroupBox1", "Button1", "Radio1"}
            << QStringList{"Radio2 click, checked Radio2 Radio3, stops Radio2 Radio3",
                           "Radio1 click, checked Radio1 Radio3, stops Radio1 Radio3"};
        // Neither control reached is a radio button, so Radio1 keeps its check and nothing is
        // logged. GroupBox1 does take the focus here, although Tab passes it by.
        QTest::newRow("on the form, up from the first") << "Radio1"
                                                        << "Up Up" << QStringList{"Button1", "GroupBox1"} << QStringList{};
    }

    void arrows()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QStringList, focus);
        QFETCH(QStringList, expected);
        // Each row starts on a button the layout has checked, so giving it the focus adds nothing
        // to the log.
        form_->FindChildControl(start)->SetFocus();
        QTRY_COMPARE(FocusedName(), start);
        QStringList seen;
        for (const QString& k : keys.split(u' ')) {
            // Any word but Down, Up and Left is sent as Right, so a misspelt key in a row would
            // not be reported as such.
            Key(form_.get(), k == u"Down" ? Qt::Key_Down : k == u"Up" ? Qt::Key_Up : k == u"Left" ? Qt::Key_Left : Qt::Key_Right);
            seen << FocusedName();
        }
        QCOMPARE(seen, focus);
        QCOMPARE(form_->Log, expected);
    }

    void mnemonicFocusesAndChecks_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::newRow("Alt+letter") << Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("bare letter") << Qt::KeyboardModifiers();
    }

    void mnemonicFocusesAndChecks()
    {
        QFETCH(Qt::KeyboardModifiers, mods);
        // The focus starts outside both sets, so the first letter has to reach into the group box
        // and the second has to come back out to the form.
        form_->Button1->SetFocus();
        // Q is marked in '&Quattro' (Radio4) and D in '&Due' (Radio2). The second entry lists
        // Radio2 and Radio4 together, as each belongs to a different set.
        Key(form_.get(), Qt::Key_Q, mods);
        QCOMPARE(FocusedName(), u"Radio4"_s);
        Key(form_.get(), Qt::Key_D, mods);
        QCOMPARE(FocusedName(), u"Radio2"_s);
        QCOMPARE(form_->Log, QStringList({"Radio4 click, checked Radio1 Radio4, stops Radio1 Radio4",
                                          "Radio2 click, checked Radio2 Radio4, stops Radio2 Radio4"}));
    }
};

QTEST_MAIN(RadioButtonTest)
#include "tst_radiobuttons.moc"
