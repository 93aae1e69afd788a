// SPDX-License-Identifier: GPL-3.0-or-later
// What a form built from its layout shows: controls at their places, labels as plain text in
// their colour, broken and sized as they should be, the stacking of windowed and graphic
// controls, captions that fit in the mapped fonts, and the form's scroll bars.
#include "extctrls.h"
#include "stdctrls.h"
#include "vcltest.h"

using namespace Qt::StringLiterals;

namespace {

// The tests below repeat these coordinates as plain numbers, so moving a control means changing
// their rows too. Swatch1 covers columns 100 to 120 and Swatch2 120 to 140, which gives them
// column 120 in common. Over covers 170 to 229 and so lies across the right part of Under (160 to
// 199) and the left part of Later (220 to 259).
const char* const DisplayLayout = R"(object DisplayForm: TDisplayForm
  ClientWidth = 400
  ClientHeight = 300
  object FillLabel: TLabel
    Left = 10
    Top = 10
    Width = 120
    Height = 30
    AutoSize = False
    Caption = 'Giallo'
    Color = clYellow
    Font.Color = clBlack
  end
  object SizedLabel: TLabel
    Left = 150
    Top = 10
    Width = 200
    Height = 40
    Caption = 'Testo normale'
    Color = clWhite
  end
  object TagLabel: TLabel
    Left = 10
    Top = 50
    Caption = '<BODY BGCOLOR="#FFFFFF" TEXT="#000000">'
    Color = clWhite
  end
  object NarrowLabel: TLabel
    Left = 10
    Top = 80
    Width = 60
    Height = 70
    AutoSize = False
    Caption = 'uno due tre quattro'
    Color = clWhite
  end
  object WideLabel: TLabel
    Left = 80
    Top = 80
    Width = 300
    Height = 60
    AutoSize = False
    Caption = 'uno due tre quattro'
    Color = clWhite
  end
  object Border: TPanel
    Left = 10
    Top = 160
    Width = 60
    Height = 40
    BevelOuter = bvNone
    BorderStyle = bsSingle
    Color = clAqua
    object Inner: TShape
      Left = 0
      Top = 0
      Width = 20
      Height = 20
      Pen.Color = clRed
      Brush.Color = clLime
    end
    object InnerLabel: TLabel
      Left = 30
      Top = 2
      Caption = 'x'
    end
  end
  object Swatch1: TShape
    Left = 100
    Top = 160
    Width = 21
    Height = 21
    Pen.Color = clBlack
    Brush.Color = clRed
    OnMouseDown = ShapeDown
  end
  object Swatch2: TShape
    Left = 120
    Top = 160
    Width = 21
    Height = 21
    Pen.Color = clNavy
    Brush.Color = clBlue
    OnMouseDown = ShapeDown
  end
  object Under: TShape
    Left = 160
    Top = 160
    Width = 40
    Height = 30
    Pen.Color = clBlack
    Brush.Color = clFuchsia
    OnMouseDown = ShapeDown
  end
  object Over: TButton
    Left = 170
    Top = 165
    Width = 60
    Height = 20
    OnClick = ButtonClick
  end
  object Later: TShape
    Left = 220
    Top = 160
    Width = 40
    Height = 30
    Pen.Color = clBlack
    Brush.Color = clFuchsia
    OnMouseDown = ShapeDown
  end
end
)";

// The fields are those the tests reach for directly. Other controls, such as the swatches, show up
// by name in Log or are looked up with FindChildControl.
class TDisplayForm : public TForm {
public:
    explicit TDisplayForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), DisplayLayout); }

    TLabel* FillLabel = nullptr;
    TLabel* SizedLabel = nullptr;
    TLabel* TagLabel = nullptr;
    TLabel* NarrowLabel = nullptr;
    TLabel* WideLabel = nullptr;
    TPanel* Border = nullptr;
    TShape* Inner = nullptr;
    TButton* Over = nullptr;
    // Filled by the two handlers below. The tests share one form, so init() empties it before each
    // row.
    QStringList Log;

    // One handler serves the swatches, Under and Later, and the sender's name tells them apart. X
    // and Y count from the control's own corner: a press at 119, 165 on the form is 19, 5 in
    // Swatch1, which stands at 100, 160.
    void ShapeDown(TObject* Sender, TMouseButton, TShiftState, int X, int Y)
    {
        Log << u"%1 down %2 %3"_s.arg(dynamic_cast<TControl*>(Sender)->Name()).arg(X).arg(Y);
    }
    void ButtonClick(TObject* Sender) { Log << dynamic_cast<TControl*>(Sender)->Name() + u" click"_s; }

    static const TFormClass& Class()
    {
        static const TFormClass cls{
            u"TDisplayForm"_s,
            {FormHandler("ShapeDown", &TDisplayForm::ShapeDown), FormHandler("ButtonClick", &TDisplayForm::ButtonClick)},
            {FormField("FillLabel", &TDisplayForm::FillLabel), FormField("SizedLabel", &TDisplayForm::SizedLabel),
             FormField("TagLabel", &TDisplayForm::TagLabel), FormField("NarrowLabel", &TDisplayForm::NarrowLabel),
             FormField("WideLabel", &TDisplayForm::WideLabel), FormField("Border", &TDisplayForm::Border),
             FormField("Inner", &TDisplayForm::Inner), FormField("Over", &TDisplayForm::Over)}};
        return cls;
    }
};

QColor color(TColor c)
{
    return ColorToQColor(c);
}

// The smallest rectangle holding every pixel that differs from the background.
QRect inkBounds(const QImage& image, const QColor& background)
{
    // Starts as a null rectangle, and uniting that with a pixel gives the pixel alone. An image
    // without ink therefore returns an empty rectangle, which callers can test for. Its right()
    // and bottom() are the last inked column and row, not one past them: a single pixel at 3, 4
    // gives right() 3 and bottom() 4.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background.rgb())
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QImage picture(QWidget* w)
{
    // grab() draws the widget even when its window is not on the screen. The conversion makes the
    // alpha of each pixel 255, as in QColor::rgb(), so that inkBounds can compare the two values
    // whole.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The same face mapping at the sizes the layouts use, with captions measured for their controls.
const char* const FitLayout = R"(object FitForm: TFitForm
  ClientWidth = 300
  ClientHeight = 200
  object Presets: TLabel
    Left = 8
    Top = 8
    Width = 111
    Height = 16
    AutoSize = False
    Caption = 'Colori predefiniti:'
  end
  object EditCaption: TLabel
    Left = 8
    Top = 30
    Width = 137
    Height = 16
    AutoSize = False
    Caption = 'Colore da modificare:'
  end
  object LinkSample: TLabel
    Left = 8
    Top = 60
    Width = 225
    Height = 19
    AutoSize = False
    WordWrap = True
    Caption = 'Link ad un sito non ancora visitato.'
    Font.Height = -16
    Font.Name = 'Times New Roman'
    ParentFont = False
  end
  object Version: TLabel
    Left = 8
    Top = 90
    Width = 71
    Height = 13
    AutoSize = False
    Caption = 'Versione 1.0'
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
end
)";

// Nothing is bound to members here, neither handlers nor fields; captionsFit finds its labels by
// name.
class TFitForm : public TForm {
public:
    explicit TFitForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), FitLayout); }
    static const TFormClass& Class()
    {
        static const TFormClass cls{u"TFitForm"_s, {}, {}};
        return cls;
    }
};

// One button whose right and lower edges are the controls' extent: 200 by 100.
const char* const ScrollLayout = R"(object ScrollForm: TScrollForm
  ClientWidth = 200
  ClientHeight = 100
  object Near: TButton
    Left = 0
    Top = 0
    Width = 50
    Height = 25
  end
  object Far: TButton
    Left = 150
    Top = 60
    Width = 50
    Height = 40
  end
end
)";

// The form whose scroll bars are tested. Near has no field, so the test that needs it looks it up
// by its name.
class TScrollForm : public TForm {
public:
    explicit TScrollForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), ScrollLayout); }
    TButton* Far = nullptr;
    static const TFormClass& Class()
    {
        static const TFormClass cls{u"TScrollForm"_s, {}, {FormField("Far", &TScrollForm::Far)}};
        return cls;
    }
};

bool barShown(const QScrollBar* bar)
{
    // A missing bar counts as not shown. isVisible() is also false while the window itself is
    // hidden, so the answer means something only after the form has been shown.
    return bar && bar->isVisible();
}

} // namespace

class DisplayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;
    // One form for most of the tests, kept from the first to the last. A test that changes it has
    // to put back what others look at. Declared after the application, it would also be destroyed
    // before it.
    std::unique_ptr<TDisplayForm> form_;

private Q_SLOTS:
    void initTestCase()
    {
        app_ = MakeTestApplication();
        form_ = std::make_unique<TDisplayForm>(Application);
    }
    void cleanupTestCase()
    {
        // The form goes first, while the application object it was made with still exists.
        form_.reset();
        app_.reset();
    }
    void init() { form_->Log.clear(); }

    void placesAndColours_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("expected");
        const QColor frame = color(clWindowFrame);
        // The label is 120 by 30, so the offset 118, 28 is one pixel short of its last column and
        // row, far from a short caption drawn at the top left.
        QTest::newRow("label fill, away from its text") << QPoint(10 + 118, 10 + 28) << color(clYellow);
        QTest::newRow("label fill, top left corner") << QPoint(10, 10) << color(clYellow);
        // The label covers 10 to 129 across and 10 to 39 down, so 130, 40 is the first point past
        // its corner and shows the form's face.
        QTest::newRow("just outside the label") << QPoint(10 + 120, 10 + 30) << color(clBtnFace);
        QTest::newRow("panel border, top left") << QPoint(10, 160) << frame;
        // 59 and 39 are the last column and row of a panel 60 by 40.
        QTest::newRow("panel border, bottom right") << QPoint(10 + 59, 160 + 39) << frame;
        // The panel's client area starts inside its border: its child at 0,0 is drawn at 1,1.
        QTest::newRow("child shape outline at the client origin") << QPoint(11, 161) << color(clRed);
        QTest::newRow("child shape fill") << QPoint(12, 162) << color(clLime);
        // The shape is 20 wide, so its last column is 19 from the client origin at 11, which is 30
        // on the form.
        QTest::newRow("child shape outline, far corner") << QPoint(11 + 19, 161 + 19) << color(clRed);
        // 21 from the client origin is one pixel beyond the first one outside the shape, and left
        // of InnerLabel, which starts at 30.
        QTest::newRow("panel face beside the shape") << QPoint(11 + 21, 161 + 21) << color(clAqua);
        QTest::newRow("swatch outline") << QPoint(100, 170) << color(clBlack);
        QTest::newRow("swatch fill") << QPoint(110, 170) << color(clRed);
        // The later of two shapes sharing a column is drawn on top of it.
        QTest::newRow("shared column of two swatches") << QPoint(120, 170) << color(clNavy);
        QTest::newRow("second swatch fill") << QPoint(130, 170) << color(clBlue);
        // A windowed control lies over graphic controls, whether they came before or after it.
        QTest::newRow("button over an earlier shape") << QPoint(175, 168) << color(clBtnFace);
        // 222, 177 lies both in the button (columns 170 to 229, rows 165 to 184) and in Later,
        // which the layout creates after it.
        QTest::newRow("button over a later shape") << QPoint(222, 177) << color(clBtnFace);
        QTest::newRow("later shape beside the button") << QPoint(240, 175) << color(clFuchsia);
    }

    void placesAndColours()
    {
        QFETCH(QPoint, at);
        QFETCH(QColor, expected);
        const QImage image = picture(form_.get());
        // Makes sure that one image pixel is one layout unit. A scaled grab would be larger, and
        // the points of the rows would then fall in the wrong places.
        QCOMPARE(image.size(), QSize(400, 300));
        // Names of the form #rrggbb are compared, so a failure prints two readable colours.
        QCOMPARE(QColor(image.pixel(at)).name(), expected.name());
    }

    void pressesGoToTheControlOnTop_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first swatch") << QPoint(119, 165) << QStringList{"Swatch1 down 19 5"};
        // 120 is the last column of Swatch1 and the first of Swatch2. The later shape takes the
        // press and reports 0 across, in agreement with the drawing test, where that column is
        // navy.
        QTest::newRow("column both swatches share") << QPoint(120, 165) << QStringList{"Swatch2 down 0 5"};
        QTest::newRow("button over an earlier shape") << QPoint(175, 170) << QStringList{"Over click"};
        QTest::newRow("button over a later shape") << QPoint(225, 170) << QStringList{"Over click"};
        QTest::newRow("earlier shape beside the button") << QPoint(162, 162) << QStringList{"Under down 2 2"};
        // 240 - 220 gives 20 and 188 - 160 gives 28. The point lies to the right of the button and
        // below its last row, 184.
        QTest::newRow("later shape beside the button") << QPoint(240, 188) << QStringList{"Later down 20 28"};
    }

    void pressesGoToTheControlOnTop()
    {
        QFETCH(QPoint, at);
        QFETCH(QStringList, expected);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // The click is sent to the window at a point and not to a control, so finding the control
        // on top is part of what is tested.
        QTest::mouseClick(WindowOf(form_.get()), Qt::LeftButton, {}, at);
        QCOMPARE(form_->Log, expected);
    }

    void labelsShowMarkupAsText()
    {
        // A label taking "<BODY ...>" for markup would show nothing at all.
        TLabel* l = form_->TagLabel;
        const QFontMetrics fm(l->font());
        // The layout gives this label no width. The one it has comes from the caption, each
        // character of the markup counted.
        QCOMPARE(l->Width(), fm.horizontalAdvance(l->Caption()));
        const QRect ink = inkBounds(picture(l), color(clWhite));
        QVERIFY(!ink.isEmpty());
        // The ink need not fill the width, since the first and last characters may have blank
        // space at their sides. For a label 300 wide it has to span more than 270.
        QVERIFY2(ink.width() > l->Width() * 9 / 10, qPrintable(u"ink %1 of %2"_s.arg(ink.width()).arg(l->Width())));
    }

    void labelsBreakAtSpaces()
    {
        const QFontMetrics fm(form_->NarrowLabel->font());
        const QRect narrow = inkBounds(picture(form_->NarrowLabel), color(clWhite));
        const QRect wide = inkBounds(picture(form_->WideLabel), color(clWhite));
        // Too narrow for the caption: several lines, none wider than the label.
        QVERIFY2(narrow.bottom() >= 2 * fm.height(), qPrintable(u"ink down to %1"_s.arg(narrow.bottom())));
        QVERIFY(narrow.right() < 60);
        // Wide enough: one line.
        QVERIFY2(wide.bottom() < fm.height(), qPrintable(u"ink down to %1"_s.arg(wide.bottom())));
        // Both captions begin with the same word, so equal left edges show that breaking the text
        // does not shift where its lines start.
        QCOMPARE(wide.left(), narrow.left());
    }

    void autoSizeTakesTheCaptionsLine()
    {
        TLabel* l = form_->SizedLabel;
        // Used after each change of caption. A comparison that fails in here leaves the lambda,
        // not the test, so the later captions are still tried.
        auto check = [l](const QString& caption) {
            const QFontMetrics fm(l->font());
            QCOMPARE(l->Caption(), caption);
            // The layout asks for 200 by 40, but a label that sizes itself keeps only the
            // position, 150, 10, and takes its size from the caption.
            QCOMPARE(l->BoundsRect(), QRect(150, 10, fm.horizontalAdvance(caption), fm.height()));
            QCOMPARE(l->geometry(), l->BoundsRect());
            // All of it is drawn, on the one line.
            const QRect ink = inkBounds(picture(l), color(clWhite));
            // Allows for a little blank space after the last character: in a label 100 wide the
            // ink has to reach column 97 or beyond.
            QVERIFY2(ink.right() >= l->Width() - 3, qPrintable(u"ink to %1 of %2"_s.arg(ink.right()).arg(l->Width())));
            QVERIFY(ink.bottom() < fm.height());
        };
        check(u"Testo normale"_s);
        // First longer, then shorter, because growing and shrinking can go wrong separately: a
        // label that only grew would pass this step and fail with "Corto".
        l->SetCaption(u"Testo normale, ma molto più lungo"_s);
        check(u"Testo normale, ma molto più lungo"_s);
        l->SetCaption(u"Corto"_s);
        check(u"Corto"_s);
    }

    // In a window not shown yet, a label measures its caption when its size is read through the
    // class library, or when the window is drawn or shown; in a shown window, at once. InnerLabel,
    // inside a panel, is not measured by the form's own bookkeeping of its extent.
    void autoSizeInAHiddenWindow()
    {
        // A form of its own, as the shared one may already have been shown by an earlier test.
        TDisplayForm form(Application);
        auto* l = dynamic_cast<TLabel*>(form.FindChildControl(u"InnerLabel"_s));
        QVERIFY(l);
        const QFontMetrics fm(l->font());
        auto sizeOf = [&](const QString& caption) { return QSize(fm.horizontalAdvance(caption), fm.height()); };
        const QString one = u"x"_s, two = u"xx"_s, three = u"xxx"_s;
        // If two of the captions were equally wide, a size left over from the previous caption
        // would pass for the new one.
        QVERIFY(sizeOf(one).width() < sizeOf(two).width() && sizeOf(two).width() < sizeOf(three).width());

        l->SetCaption(two);
        QCOMPARE(l->Width(), sizeOf(two).width());
        l->SetCaption(three);
        QCOMPARE(l->Height(), sizeOf(three).height());
        // geometry() belongs to Qt and does not ask for a measurement itself. It is right here
        // because Height() was read just before.
        QCOMPARE(l->geometry().size(), sizeOf(three));
        QCOMPARE(l->BoundsRect(), QRect(QPoint(30, 2), sizeOf(three)));

        l->SetCaption(one);
        (void)picture(&form);
        // No size has been read through the class library since the caption changed, so it is the
        // drawing that has to bring the label up to date.
        QCOMPARE(l->geometry().size(), sizeOf(one));

        l->SetCaption(two);
        form.show();
        // Checked before waiting for exposure: show() itself has to measure, not a later paint.
        QCOMPARE(l->geometry().size(), sizeOf(two));
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        l->SetCaption(three);
        QCOMPARE(l->geometry().size(), sizeOf(three));
    }

    void labelsFollowTheirParentsColour()
    {
        // InnerLabel has no colour of its own: it shows the panel's.
        const QImage image = picture(form_.get());
        // The label stands at 30, 2 in the panel's client area, which begins at 11, 161 on the
        // form. The point is therefore the label's own top left pixel, which the small "x" leaves
        // free.
        QCOMPARE(QColor(image.pixel(11 + 30, 161 + 2)).name(), color(clAqua).name());
        form_->Border->SetColor(clTeal);
        QCOMPARE(QColor(picture(form_.get()).pixel(11 + 30, 161 + 2)).name(), color(clTeal).name());
        // placesAndColours expects the panel in aqua on this same form.
        form_->Border->SetColor(clAqua);
    }

    void captionsFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        // Presets sets no font of its own and is expected at 14 pixels. The labels that do set one
        // get the size they ask for without its sign: Font.Height -16 gives 16, and -11 gives 11.
        QTest::newRow("System, 13") << "Presets"
                                    << "Liberation Sans" << 14;
        QTest::newRow("System, 13, a caption's room") << "EditCaption"
                                                      << "Liberation Sans" << 14;
        QTest::newRow("Times New Roman, 16, the widest preview line") << "LinkSample"
                                                                      << "Liberation Serif" << 16;
        QTest::newRow("MS Sans Serif, 11, bold") << "Version"
                                                 << "Liberation Sans" << 11;
    }

    void captionsFit()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        TFitForm form(Application);
        auto* l = dynamic_cast<TLabel*>(form.FindChildControl(name));
        QVERIFY(l);
        const QFont f = l->font();
        // QFontInfo names the font really in use, while the QFont would only repeat the one asked
        // for. Where the mapped face is not installed the test stops here, before any width is
        // measured with another.
        QCOMPARE(QFontInfo(f).family(), family);
        QCOMPARE(f.pixelSize(), pixelSize);
        const QFontMetrics fm(f);
        // Accelerator marks are not drawn as text, so they are taken out before measuring.
        const QString text = StripAccelerators(l->Caption());
        QVERIFY2(fm.horizontalAdvance(text) <= l->Width(), qPrintable(u"%1 px in %2"_s.arg(fm.horizontalAdvance(text)).arg(l->Width())));
        // Drawn, it stays on one line: nothing falls onto a hidden second one.
        const int oneLine = fm.boundingRect(QRect(0, 0, 10000, 1000), Qt::TextWordWrap, text).height();
        // The same flags are used at both widths, so the two heights differ only if the text
        // breaks. A caption one pixel too wide would give the height of two lines.
        QCOMPARE(fm.boundingRect(QRect(0, 0, l->Width(), 1000), Qt::TextWordWrap, text).height(), oneLine);
    }

    void autoScrollBars_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // The thickness of a bar depends on the style in use, so the rows that leave room for one
        // are worked out from it.
        const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QTest::newRow("exactly the extent") << QSize(200, 100) << false << false;
        QTest::newRow("larger") << QSize(320, 240) << false << false;
        // 199 is less than 200, so a horizontal bar appears. It takes its thickness from the
        // height, leaving less than the 100 the controls need, and that calls for the vertical bar
        // too.
        QTest::newRow("one pixel narrow") << QSize(199, 100) << true << true;
        // With the bar's thickness added to the height, 100 are left above it, so the second bar
        // is not needed.
        QTest::newRow("one pixel narrow, room for the bar below") << QSize(199, 100 + sb) << true << false;
        QTest::newRow("one pixel short") << QSize(200, 99) << true << true;
        // The other way round: the vertical bar stands beside a full 200, so no horizontal one
        // follows.
        QTest::newRow("one pixel short, room for the bar beside") << QSize(200 + sb, 99) << false << true;
        QTest::newRow("narrow only") << QSize(120, 300) << true << false;
        QTest::newRow("short only") << QSize(400, 50) << false << true;
        QTest::newRow("both") << QSize(100, 50) << true << true;
    }

    void autoScrollBars()
    {
        QFETCH(QSize, client);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        TScrollForm form(Application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!barShown(form.HorzScrollBar()) && !barShown(form.VertScrollBar()));
        form.resize(client);
        // The window system may apply the new size later, so the comparison is repeated until it
        // holds or time runs out.
        QTRY_COMPARE(form.size(), client);
        QCOMPARE(barShown(form.HorzScrollBar()), horizontal);
        QCOMPARE(barShown(form.VertScrollBar()), vertical);
        const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (horizontal) {
            const QScrollBar* h = form.HorzScrollBar();
            QCOMPARE(h->singleStep(), 8);
            // The range is the part of the extent that does not fit, with the other bar's
            // thickness taken off the view. With bars 16 thick and a client area of 199 by 100,
            // both show: 200 - (199 - 16) makes 17 here, and 100 - (100 - 16) makes 16 below.
            QCOMPARE(h->maximum(), 200 - (client.width() - (vertical ? sb : 0)));
        }
        if (vertical) {
            const QScrollBar* v = form.VertScrollBar();
            QCOMPARE(v->singleStep(), 8);
            QCOMPARE(v->maximum(), 100 - (client.height() - (horizontal ? sb : 0)));
        }
        // Back to the designed size, the bars go.
        form.resize(200, 100);
        QTRY_COMPARE(form.size(), QSize(200, 100));
        QVERIFY(!barShown(form.HorzScrollBar()));
        QVERIFY(!barShown(form.VertScrollBar()));
    }

    void autoScrollMovesTheControls()
    {
        TScrollForm form(Application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(100, 50);
        QTRY_VERIFY(barShown(form.HorzScrollBar()));
        QScrollBar* h = form.HorzScrollBar();
        QScrollBar* v = form.VertScrollBar();
        // The end of the range is 200 - (100 - sb), that is 100 + sb. Moved left by that much, the
        // button's right edge goes from 200 to 100 - sb.
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Scrolled to the end, the far button's right and lower edges meet the bars.
        const QRect far(form.Far->Widget()->mapTo(&form, QPoint(0, 0)), form.Far->Widget()->size());
        // QRect::right() is the last column inside, so 1 is added to get the edge.
        QCOMPARE(far.right() + 1, 100 - sb);
        QCOMPARE(far.bottom() + 1, 50 - sb);
        // The layout's coordinates do not change.
        QCOMPARE(form.Far->Left(), 150);
        QCOMPARE(form.Far->Top(), 60);
        // Hiding the far button shrinks the extent to the near one's, which fits.
        form.Far->SetVisible(false);
        // The far button, reaching to 200 by 100, would still not fit in 101 by 51, so the bars
        // can go only if hidden controls are left out of the extent.
        form.resize(101, 51);
        QTRY_COMPARE(form.size(), QSize(101, 51));
        QVERIFY(!barShown(h));
        QVERIFY(!barShown(v));
        // Without its bars the form also has to return to the unscrolled position. Otherwise the
        // near button would stay out of sight at negative coordinates with no bar to bring it
        // back.
        QCOMPARE(form.FindChildControl(u"Near"_s)->Widget()->mapTo(&form, QPoint(0, 0)), QPoint(0, 0));
    }

    void movingAControlUpdatesTheBars()
    {
        TScrollForm form(Application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // 150 + 51 reaches 201, one more than the client width. The check follows without waiting,
        // so SetBounds has to update the bars before it returns.
        form.Far->SetBounds(150, 60, 51, 40);
        QVERIFY(barShown(form.HorzScrollBar()));
        // Back at 200 the controls fit exactly, and the bar has to leave again.
        form.Far->SetBounds(150, 60, 50, 40);
        QVERIFY(!barShown(form.HorzScrollBar()));
    }
};

QTEST_MAIN(DisplayTest)
#include "tst_controls.moc"
