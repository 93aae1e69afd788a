// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard interface of a form: Tab and the arrow keys, mnemonic letters, Enter, Escape
// and Space, with the focus and the clicks they cause.
#include "buttons.h"
#include "extctrls.h"
#include "stdctrls.h"
#include "vcltest.h"

using namespace Qt::StringLiterals;

namespace {

// Created in one order, tabbed through in another, so that the two cannot be confused:
// creation CopyButton InfoButton ColourBox(RedRadio GreenRadio) Bar Panel1 MoreButton GoButton,
// tab order GoButton CopyButton ColourBox(RedRadio GreenRadio) Bar Panel1 MoreButton InfoButton.
const char* const KeysLayout = R"(object KeysForm: TKeysForm
  ClientWidth = 400
  ClientHeight = 200
  object CopyButton: TButton
    Left = 10
    Top = 10
    Width = 80
    Height = 25
    Caption = '&Copia'
    TabOrder = 1
    OnClick = ButtonClick
  end
  object InfoButton: TButton
    Left = 100
    Top = 10
    Width = 80
    Height = 25
    Caption = '&Info'
    TabOrder = 6
    OnClick = ButtonClick
  end
  object ColourBox: TGroupBox
    Left = 10
    Top = 45
    Width = 170
    Height = 80
    Caption = '&Colore'
    TabOrder = 2
    object RedRadio: TRadioButton
      Left = 10
      Top = 20
      Width = 140
      Height = 20
      Caption = '&Rosso'
      Checked = True
      TabOrder = 0
      OnClick = RadioClick
    end
    object GreenRadio: TRadioButton
      Left = 10
      Top = 45
      Width = 140
      Height = 20
      Caption = '&Verde'
      TabOrder = 1
      OnClick = RadioClick
    end
  end
  object Bar: TScrollBar
    Left = 200
    Top = 50
    Width = 180
    Height = 17
    Max = 20
    Position = 10
    TabOrder = 3
  end
  object Panel1: TPanel
    Left = 200
    Top = 80
    Width = 100
    Height = 40
    TabOrder = 4
  end
  object MoreButton: TButton
    Left = 190
    Top = 10
    Width = 150
    Height = 25
    Caption = 'Altra &informazione'
    TabOrder = 5
    OnClick = ButtonClick
  end
  object GoButton: TButton
    Left = 10
    Top = 150
    Width = 120
    Height = 25
    Caption = '&Vai && &torna'
    TabOrder = 0
    OnClick = ButtonClick
  end
end
)";

// Form with a log for the push button and radio button clicks. The tests drive it by control name
// and compare the log with the strings in their rows, so the wording built by the two handlers is
// part of each expected value.
class TKeysForm : public TForm {
public:
    // The layout is read in the constructor body, after the nullptr initialisers of the members
    // below have run. Pointers filled in any earlier would be overwritten by those initialisers.
    explicit TKeysForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), KeysLayout); }

    // Each of these members is listed under its own name in Class(), which ties it to the object
    // of that name in KeysLayout. Renaming a control means changing the layout, the member, the
    // FormField entry and the test rows that spell the name.
    TButton* CopyButton = nullptr;
    TButton* InfoButton = nullptr;
    TButton* MoreButton = nullptr;
    TButton* GoButton = nullptr;
    TGroupBox* ColourBox = nullptr;
    TRadioButton* RedRadio = nullptr;
    TRadioButton* GreenRadio = nullptr;
    TScrollBar* Bar = nullptr;
    TPanel* Panel1 = nullptr;
    // Clicks in the order they happened. It starts empty with each form, and a test that wants
    // only the effect of its keys clears it after placing the focus.
    QStringList Log;

    // The focus is read while the handler runs, not after the key has been dealt with. An entry
    // such as "InfoButton click, focus Bar" therefore shows that the click came without the focus
    // moving to the button first.
    void ButtonClick(TObject* Sender) { Log << dynamic_cast<TControl*>(Sender)->Name() + u" click, focus "_s + FocusedName(); }
    // Records no focus, so a row about radio buttons checks that separately through its focus
    // column.
    void RadioClick(TObject* Sender) { Log << dynamic_cast<TControl*>(Sender)->Name() + u" click"_s; }

    // The description that ReadTestLayout needs to turn names in the layout text into members of
    // this class. It is built on the first call and shared by all forms of the class, which works
    // because it holds member pointers and no particular form.
    static const TFormClass& Class()
    {
        // The handler names must be spelt as in the layout's OnClick lines: "ButtonClick" serves
        // the four push buttons and "RadioClick" the two radio buttons.
        static const TFormClass cls{
            u"TKeysForm"_s,
            {FormHandler("ButtonClick", &TKeysForm::ButtonClick), FormHandler("RadioClick", &TKeysForm::RadioClick)},
            {FormField("CopyButton", &TKeysForm::CopyButton), FormField("InfoButton", &TKeysForm::InfoButton),
             FormField("MoreButton", &TKeysForm::MoreButton), FormField("GoButton", &TKeysForm::GoButton),
             FormField("ColourBox", &TKeysForm::ColourBox), FormField("RedRadio", &TKeysForm::RedRadio),
             FormField("GreenRadio", &TKeysForm::GreenRadio), FormField("Bar", &TKeysForm::Bar), FormField("Panel1", &TKeysForm::Panel1)}};
        return cls;
    }
};

// A dialog: an OK button that is the default, no Cancel button.
const char* const DialogLayout = R"(object DialogForm: TDialogForm
  BorderStyle = bsDialog
  ClientWidth = 260
  ClientHeight = 130
  object YesRadio: TRadioButton
    Left = 10
    Top = 10
    Width = 100
    Height = 20
    Caption = '&Si'
    Checked = True
    TabOrder = 0
  end
  object NoRadio: TRadioButton
    Left = 10
    Top = 35
    Width = 100
    Height = 20
    Caption = '&No'
    TabOrder = 1
  end
  object Bar: TScrollBar
    Left = 10
    Top = 62
    Width = 200
    Height = 17
    TabOrder = 2
  end
  object OtherButton: TButton
    Left = 10
    Top = 92
    Width = 90
    Height = 27
    Caption = 'Altro'
    TabOrder = 3
    OnClick = ButtonClick
  end
  object OKButton: TBitBtn
    Left = 150
    Top = 92
    Width = 90
    Height = 27
    TabOrder = 4
    OnClick = ButtonClick
    Kind = bkOK
  end
end
)";

// Counterpart of TKeysForm with a default button, for the keys whose effect depends on there being
// one. Only the OK button has a member; the tests reach the other controls by name through
// FindChildControl.
class TDialogForm : public TForm {
public:
    // Read in the body for the same reason as in TKeysForm: OKButton is set to nullptr before the
    // body starts, so what the reader stores there stays.
    explicit TDialogForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), DialogLayout); }

    TBitBtn* OKButton = nullptr;
    QStringList Log;

    // The modal result a button sets is there by the time its handler runs.
    void ButtonClick(TObject* Sender)
    {
        // ModalResult() is the form's own, not the sender's. OKButton gives "OKButton click,
        // result 1"; OtherButton has no result in the layout, leaves the form's at 0 and gives
        // "OtherButton click, result 0".
        Log << u"%1 click, result %2"_s.arg(dynamic_cast<TControl*>(Sender)->Name()).arg(int(ModalResult()));
    }

    // Same arrangement as TKeysForm::Class(). Both buttons of the layout share the one handler,
    // and the sender's name tells their entries apart.
    static const TFormClass& Class()
    {
        static const TFormClass cls{
            u"TDialogForm"_s, {FormHandler("ButtonClick", &TDialogForm::ButtonClick)}, {FormField("OKButton", &TDialogForm::OKButton)}};
        return cls;
    }
};

// One class, several layouts: where the focus lands when a form is first shown.
class TFirstFocusForm : public TForm {
public:
    // The layout comes from the test row, so the form is complete when the constructor returns and
    // ActiveControl, if the row sets it, has been read before the form is first shown.
    TFirstFocusForm(TObject* owner, const QByteArray& layout) : TForm(owner)
    {
        TLayoutReader::ReadForm(this, Class(), u"TFIRSTFOCUSFORM"_s, layout);
    }
    static const TFormClass& Class()
    {
        // No handlers and no fields: the layouts made by twoButtons name no event, and the test
        // asks only for the name of the focused control.
        static const TFormClass cls{u"TFirstFocusForm"_s, {}, {}};
        return cls;
    }
};

// Builds a form layout with two places for extra text: formProperties goes among the form's own
// properties, before the first object, and firstProperties at the end of the button First. Each
// must be empty or consist of whole lines ending in a newline, or it would run into the line that
// follows. First is created before Second but has the higher TabOrder, 1 against 0, so creation
// order and tab order give different answers.
QByteArray twoButtons(const char* formProperties, const char* firstProperties)
{
    // The leading QByteArray makes each + a concatenation; two plain character pointers could not
    // be added.
    return QByteArray("object FirstFocusForm: TFirstFocusForm\n  ClientWidth = 200\n  ClientHeight = 100\n") + formProperties +
           "  object First: TButton\n    Left = 10\n    Top = 10\n    Width = 80\n    Height = 25\n    TabOrder = 1\n" + firstProperties +
           "  end\n"
           "  object Second: TButton\n    Left = 100\n    Top = 10\n    Width = 80\n    Height = 25\n    TabOrder = 0\n  end\n"
           "  object Box: TGroupBox\n    Left = 10\n    Top = 40\n    Width = 180\n    Height = 50\n    TabOrder = 2\n"
           "    object Choice: TRadioButton\n      Left = 10\n      Top = 20\n      Width = 100\n      Height = 20\n      Checked = True\n "
           "   end\n"
           "  end\n"
           "end\n";
}

// Translates the key names used in the test rows. "Return" is the main key and "Enter" the one on
// the keypad, which Qt keeps as two key codes, so rows for the keypad must say "Enter".
Qt::Key keyNamed(const QString& name)
{
    static const QHash<QString, Qt::Key> keys = {
        {u"Tab"_s, Qt::Key_Tab},       {u"Backtab"_s, Qt::Key_Backtab}, {u"Left"_s, Qt::Key_Left},     {u"Right"_s, Qt::Key_Right},
        {u"Up"_s, Qt::Key_Up},         {u"Down"_s, Qt::Key_Down},       {u"Return"_s, Qt::Key_Return}, {u"Enter"_s, Qt::Key_Enter},
        {u"Escape"_s, Qt::Key_Escape}, {u"Space"_s, Qt::Key_Space},
    };
    // Whole names are looked up first, so only what is not in the table is treated as a letter.
    if (keys.contains(name))
        return keys.value(name);
    // A misspelt key name in a row stops a debug build here instead of being sent as some other
    // key.
    Q_ASSERT(name.size() == 1 && name[0].isLetter());
    // Qt numbers Key_A to Key_Z in a row, so the distance from 'A' picks the key: 'i' becomes 'I',
    // which is 8 after 'A', and Key_A + 8 is Key_I. The case of the letter is lost here; a row
    // that wants a capital says "Shift+i".
    return Qt::Key(Qt::Key_A + (name[0].toUpper().unicode() - u'A'));
}

// "Shift+Tab", "Alt+i", "Ctrl+Tab", "i"
void pressNamed(TForm* form, const QString& chord)
{
    // Starts as no modifier at all, which is what a plain key such as "i" is sent with.
    Qt::KeyboardModifiers mods;
    QStringList parts = chord.split(u'+');
    // The key is the last part. Taking it out leaves only modifiers in the list:
    // "Shift+Keypad+Enter" leaves Shift and Keypad, and "i" leaves nothing, so the loop does not
    // run.
    const QString key = parts.takeLast();
    // Any word other than Shift, Ctrl and Alt counts as the keypad modifier, so "Keypad+Enter" is
    // sent as Key_Enter with KeypadModifier.
    for (const QString& m : parts)
        mods |= m == u"Shift" ? Qt::ShiftModifier : m == u"Ctrl" ? Qt::ControlModifier : m == u"Alt" ? Qt::AltModifier : Qt::KeypadModifier;
    Key(form, keyNamed(key), mods);
}

} // namespace

// Each test builds its own form on the stack, so focus, log and checked state do not carry over
// from one row to the next. Qt Test calls a slot once per row of the slot with the same name and
// _data at the end, and the column names and types there must agree with the QFETCH lines here.
class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;

private Q_SLOTS:
    // Runs before the first test, because the forms are all constructed with Application as their
    // owner.
    void initTestCase() { app_ = MakeTestApplication(); }
    // Runs after the last test, when the forms, being local to the tests, are already gone.
    void cleanupTestCase() { app_.reset(); }

    // A row names the control to start from, the keys separated by single spaces, the control
    // focused after each key, and the clicks logged on the way. The focus column needs exactly one
    // name per key, even where the focus stays put.
    void focusMoves_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("expected");

        // Tab order, depth first, tab stops only (the checked radio button, not the group box or the panel).
        QTest::newRow("Tab round") << "GoButton"
                                   << "Tab Tab Tab Tab Tab Tab"
                                   << "CopyButton RedRadio Bar MoreButton InfoButton GoButton" << QStringList{};
        // The six stops of the row above in reverse. Six steps return to GoButton, so wrapping is
        // covered in both directions.
        QTest::newRow("Shift+Tab round") << "GoButton"
                                         << "Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab"
                                         << "InfoButton MoreButton Bar RedRadio CopyButton GoButton" << QStringList{};
        // Backtab goes back with or without Shift held; the row sends it once each way.
        QTest::newRow("Backtab") << "Bar"
                                 << "Shift+Backtab Backtab"
                                 << "RedRadio CopyButton" << QStringList{};
        QTest::newRow("Ctrl+Tab does nothing") << "CopyButton"
                                               << "Ctrl+Tab Ctrl+Shift+Tab"
                                               << "CopyButton CopyButton" << QStringList{};
        // Panel1 can hold the focus although Tab does not stop there. Tab goes on from its place
        // in the order, 4, to MoreButton at 5.
        QTest::newRow("Tab from a control that is no tab stop") << "Panel1"
                                                                << "Tab"
                                                                << "MoreButton" << QStringList{};
        // The layout checks RedRadio, yet Shift+Tab from Bar has to return to GreenRadio: giving
        // GreenRadio the focus must also have made it the group's tab stop.
        QTest::newRow("Tab follows the checked radio button") << "GreenRadio"
                                                              << "Tab Shift+Tab"
                                                              << "Bar GreenRadio" << QStringList{};
        // Arrows: among the focused control's siblings in tab order, tab stops or not, wrapping.
        QTest::newRow("Right wraps from the last sibling") << "InfoButton"
                                                           << "Right Right Right"
                                                           << "GoButton CopyButton ColourBox" << QStringList{};
        // GoButton is 0 in tab order, so Left wraps to InfoButton at 6, then goes to MoreButton at
        // 5 and Panel1 at 4, which Tab would have passed over.
        QTest::newRow("Left wraps from the first sibling") << "GoButton"
                                                           << "Left Left Left"
                                                           << "InfoButton MoreButton Panel1" << QStringList{};
        // Down goes from ColourBox at 2 to its sibling Bar at 3, not into the group. The Up that
        // follows stays on Bar, because a focused scroll bar uses the arrows itself.
        QTest::newRow("Down from the group box itself") << "ColourBox"
                                                        << "Down Up"
                                                        << "Bar Bar" << QStringList{};
        // From MoreButton at 5 the first two keys reach Panel1 at 4 and Bar at 3; the third is
        // taken by the bar.
        QTest::newRow("Up onto the panel, then the bar keeps the arrows") << "MoreButton"
                                                                          << "Up Up Up"
                                                                          << "Panel1 Bar Bar" << QStringList{};
        // The group has just two siblings, so the second Down wraps back to RedRadio. Arriving by
        // arrow also checks the radio button, hence one click per key.
        QTest::newRow("inside the group box") << "RedRadio"
                                              << "Down Down Right"
                                              << "GreenRadio RedRadio GreenRadio"
                                              << QStringList{"GreenRadio click", "RedRadio click", "GreenRadio click"};
    }

    // Places the focus, then sends the keys one at a time and notes the focused control after
    // each, so the whole path is compared and not only where it ends.
    void focusMoves()
    {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QStringList, expected);
        TKeysForm form(Application);
        // The form has to be the active window, since otherwise none of its controls would get the
        // keyboard focus.
        QVERIFY(ShowActive(&form));
        // The lookup must reach nested controls too: some rows start on a radio button inside
        // ColourBox.
        form.FindChildControl(start)->SetFocus();
        // The focus may arrive only once events have been processed, so this waits for it rather
        // than checking once.
        QTRY_COMPARE(FocusedName(), start);
        // Drops whatever was logged while the form was shown and the start control focused, so the
        // expected list holds only clicks caused by the keys.
        form.Log.clear();
        QStringList seen;
        for (const QString& k : keys.split(u' ')) {
            pressNamed(&form, k);
            seen << FocusedName();
        }
        QCOMPARE(seen.join(u' '), focus);
        QCOMPARE(form.Log, expected);
    }

    // From RedRadio, Tab passes the disabled Bar, Panel1 as no tab stop and the hidden MoreButton,
    // and lands on InfoButton. Left from there passes MoreButton again but does stop on Panel1,
    // since arrows ignore the tab stop setting.
    void tabSkipsWhatCannotTakeTheFocus()
    {
        TKeysForm form(Application);
        QVERIFY(ShowActive(&form));
        form.Bar->SetEnabled(false);
        form.MoreButton->SetVisible(false);
        form.RedRadio->SetFocus();
        Key(&form, Qt::Key_Tab);
        QCOMPARE(FocusedName(), u"InfoButton"_s);
        Key(&form, Qt::Key_Left);
        QCOMPARE(FocusedName(), u"Panel1"_s);
    }

    void mnemonics_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("expected");

        // The first control in creation order takes the letter, not the first in tab order; a push button
        // is clicked where the focus is.
        QTest::newRow("Alt+letter clicks the earlier button") << "Bar"
                                                              << "Alt+i"
                                                              << "Bar" << QStringList{"InfoButton click, focus Bar"};
        // Bar has no use for a typed letter, so the letter counts as a mnemonic without Alt.
        QTest::newRow("bare letter clicks the earlier button") << "Bar"
                                                               << "i"
                                                               << "Bar" << QStringList{"InfoButton click, focus Bar"};
        QTest::newRow("capital letter") << "Bar"
                                        << "Shift+i"
                                        << "Bar" << QStringList{"InfoButton click, focus Bar"};
        // MoreButton marks the same letter and has the focus, but InfoButton was created earlier
        // and still gets the click. Focus gives no precedence.
        QTest::newRow("the focused button's own letter") << "MoreButton"
                                                         << "Alt+i"
                                                         << "MoreButton" << QStringList{"InfoButton click, focus MoreButton"};
        // The group box after it marks the same letter; its title must not have put a shortcut in the way.
        QTest::newRow("button before a group box with the same letter") << "GoButton"
                                                                        << "Alt+c"
                                                                        << "GoButton" << QStringList{"CopyButton click, focus GoButton"};
        QTest::newRow("bare letter before a group box with the same letter")
            << "GoButton"
            << "c"
            << "GoButton" << QStringList{"CopyButton click, focus GoButton"};
        // A radio button inside the group box was created before the push button that marks the same letter.
        QTest::newRow("radio button in a group box before a later button") << "CopyButton"
                                                                           << "Alt+v"
                                                                           << "GreenRadio" << QStringList{"GreenRadio click"};
        // RedRadio is checked from the start, so its letter changes nothing that would cause a
        // click; compare GreenRadio in the row above.
        QTest::newRow("checked radio button takes the focus only") << "CopyButton"
                                                                   << "r"
                                                                   << "RedRadio" << QStringList{};
        // GoButton's caption is '&Vai && &torna'. Its letter is V; the && and the & before t mark
        // nothing, so Alt+t finds no control.
        QTest::newRow("only the first & marks a letter") << "CopyButton"
                                                         << "Alt+t"
                                                         << "CopyButton" << QStringList{};
        QTest::newRow("a letter nothing marks") << "CopyButton"
                                                << "Alt+x"
                                                << "CopyButton" << QStringList{};
        QTest::newRow("Ctrl+letter is no mnemonic") << "Bar"
                                                    << "Ctrl+i"
                                                    << "Bar" << QStringList{};
    }

    // Unlike focusMoves, this leaves the log as it is, so the comparison at the end also requires
    // that building the form, showing it and focusing the start control caused no click.
    void mnemonics()
    {
        QFETCH(QString, start);
        QFETCH(QString, key);
        QFETCH(QString, focus);
        QFETCH(QStringList, expected);
        TKeysForm form(Application);
        QVERIFY(ShowActive(&form));
        form.FindChildControl(start)->SetFocus();
        QTRY_COMPARE(FocusedName(), start);
        pressNamed(&form, key);
        QCOMPARE(FocusedName(), focus);
        QCOMPARE(form.Log, expected);
    }

    // InfoButton and MoreButton both mark "i". The first key is sent with InfoButton disabled, the
    // second with it enabled again but hidden, so each condition is tried alone, once with Alt and
    // once with the bare letter.
    void mnemonicOfAControlThatCannotTakeIt()
    {
        // A disabled or hidden button passes its letter on to the next control that marks it.
        TKeysForm form(Application);
        QVERIFY(ShowActive(&form));
        form.Bar->SetFocus();
        form.InfoButton->SetEnabled(false);
        Key(&form, Qt::Key_I, Qt::AltModifier);
        form.InfoButton->SetEnabled(true);
        form.InfoButton->SetVisible(false);
        Key(&form, Qt::Key_I);
        QCOMPARE(form.Log, QStringList({"MoreButton click, focus Bar", "MoreButton click, focus Bar"}));
    }

    // The last column names the radio button that must be checked afterwards. YesRadio is checked
    // by the layout, so a row ending in "YesRadio" also says that the key left the choice alone.
    void dialogKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("checked");

        QTest::newRow("Enter on a radio button clicks the default button")
            << "YesRadio"
            << "Return" << QStringList{"OKButton click, result 1"} << "YesRadio";
        QTest::newRow("keypad Enter") << "YesRadio"
                                      << "Keypad+Enter" << QStringList{"OKButton click, result 1"} << "YesRadio";
        QTest::newRow("Enter on the scroll bar") << "Bar"
                                                 << "Return" << QStringList{"OKButton click, result 1"} << "YesRadio";
        // The button is both focused and the default, two reasons to click it; the single log
        // entry shows that only one of them counts.
        QTest::newRow("Enter on the default button clicks it once") << "OKButton"
                                                                    << "Return" << QStringList{"OKButton click, result 1"} << "YesRadio";
        // A focused push button takes Enter ahead of the default button. The result of 0 confirms
        // that OKButton was not clicked as well.
        QTest::newRow("Enter on another push button clicks that one")
            << "OtherButton"
            << "Return" << QStringList{"OtherButton click, result 0"} << "YesRadio";
        QTest::newRow("Shift+Enter") << "YesRadio"
                                     << "Shift+Return" << QStringList{} << "YesRadio";
        QTest::newRow("Ctrl+Enter") << "YesRadio"
                                    << "Ctrl+Return" << QStringList{} << "YesRadio";
        QTest::newRow("Alt+Enter") << "Bar"
                                   << "Alt+Return" << QStringList{} << "YesRadio";
        // With the focus on the default button itself, a modified Enter presses it no more than elsewhere.
        QTest::newRow("Shift+Enter on the default button") << "OKButton"
                                                           << "Shift+Return" << QStringList{} << "YesRadio";
        QTest::newRow("Ctrl+Enter on the default button") << "OKButton"
                                                          << "Ctrl+Return" << QStringList{} << "YesRadio";
        QTest::newRow("Alt+Enter on the default button") << "OKButton"
                                                         << "Alt+Return" << QStringList{} << "YesRadio";
        // Sent with two modifiers, Shift and Keypad. The keypad flag alone does not stop Enter, as
        // the keypad row above shows, so it is Shift that does.
        QTest::newRow("Shift+keypad Enter on the default button") << "OKButton"
                                                                  << "Shift+Keypad+Enter" << QStringList{} << "YesRadio";
        QTest::newRow("Ctrl+Enter on another push button") << "OtherButton"
                                                           << "Ctrl+Return" << QStringList{} << "YesRadio";
        QTest::newRow("Escape without a Cancel button") << "YesRadio"
                                                        << "Escape" << QStringList{} << "YesRadio";
        QTest::newRow("Escape on a push button") << "OtherButton"
                                                 << "Escape" << QStringList{} << "YesRadio";
        QTest::newRow("Space on a push button") << "OtherButton"
                                                << "Space" << QStringList{"OtherButton click, result 0"} << "YesRadio";
        QTest::newRow("Space on the default button") << "OKButton"
                                                     << "Space" << QStringList{"OKButton click, result 1"} << "YesRadio";
        // NoRadio has no OnClick in this layout, so the log stays empty and the last column alone
        // shows that the letter worked.
        QTest::newRow("mnemonic of a radio button") << "OtherButton"
                                                    << "n" << QStringList{} << "NoRadio";
    }

    // Compares the log and the checked radio button after one key. The focus is not compared after
    // the key, only awaited before it.
    void dialogKeys()
    {
        QFETCH(QString, start);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        QFETCH(QString, checked);
        TDialogForm form(Application);
        QVERIFY(ShowActive(&form));
        form.FindChildControl(start)->SetFocus();
        QTRY_COMPARE(FocusedName(), start);
        pressNamed(&form, key);
        QCOMPARE(form.Log, expected);
        // The name must be that of a radio button, because the result of the cast is used
        // directly.
        QCOMPARE(dynamic_cast<TRadioButton*>(form.FindChildControl(checked))->Checked(), true);
        // Neither key puts the dialog away: that is for its handlers to do.
        QVERIFY(form.isVisible());
    }

    void enterWithoutADefaultButton_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        // A form without a default button: Enter alone clicks the focused push button, and nothing else.
        QTest::newRow("Enter on a push button") << "InfoButton"
                                                << "Return" << QStringList{"InfoButton click, focus InfoButton"};
        QTest::newRow("keypad Enter on a push button") << "CopyButton"
                                                       << "Keypad+Enter" << QStringList{"CopyButton click, focus CopyButton"};
        QTest::newRow("Shift+Enter on a push button") << "InfoButton"
                                                      << "Shift+Return" << QStringList{};
        QTest::newRow("Ctrl+Enter on a push button") << "InfoButton"
                                                     << "Ctrl+Return" << QStringList{};
        QTest::newRow("Alt+Enter on a push button") << "InfoButton"
                                                    << "Alt+Return" << QStringList{};
        // The same key on a radio button clicks OKButton in the dialog; here there is no default
        // button to pass it to, so nothing is logged.
        QTest::newRow("Enter on a radio button") << "RedRadio"
                                                 << "Return" << QStringList{};
        QTest::newRow("Enter on the scroll bar") << "Bar"
                                                 << "Return" << QStringList{};
    }

    // Besides the log, this checks that Enter does not move the focus, whether or not it clicked
    // anything.
    void enterWithoutADefaultButton()
    {
        QFETCH(QString, start);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        TKeysForm form(Application);
        QVERIFY(ShowActive(&form));
        form.FindChildControl(start)->SetFocus();
        QTRY_COMPARE(FocusedName(), start);
        form.Log.clear();
        pressNamed(&form, key);
        QCOMPARE(form.Log, expected);
        QCOMPARE(FocusedName(), start);
    }

    // The layout gives OKButton only a Kind, bkOK, with no caption, default flag or modal result
    // of its own, so the values checked here must all follow from that Kind. The form need not be
    // shown for this.
    void defaultButtonIsTheOKKind()
    {
        TDialogForm form(Application);
        QCOMPARE(form.OKButton->Caption(), u"OK"_s);
        QVERIFY(form.OKButton->Default());
        QCOMPARE(form.OKButton->ModalResult(), mrOk);
        QVERIFY(!form.OKButton->Cancel());
    }

    // Each row is a complete layout and the control expected to have the focus once the form is
    // up.
    void firstFocus_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("focus");
        QTest::newRow("first tab stop in tab order, not in creation order") << twoButtons("", "") << "Second";
        QTest::newRow("ActiveControl") << twoButtons("  ActiveControl = First\n", "") << "First";
        // Choice sits inside Box, so the name has to be found below the form's direct children.
        QTest::newRow("ActiveControl names a radio button in a group box") << twoButtons("  ActiveControl = Choice\n", "") << "Choice";
        // The text replaced occurs once, at the end of Second, the only object with TabOrder = 0
        // directly before an end. With TabStop off there, First at 1 is next. The replacement
        // depends on the exact spacing in twoButtons; if that changed, nothing would be replaced
        // and Second would keep the focus.
        QTest::newRow("first in tab order is no tab stop")
            << twoButtons("", "").replace("TabOrder = 0\n  end", "TabOrder = 0\n    TabStop = False\n  end") << "First";
    }

    // No control is given the focus by the test itself, so what is compared is the form's own
    // choice on being shown.
    void firstFocus()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, focus);
        TFirstFocusForm form(Application, layout);
        QVERIFY(ShowActive(&form));
        QTRY_COMPARE(FocusedName(), focus);
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
