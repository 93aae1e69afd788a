// SPDX-License-Identifier: GPL-3.0-or-later
// Texts that read well in the palette the layouts were made for read well in any: the rule that picks the
// colour a text is drawn in, worked out against the WCAG formula and OKLab as this test computes them, and
// the controls that apply it, on a small form built under another palette, after a change of a parent's
// font and after the palette changes back.
#include "extctrls.h"
#include "stdctrls.h"
#include "vcltest.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

double linear(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Squared distance in OKLab, by Ottosson's matrices.
double oklabDistance(const QColor& a, const QColor& b)
{
    const auto lab = [](const QColor& c) {
        const double r = linear(c.red()), g = linear(c.green()), bl = linear(c.blue());
        const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * bl);
        const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * bl);
        const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * bl);
        return std::array<double, 3>{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                                     1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                                     0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
    };
    const auto x = lab(a), y = lab(b);
    return (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) + (x[2] - y[2]) * (x[2] - y[2]);
}

QPalette darkPalette()
{
    QPalette p = QApplication::palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, QColor(0x22, 0x20, 0x20));
        p.setColor(g, QPalette::Button, QColor(0x42, 0x42, 0x45));
        p.setColor(g, QPalette::Base, QColor(0x3D, 0x3D, 0x3D));
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, Qt::white);
    }
    return p;
}

void changePalette(const QPalette& p)
{
    QApplication::setPalette(p);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

const char* const PaletteLayout = R"(object PaletteForm: TPaletteForm
  ClientWidth = 300
  ClientHeight = 200
  object Field: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 20
    AutoSize = False
    Caption = 'on white'
    Color = clWhite
  end
  object Blue: TLabel
    Left = 8
    Top = 32
    Caption = '255'
    Color = clBtnFace
    Font.Color = clBlue
    ParentColor = False
  end
  object Red: TLabel
    Left = 48
    Top = 32
    Caption = '255'
    Color = clBtnFace
    Font.Color = clRed
    ParentColor = False
  end
  object Plate: TPanel
    Left = 8
    Top = 60
    Width = 200
    Height = 60
    object Line: TLabel
      Left = 8
      Top = 8
      Caption = 'inherits the plate'
    end
  end
  object Frame: TGroupBox
    Left = 8
    Top = 124
    Width = 200
    Height = 40
    Caption = 'Frame'
  end
  object Box: TGroupBox
    Left = 212
    Top = 8
    Width = 80
    Height = 60
    Caption = 'Navy'
    Font.Color = clNavy
    ParentFont = False
    object Boxed: TLabel
      Left = 8
      Top = 24
      Caption = 'white'
      Color = clWhite
      ParentColor = False
    end
  end
  object Push: TButton
    Left = 212
    Top = 124
    Width = 80
    Height = 30
    Caption = 'Push'
    Font.Color = clBlack
    ParentFont = False
  end
end
)";

class TPaletteForm : public TForm {
public:
    explicit TPaletteForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), PaletteLayout); }

    TLabel* Field = nullptr;
    TLabel* Blue = nullptr;
    TLabel* Red = nullptr;
    TPanel* Plate = nullptr;
    TLabel* Line = nullptr;
    TGroupBox* Frame = nullptr;
    TGroupBox* Box = nullptr;
    TLabel* Boxed = nullptr;
    TButton* Push = nullptr;

    static const TFormClass& Class()
    {
        static const TFormClass cls{
            u"TPaletteForm"_s,
            {},
            {FormField("Field", &TPaletteForm::Field), FormField("Blue", &TPaletteForm::Blue), FormField("Red", &TPaletteForm::Red),
             FormField("Plate", &TPaletteForm::Plate), FormField("Line", &TPaletteForm::Line), FormField("Frame", &TPaletteForm::Frame),
             FormField("Box", &TPaletteForm::Box), FormField("Boxed", &TPaletteForm::Boxed), FormField("Push", &TPaletteForm::Push)}};
        return cls;
    }
};

QColor drawnIn(const TControl* c, QPalette::ColorRole role = QPalette::WindowText)
{
    return c->Widget()->palette().color(QPalette::Active, role);
}

} // namespace

class tst_Palettes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app_ = MakeTestApplication(); }
    void cleanupTestCase()
    {
        changePalette(startPalette_);
        app_.reset();
    }
    void theDesignPaletteIsQtsOwn();
    void rule_data();
    void rule();
    void theNearestReadableColour_data();
    void theNearestReadableColour();
    void controlsBuiltUnderAnotherPalette();
    void aParentsNewFontIsDecidedAgainBelow();
    void backInTheDesignPalette();

private:
    std::unique_ptr<TApplication> app_;
    QPalette startPalette_ = QApplication::palette();
};

// Without a desktop theme the application has the palette the layouts were made for.
void tst_Palettes::theDesignPaletteIsQtsOwn()
{
    QVERIFY(DesignPaletteInUse());
    QCOMPARE(DesignColor(clBtnFace), QColor(0xEF, 0xEF, 0xEF));
    QCOMPARE(DesignColor(clWindowText), QColor(Qt::black));
    QCOMPARE(DesignColor(clNavy), QColor(0, 0, 0x80));
    QCOMPARE(ColorToQColor(clBtnFace), QColor(0xEF, 0xEF, 0xEF));
}

void tst_Palettes::rule_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("designText");
    QTest::addColumn<QColor>("designGround");
    QTest::addColumn<QColor>("expected"); // invalid: drawn as the palette gives it
    const QColor face(0xEF, 0xEF, 0xEF), darkFace(0x42, 0x42, 0x45), none;
    QTest::newRow("as designed") << QColor(Qt::black) << face << QColor(Qt::black) << face << none;
    QTest::newRow("the theme's light text on a white field: the design's black")
        << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("the theme's text reads well on the theme's face") << QColor(Qt::white) << darkFace << QColor(Qt::black) << face << none;
    // Red on the light face is 3.48:1, below as the layout chose.
    QTest::newRow("below by design, left as it is") << QColor(Qt::red) << darkFace << QColor(Qt::red) << face << none;
    // 4.4994:1 in the design: still below.
    QTest::newRow("just below by design") << QColor(0x76, 0x76, 0x76) << QColor(0x10, 0x10, 0x10) << QColor(0x77, 0x77, 0x77)
                                          << QColor(Qt::white) << none;
    QTest::newRow("a faint theme text, the design colour passes there")
        << QColor(0x5A, 0x5A, 0x5A) << QColor(0x7A, 0x7A, 0x7A) << QColor(Qt::black) << face << QColor(Qt::black);
}

void tst_Palettes::rule()
{
    QFETCH(QColor, text);
    QFETCH(QColor, ground);
    QFETCH(QColor, designText);
    QFETCH(QColor, designGround);
    QFETCH(QColor, expected);
    const std::optional<QColor> drawn = ReadableTextColor(text, ground, designText, designGround);
    QCOMPARE(drawn.has_value(), expected.isValid());
    if (drawn)
        QCOMPARE(drawn->name(), expected.name());
}

void tst_Palettes::theNearestReadableColour_data()
{
    QTest::addColumn<QColor>("designText");
    QTest::addColumn<QColor>("ground");
    const QColor face(0xEF, 0xEF, 0xEF);
    QTest::newRow("the blue end on a dark face") << QColor(Qt::blue) << QColor(0x42, 0x42, 0x45);
    QTest::newRow("black lines on a dark face") << QColor(Qt::black) << QColor(0x42, 0x42, 0x45);
    QTest::newRow("navy on black") << QColor(0x00, 0x00, 0x80) << QColor(Qt::black);
    QTest::newRow("black on a mid grey") << QColor(Qt::black) << QColor(0x64, 0x64, 0x64);
}

// Where the design colour does not read on the ground, the colour drawn reads at least 4.5:1 there, and no
// colour that does is nearer to the design colour: none on a grid through the whole cube, none around it.
void tst_Palettes::theNearestReadableColour()
{
    QFETCH(QColor, designText);
    QFETCH(QColor, ground);
    QVERIFY(contrast(designText, ground) < 4.5);
    const std::optional<QColor> drawn = ReadableTextColor(designText, ground, designText, QColor(0xEF, 0xEF, 0xEF));
    QVERIFY(drawn.has_value());
    QVERIFY2(contrast(*drawn, ground) >= 4.5, qPrintable(drawn->name()));
    const double distance = oklabDistance(*drawn, designText);
    const auto nearer = [&](int r, int g, int b) {
        if (r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255)
            return false;
        const QColor c(r, g, b);
        return contrast(c, ground) >= 4.5 && oklabDistance(c, designText) < distance - 1e-12;
    };
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15)
                QVERIFY2(!nearer(r, g, b), qPrintable(u"%1 is nearer than %2"_s.arg(QColor(r, g, b).name(), drawn->name())));
    for (int dr = -4; dr <= 4; ++dr)
        for (int dg = -4; dg <= 4; ++dg)
            for (int db = -4; db <= 4; ++db)
                QVERIFY2(!nearer(drawn->red() + dr, drawn->green() + dg, drawn->blue() + db), qPrintable(drawn->name()));
}

// Built while a dark palette is in use: each text decides its colour against what it is drawn on.
void tst_Palettes::controlsBuiltUnderAnotherPalette()
{
    changePalette(darkPalette());
    QVERIFY(!DesignPaletteInUse());
    TPaletteForm form(Application);
    const QColor darkFace(0x42, 0x42, 0x45);
    // The window text on a white field: black, the design's.
    QCOMPARE(drawnIn(form.Field).name(), u"#000000"_s);
    // The theme's own colours where they read well: on the face, and inherited through the panel.
    QCOMPARE(drawnIn(form.Frame).name(), u"#ffffff"_s);
    QCOMPARE(drawnIn(form.Line).name(), u"#ffffff"_s);
    // Red stays red; blue and the button's black are drawn lighter, readable on the dark face.
    QCOMPARE(drawnIn(form.Red).name(), u"#ff0000"_s);
    QVERIFY(contrast(drawnIn(form.Blue), darkFace) >= 4.5);
    QVERIFY(contrast(drawnIn(form.Push, QPalette::ButtonText), darkFace) >= 4.5);
    // A navy caption is drawn lighter on the dark face; the label inside, on white, keeps the navy it
    // takes from the box rather than the box's lighter colour.
    QVERIFY(contrast(drawnIn(form.Box), darkFace) >= 4.5);
    QCOMPARE(drawnIn(form.Boxed).name(), u"#000080"_s);
    // As drawn: the field's text in the picture.
    const QImage image = form.grab().toImage();
    bool black = false;
    for (int x = 8; x < 128 && !black; ++x)
        for (int y = 8; y < 28 && !black; ++y)
            black = QColor(image.pixel(x, y)) == Qt::black;
    QVERIFY(black);
}

// A parent that changes its font colour under another palette: the child that takes its font decides
// again on its own ground, rather than keeping what it decided for the old colour.
void tst_Palettes::aParentsNewFontIsDecidedAgainBelow()
{
    changePalette(darkPalette());
    TPaletteForm form(Application);
    QCOMPARE(drawnIn(form.Line).name(), u"#ffffff"_s);
    form.Plate->SetFontColor(clNavy);
    const QColor navyDrawn = drawnIn(form.Line);
    QVERIFY2(navyDrawn != Qt::white && contrast(navyDrawn, QColor(0x42, 0x42, 0x45)) >= 4.5, qPrintable(navyDrawn.name()));
    QVERIFY(navyDrawn.blue() > navyDrawn.red());
}

// Back in the palette the layouts were made for, nothing of the decisions is left.
void tst_Palettes::backInTheDesignPalette()
{
    changePalette(darkPalette());
    TPaletteForm form(Application);
    changePalette(startPalette_);
    QVERIFY(DesignPaletteInUse());
    QCOMPARE(drawnIn(form.Field).name(), u"#000000"_s);
    QCOMPARE(drawnIn(form.Blue).name(), u"#0000ff"_s);
    QCOMPARE(drawnIn(form.Push, QPalette::ButtonText).name(), u"#000000"_s);
    // The line takes its colours from its parent again, as Qt hands them on.
    form.Plate->SetFontColor(clMaroon);
    QCOMPARE(drawnIn(form.Line).name(), u"#800000"_s);
}

QTEST_MAIN(tst_Palettes)
#include "tst_palettes.moc"
