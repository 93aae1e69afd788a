// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader gets from the controls the class library gives a role or a name of its own:
// shapes (a button or a picture, named by their accessible name or else by their colour), radio
// buttons, and forms (a frame, or a dialog in front of the main window).
#include "extctrls.h"
#include "stdctrls.h"
#include "vcltest.h"

#include <QAccessible>

using namespace Qt::StringLiterals;

namespace {

// The tests lean on these values: OnMouseDown is set on Swatch and Named alone, which makes them
// buttons, while Picture and FaceShape stay pictures. Numeric colours hold red in the lowest byte,
// so $0080FF has red FF, green 80 and blue 00 and is expected as #FF8000.
const char* const AccessLayout = R"(object AccessForm: TAccessForm
  ClientWidth = 300
  ClientHeight = 120
  Caption = 'Prova accessibile'
  object Swatch: TShape
    Left = 10
    Top = 10
    Width = 17
    Height = 17
    Brush.Color = clNavy
    OnMouseDown = ShapeDown
  end
  object Picture: TShape
    Left = 40
    Top = 10
    Width = 17
    Height = 17
    Brush.Color = $0080FF
  end
  object Named: TShape
    Left = 70
    Top = 10
    Width = 17
    Height = 17
    Brush.Color = clRed
    AccessibleName = 'Rosso vivo'
    OnMouseDown = ShapeDown
  end
  object FaceShape: TShape
    Left = 100
    Top = 10
    Width = 17
    Height = 17
    Brush.Color = clBtnFace
  end
  object Choice: TRadioButton
    Left = 10
    Top = 40
    Width = 100
    Height = 20
    Caption = '&Verde'
  end
end
)";

// Reading the layout in the constructor fills the field pointers and connects ShapeDown, so a test
// can use them as soon as the form is made. Log starts empty with each form.
class TAccessForm : public TForm {
public:
    explicit TAccessForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), AccessLayout); }

    TShape* Swatch = nullptr;
    TShape* Picture = nullptr;
    TShape* Named = nullptr;
    TShape* FaceShape = nullptr;
    TRadioButton* Choice = nullptr;
    QStringList Log;

    // The button is written as its number, so an expected line has to be built with int() of the
    // enumerator too.
    void ShapeDown(TObject* Sender, TMouseButton button, TShiftState, int X, int Y)
    {
        Log << u"%1 down %2 at %3,%4"_s.arg(dynamic_cast<TControl*>(Sender)->Name()).arg(int(button)).arg(X).arg(Y);
    }

    static const TFormClass& Class()
    {
        // The strings must match the object names and the handler name in the layout, since that
        // is how its objects reach the members. The table is built at the first call and shared by
        // all later forms.
        static const TFormClass cls{u"TAccessForm"_s,
                                    {FormHandler("ShapeDown", &TAccessForm::ShapeDown)},
                                    {FormField("Swatch", &TAccessForm::Swatch), FormField("Picture", &TAccessForm::Picture),
                                     FormField("Named", &TAccessForm::Named), FormField("FaceShape", &TAccessForm::FaceShape),
                                     FormField("Choice", &TAccessForm::Choice)}};
        return cls;
    }
};

QAccessibleInterface* accessible(QObject* o)
{
    // Qt keeps the interface in its own cache, so callers must not delete it.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    Q_ASSERT(a);
    return a;
}

QString nameOf(QObject* o)
{
    return accessible(o)->text(QAccessible::Name);
}

QStringList actionsOf(QObject* o)
{
    QAccessibleActionInterface* actions = accessible(o)->actionInterface();
    // An object with no action interface and one with an empty list of actions look the same here.
    return actions ? actions->actionNames() : QStringList();
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;

private Q_SLOTS:
    void initTestCase()
    {
        app_ = MakeTestApplication();
        // A button face no style has, so that a shape in a system colour shows it was looked up.
        QPalette palette = QApplication::palette();
        // Only the active colour group is changed; 0x12, 0x34, 0x56 is the #123456 expected of
        // FaceShape.
        palette.setColor(QPalette::Active, QPalette::Button, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(palette);
    }
    // Released here, while the QApplication made by QTEST_MAIN still exists.
    void cleanupTestCase() { app_.reset(); }

    void shapesAreNamedByTheirNameOrElseTheirColour_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("a shape that takes presses is a button") << "Swatch" << int(QAccessible::Button) << "#000080";
        QTest::newRow("a shape without a handler is a picture") << "Picture" << int(QAccessible::Graphic) << "#FF8000";
        QTest::newRow("the layout's accessible name wins") << "Named" << int(QAccessible::Button) << "Rosso vivo";
        QTest::newRow("a system colour as the palette has it") << "FaceShape" << int(QAccessible::Graphic) << "#123456";
    }

    void shapesAreNamedByTheirNameOrElseTheirColour()
    {
        QFETCH(QString, shape);
        QFETCH(int, role);
        QFETCH(QString, name);
        TAccessForm form(Application);
        // The row gives the layout's object name, so one test body serves all four shapes.
        QWidget* w = form.FindChildControl(shape)->Widget();
        QCOMPARE(int(accessible(w)->role()), role);
        QCOMPARE(nameOf(w), name);
    }

    void theProgramNamesAShapeAndItsColourFollows()
    {
        TAccessForm form(Application);
        form.Swatch->setAccessibleName(u"Navy, #000080"_s);
        QCOMPARE(nameOf(form.Swatch), u"Navy, #000080"_s);
        // An empty name counts as none, and the colour names the shape again.
        form.Swatch->setAccessibleName(QString());
        QCOMPARE(nameOf(form.Swatch), u"#000080"_s);
        // The colour is read when the screen reader asks, not when the shape was made.
        TValue green;
        // Green is the middle byte, so this value reads the same whichever end red is at.
        green.integer = 0x00FF00;
        QVERIFY(form.Swatch->SetProperty(u"Brush.Color"_s, green));
        QCOMPARE(nameOf(form.Swatch), u"#00FF00"_s);
    }

    void pressingAButtonShapeThroughTheBus()
    {
        TAccessForm form(Application);
        QCOMPARE(actionsOf(form.Swatch), QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(actionsOf(form.Picture), QStringList());
        // The press has reached ShapeDown by the time doAction returns, so the log is compared
        // without waiting. The middle comes from whole-number halves: 17 / 2 = 8.
        accessible(form.Swatch)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A left press in the middle of the 17 by 17 shape.
        QCOMPARE(form.Log, QStringList{u"Swatch down %1 at 8,8"_s.arg(int(TMouseButton::mbLeft))});
    }

    void radioButtonsAreRadioButtons()
    {
        TAccessForm form(Application);
        QAccessibleInterface* a = accessible(form.Choice);
        QCOMPARE(a->role(), QAccessible::RadioButton);
        // The caption is '&Verde'; the mark of the shortcut letter must not be read out.
        QCOMPARE(a->text(QAccessible::Name), u"Verde"_s);
        QVERIFY(a->state().checkable);
        QVERIFY(!a->state().checked);
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(form.Choice->Checked());
        // The state is asked for again because state() returns a copy taken at the call.
        QVERIFY(accessible(form.Choice)->state().checked);
    }

    void formsAreFramesAndTheWindowsInFrontOfThemDialogs()
    {
        TAccessForm* main = nullptr;
        // CreateForm has to come before the second form: the form made through it is the main
        // window and gets the Window role, and the one made after it with new is a dialog.
        Application->CreateForm(main);
        auto* second = new TAccessForm(Application);
        second->SetCaption(u"Informazioni"_s);
        QCOMPARE(accessible(main)->role(), QAccessible::Window);
        QCOMPARE(nameOf(main), u"Prova accessibile"_s);
        QCOMPARE(accessible(second)->role(), QAccessible::Dialog);
        QCOMPARE(nameOf(second), u"Informazioni"_s);
        // Neither pointer is used after this. Qt Test runs the slots in the order they are
        // declared, so no later test needs a form from this Application.
        Application->Shutdown();
        QVERIFY(Application->Forms().empty());
    }
};

QTEST_MAIN(AccessibleTest)
#include "tst_accessible.moc"
