// SPDX-License-Identifier: GPL-3.0-or-later
// The layout reader: what a broken layout says (resource, line, word), and what a good one
// does (creation order, properties in stored order through the setters, events wired last).
#include "extctrls.h"
#include "stdctrls.h"
#include "vcltest.h"

using namespace Qt::StringLiterals;

namespace {

// A form whose layout is handed in by the test, so that broken and good layouts go through the
// same reading. It keeps no pointers to its controls; tests look them up by name.
class TReaderForm : public TForm {
public:
    TReaderForm(TObject* owner, const QByteArray& layout) : TForm(owner)
    {
        // The name given here opens the message of a layout error, which errors() checks. When
        // ReadForm throws, the constructor is left by the exception: the TForm base is destroyed
        // and no TReaderForm ever comes to exist.
        TLayoutReader::ReadForm(this, Class(), u"TREADERFORM"_s, layout);
    }

    QStringList Log;
    void ButtonClick(TObject* Sender) { Log << dynamic_cast<TControl*>(Sender)->Name() + u" click"_s; }
    void BarScroll(TObject* Sender, TScrollCode code, int& pos)
    {
        // The position is logged as it stands when the handler is called, after the control's name
        // and the scroll code as a number, as in "Bar2 1 46".
        Log << u"%1 %2 %3"_s.arg(dynamic_cast<TControl*>(Sender)->Name()).arg(int(code)).arg(pos);
    }
    // Does nothing when called. It is there for its parameter list, which does not fit OnClick, so
    // that a row can name a handler that exists but is of the wrong kind.
    void ShapeDown(TObject*, TMouseButton, TShiftState, int, int) {}

    static const TFormClass& Class()
    {
        // The only handler names a layout for this form can use. The field list is empty, so
        // controls in the layout need no matching member.
        static const TFormClass cls{u"TReaderForm"_s,
                                    {FormHandler("ButtonClick", &TReaderForm::ButtonClick),
                                     FormHandler("BarScroll", &TReaderForm::BarScroll), FormHandler("ShapeDown", &TReaderForm::ShapeDown)},
                                    {}};
        return cls;
    }
};

// A form holding one control of the given class with the given lines; the control's lines start on line 4.
QByteArray oneControl(const char* className, const QByteArray& lines)
{
    return QByteArray("object ReaderForm: TReaderForm\n  ClientWidth = 200\n  ClientHeight = 100\n  object Thing: ") + className + "\n" +
           lines + "  end\nend\n";
}

} // namespace

// Forms are locals of the test functions here, so each is gone before cleanupTestCase() takes the
// application away.
class ReaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;

private Q_SLOTS:
    void initTestCase() { app_ = MakeTestApplication(); }
    void cleanupTestCase() { app_.reset(); }

    void errors_data()
    {
        // "word" is what the message puts in quotes, "why" a piece of its explanation; "line"
        // counts from 1.
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("why");

        auto row = [](const char* name, const QByteArray& layout, int line, const char* word, const char* why) {
            QTest::newRow(name) << layout << line << QString::fromUtf8(word) << QString::fromUtf8(why);
        };
        row("unknown class", oneControl("TWidget", "    Left = 1\n"), 4, "TWidget", "unknown class");
        row("unknown property", oneControl("TButton", "    Left = 1\n    Colour = clRed\n"), 6, "Colour", "unknown property");
        row("graphic control has no tab order", oneControl("TLabel", "    Caption = 'x'\n    TabOrder = 2\n"), 6, "TabOrder",
            "unknown property");
        // For a value that is well formed but not one the property takes, the quoted word is the
        // property and the offending value is looked for in the explanation. A malformed number
        // such as 12x is itself the word.
        row("unknown enumeration value", oneControl("TScrollBar", "    Kind = sbDiagonal\n"), 5, "Kind", "sbDiagonal");
        row("unknown set member", oneControl("TButton", "    Font.Style = [fsBold, fsBlink]\n"), 5, "Font.Style", "fsBlink");
        row("unknown colour", oneControl("TShape", "    Brush.Color = clPink\n"), 5, "Brush.Color", "clPink");
        row("string where a number belongs", oneControl("TButton", "    Left = 'dieci'\n"), 5, "Left", "'dieci'");
        row("malformed number", oneControl("TButton", "    Left = 12x\n"), 5, "12x", "not a number");
        row("not True or False", oneControl("TButton", "    Visible = Yes\n"), 5, "Visible", "Yes");
        row("font height given as positive", oneControl("TButton", "    Font.Height = 13\n"), 5, "Font.Height", "negative");
        row("unknown handler", oneControl("TButton", "    OnClick = NoSuchHandler\n"), 5, "NoSuchHandler", "no handler");
        row("unknown event", oneControl("TButton", "    OnWobble = ButtonClick\n"), 5, "OnWobble", "unknown event");
        // The handler is a good one and OnClick works on a TButton; it is the scroll bar that has
        // no such event.
        row("event the class does not have", oneControl("TScrollBar", "    OnClick = ButtonClick\n"), 5, "OnClick", "unknown event");
        row("handler of the wrong kind", oneControl("TButton", "    OnClick = BarScroll\n"), 5, "BarScroll", "wrong parameters");
        row("mouse handler for a notification", oneControl("TRadioButton", "    OnClick = ShapeDown\n"), 5, "ShapeDown",
            "wrong parameters");
        row("control inside a control that holds none", oneControl("TButton", "    object Inner: TButton\n    end\n"), 5, "Inner",
            "cannot hold controls");
        row("two controls of one name", oneControl("TButton", "  end\n  object Thing: TLabel\n"), 6, "Thing", "exists already");
        row("string not closed", oneControl("TButton", "    Caption = 'Vai\n"), 5, "Vai", "not closed");
        row("line count after a joined string", oneControl("TLabel", "    Caption = 'uno ' +\n      'due'\n    Wrap = True\n"), 7, "Wrap",
            "unknown property");
        row("a form shown by its layout", QByteArray("object ReaderForm: TReaderForm\n  Visible = True\nend\n"), 2, "Visible",
            "shown by the program");
        row("layout of another class", QByteArray("object OtherForm: TOtherForm\nend\n"), 1, "TOtherForm", "not TReaderForm");
        row("layout ends early", QByteArray("object ReaderForm: TReaderForm\n  object B: TButton\n    Left = 1\n  end\n"), 5, "",
            "ends before 'end'");
        row("text after the last end", QByteArray("object ReaderForm: TReaderForm\nend\nmore\n"), 3, "more", "after the last 'end'");
    }

    void errors()
    {
        QFETCH(QByteArray, layout);
        QFETCH(int, line);
        QFETCH(QString, word);
        QFETCH(QString, why);
        QString message;
        try {
            TReaderForm form(Application, layout);
            // Reached only if the constructor did not throw; it ends the test before the message
            // is looked at.
            QFAIL("the layout was read");
        } catch (const ELayoutError& e) {
            message = e.Message();
        }
        QVERIFY2(message.startsWith(u"TREADERFORM, "_s), qPrintable(message));
        QVERIFY2(message.contains(u"line %1,"_s.arg(line)), qPrintable(message));
        QVERIFY2(message.contains(u"'"_s + word + u"'"_s), qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        // A form that failed to build is gone again.
        QVERIFY(Application->Forms().empty());
    }

    void storedOrder()
    {
        // The order of the lines is the point of this layout. Radio2 and Bar1 name their events
        // before the values that would set them off, Bar2 sets Position before Min, Radio3 gives
        // Checked twice, and Label2 turns AutoSize off after its caption.
        const QByteArray layout = R"(object ReaderForm: TReaderForm
  ClientWidth = 300
  ClientHeight = 200
  object Radio1: TRadioButton
    Left = 10
    Top = 10
    Width = 80
    Height = 20
    Checked = True
  end
  object Radio2: TRadioButton
    OnClick = ButtonClick
    Left = 10
    Top = 30
    Width = 80
    Height = 20
    Checked = True
  end
  object Bar1: TScrollBar
    OnScroll = BarScroll
    Left = 100
    Top = 10
    Width = 150
    Height = 17
    Position = 40
    Max = 30
  end
  object Bar2: TScrollBar
    Left = 100
    Top = 40
    Width = 150
    Height = 17
    Max = 60
    Position = 40
    Min = 45
    OnScroll = BarScroll
  end
  object Panel1: TPanel
    Left = 100
    Top = 70
    Width = 150
    Height = 60
    object Inner: TButton
      Left = 5
      Top = 5
      Width = 60
      Height = 25
      OnClick = ButtonClick
    end
    object Label1: TLabel
      Left = 70
      Top = 5
      Caption = 'Dentro'
    end
    object Radio3: TRadioButton
      Left = 5
      Top = 35
      Width = 80
      Height = 20
      Checked = True
      Checked = False
    end
  end
  object Label2: TLabel
    Left = 10
    Top = 150
    Width = 200
    Caption = 'Corta'
    AutoSize = False
  end
end
)";
        TReaderForm form(Application, layout);
        // Creation order, depth first, with the parents the layout gives.
        QStringList names;
        for (TControl* c : form.Controls())
            names << c->Name();
        // Controls() lists direct children only, so the three controls inside Panel1 are missing
        // here and are checked through the panel.
        QCOMPARE(names, QStringList({"Radio1", "Radio2", "Bar1", "Bar2", "Panel1", "Label2"}));
        TControl* panel = form.FindChildControl(u"Panel1"_s);
        QCOMPARE(panel->Controls().size(), std::size_t(3));
        QCOMPARE(panel->Controls()[0]->Name(), u"Inner"_s);
        QCOMPARE(panel->Controls()[1]->Parent(), panel);
        // The parent has to match on both levels, between the controls and between their Qt
        // widgets, as the second decides where the label is drawn.
        QCOMPARE(panel->Controls()[1]->Widget()->parentWidget(), panel->Widget());

        // Setters in stored order: the later Checked wins among siblings, and a control's own later value wins.
        auto radio = [&](const char* n) { return dynamic_cast<TRadioButton*>(form.FindChildControl(QString::fromLatin1(n))); };
        // Radio1 is checked first and loses the check when Radio2 is. Radio3 has Panel1 as its
        // parent, so it takes no part in that; it ends unchecked because its own last line says
        // False.
        QVERIFY(!radio("Radio1")->Checked());
        QVERIFY(radio("Radio2")->Checked());
        QVERIFY(!radio("Radio3")->Checked());
        auto bar = [&](const char* n) { return dynamic_cast<TScrollBar*>(form.FindChildControl(QString::fromLatin1(n))); };
        // Position = 40 comes first, then Max = 30 pulls it down to 30.
        QCOMPARE(bar("Bar1")->Position(), 30);
        // Position 40 fits under Max = 60, then Min = 45 lifts it to 45.
        QCOMPARE(bar("Bar2")->Position(), 45);
        // AutoSize given after the caption still decides; a label without it takes its caption's size.
        QCOMPARE(form.FindChildControl(u"Label2"_s)->Width(), 200);
        TControl* label1 = form.FindChildControl(u"Label1"_s);
        // Worked out from the label's own font, so the check holds whatever font the machine
        // running it uses.
        QCOMPARE(label1->Width(), QFontMetrics(label1->Widget()->font()).horizontalAdvance(u"Dentro"_s));
        QCOMPARE(label1->Left(), 70);

        // Events were wired after all of that, so nothing was notified; they work now.
        QVERIFY(form.Log.isEmpty());
        Click(form.FindChildControl(u"Inner"_s));
        QTest::keyClick(bar("Bar2"), Qt::Key_Right);
        // One key press on Bar2 moves it from 45 to 46 and calls OnScroll twice, with codes 1 and
        // 8 and the same position.
        QCOMPARE(form.Log, QStringList({"Inner click", "Bar2 1 46", "Bar2 8 46"}));
    }

    void tabOrderFromLayout_data()
    {
        // Four buttons A B C D, created in that order, with the TabOrder each is given.
        QTest::addColumn<QList<int>>("orders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as created") << QList<int>{0, 1, 2, 3} << "A B C D";
        QTest::newRow("reversed") << QList<int>{3, 2, 1, 0} << "D C B A";
        // A asks for place 3 at a point in the layout where B, C and D have not come up yet. It
        // must still end last once they take places 0, 1 and 2.
        QTest::newRow("first created goes last") << QList<int>{3, 0, 1, 2} << "B C D A";
        QTest::newRow("mixed") << QList<int>{2, 0, 3, 1} << "B D A C";
        // -1 stands for no TabOrder line at all. C takes 0, A takes 1 and D takes 2, so B, created
        // second, comes last.
        QTest::newRow("one without a TabOrder keeps its place after the others") << QList<int>{1, -1, 0, 2} << "C A D B";
    }

    void tabOrderFromLayout()
    {
        QFETCH(QList<int>, orders);
        QFETCH(QString, expected);
        QByteArray layout = "object ReaderForm: TReaderForm\n";
        for (int i = 0; i < 4; ++i) {
            // Names run from A to D and Left from 10 to 160 in steps of 50, so the buttons, 40
            // wide, stand apart.
            layout += "  object " + QByteArray(1, char('A' + i)) + ": TButton\n    Left = " + QByteArray::number(10 + 50 * i) +
                      "\n    Width = 40\n";
            if (orders[i] >= 0)
                layout += "    TabOrder = " + QByteArray::number(orders[i]) + "\n";
            layout += "  end\n";
        }
        layout += "end\n";
        TReaderForm form(Application, layout);
        QStringList names;
        for (TControl* c : form.TabList())
            names << c->Name();
        QCOMPARE(names.join(u' '), expected);
        // The numbers must read back as the layout gave them, besides giving the right order. A
        // button without one has nothing to compare with and is passed over.
        for (int i = 0; i < 4; ++i)
            if (orders[i] >= 0)
                QCOMPARE(form.FindChildControl(QString(QChar(u'A' + i)))->TabOrder(), orders[i]);
    }

    void valuesAsTheLayoutWritesThem_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("doubled quote") << QByteArray("'l''arancio'") << u"l'arancio"_s;
        // #10 stands outside the quotes and gives the character numbered 10, a line feed, between
        // the two quoted pieces without any +.
        QTest::newRow("character numbers") << QByteArray("'Prima'#10'Dopo'") << u"Prima\nDopo"_s;
        QTest::newRow("pieces joined with +") << QByteArray("'uno ' +\n      'due'") << u"uno due"_s;
        // Each accented letter is two bytes in the layout and one character in the caption: C3 A9
        // becomes U+00E9. Reading byte by byte would give two characters for each.
        QTest::newRow("UTF-8 text") << QByteArray("'Perch\xc3\xa9 s\xc3\xac'") << u"Perch\u00e9 s\u00ec"_s;
        // The # is inside the quotes here, so it must stay a plain character and not start a
        // character number.
        QTest::newRow("markup stays text") << QByteArray("'<BODY BGCOLOR=\"#FFFFFF\">'") << u"<BODY BGCOLOR=\"#FFFFFF\">"_s;
    }

    void valuesAsTheLayoutWritesThem()
    {
        QFETCH(QByteArray, caption);
        QFETCH(QString, expected);
        // The newline ends the Caption line, as oneControl() needs; a caption that spans two lines
        // brings its inner newline along.
        TReaderForm form(Application, oneControl("TLabel", "    Caption = " + caption + "\n"));
        QCOMPARE(form.FindChildControl(u"Thing"_s)->Caption(), expected);
    }
};

QTEST_MAIN(ReaderTest)
#include "tst_reader.moc"
