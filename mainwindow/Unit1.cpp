#include "Unit1.h"

#include "Unit2.h"
#include "clipbrd.h"
#include "contrast.h"

TForm1* Form1 = nullptr;
TColorState ColorState;
std::string BodyTag;

void BuildBodyTag(TForm1* Form)
{
    BuildBodyTag(ColorState.SlotColors, BodyTag);
    Form->LabelStringa->SetCaption(QString::fromLatin1(BodyTag.data(), qsizetype(BodyTag.size())));
}

const TFormClass& TForm1::Class()
{
#define FIELD(name) FormField(#name, &TForm1::name)
#define HANDLER(name) FormHandler(#name, &TForm1::name)
    static const TFormClass cls{
        u"TForm1"_qs,
        {HANDLER(FormCreate),        HANDLER(RedBarScroll),      HANDLER(GreenBarScroll),    HANDLER(BlueBarScroll),
         HANDLER(Shape1MouseDown),   HANDLER(Shape2MouseDown),   HANDLER(Shape3MouseDown),   HANDLER(Shape4MouseDown),
         HANDLER(Shape5MouseDown),   HANDLER(Shape6MouseDown),   HANDLER(Shape7MouseDown),   HANDLER(Shape8MouseDown),
         HANDLER(Shape9MouseDown),   HANDLER(Shape10MouseDown),  HANDLER(Shape11MouseDown),  HANDLER(Shape12MouseDown),
         HANDLER(Shape13MouseDown),  HANDLER(Shape14MouseDown),  HANDLER(Shape15MouseDown),  HANDLER(Shape16MouseDown),
         HANDLER(RadioButton1Click), HANDLER(RadioButton2Click), HANDLER(RadioButton3Click), HANDLER(RadioButton4Click),
         HANDLER(RadioButton5Click), HANDLER(RadioButton6Click), HANDLER(RadioButton7Click), HANDLER(Button1Click),
         HANDLER(Button2Click),      HANDLER(Button3Click)},
        {FIELD(Panel1),       FIELD(Label1),       FIELD(Label2),       FIELD(Label3),       FIELD(Label4),    FIELD(GroupBox1),
         FIELD(GroupBox2),    FIELD(GroupBox3),    FIELD(RedBar),       FIELD(GreenBar),     FIELD(BlueBar),   FIELD(Label6),
         FIELD(Label7),       FIELD(Label8),       FIELD(Label9),       FIELD(Label10),      FIELD(Label11),   FIELD(RLabel),
         FIELD(Bevel1),       FIELD(GLabel),       FIELD(BLabel),       FIELD(RadioGroup1),  FIELD(RadioButton1), FIELD(RadioButton2),
         FIELD(RadioButton3), FIELD(RadioButton4), FIELD(Label15),      FIELD(Button1),      FIELD(RadioButton5), FIELD(Panel3),
         FIELD(Shape1),       FIELD(Shape2),       FIELD(Shape3),       FIELD(Shape4),       FIELD(Shape5),    FIELD(Shape6),
         FIELD(Shape7),       FIELD(Shape8),       FIELD(Shape9),       FIELD(Shape10),      FIELD(Shape11),   FIELD(Shape12),
         FIELD(Shape13),      FIELD(Shape14),      FIELD(Shape15),      FIELD(Shape16),      FIELD(GroupBox4), FIELD(LabelStringa),
         FIELD(GroupBox5),    FIELD(Button2),      FIELD(Button3),      FIELD(RadioButton6), FIELD(RadioButton7), FIELD(Image1),
         FIELD(Label5)}};
#undef FIELD
#undef HANDLER
    return cls;
}

TForm1::TForm1(TObject* AOwner) : TForm(AOwner)
{
    InitializeForm(Class());
    QAccessible::installActivationObserver(&readerWatch_);
    describeContrast();
}

TForm1::~TForm1()
{
    QAccessible::removeActivationObserver(&readerWatch_);
}

// ---------------------------------------------------------------- display routines

void TForm1::RefreshPreview()
{
    // The slot being edited always holds the components on show.
    ColorState.StoreEditColor();
    Label1->SetFontColor(ColorState.SlotColors[slText]);
    Label2->SetFontColor(ColorState.SlotColors[slLink]);
    Label3->SetFontColor(ColorState.SlotColors[slVisitedLink]);
    Label4->SetFontColor(ColorState.SlotColors[slActiveLink]);
    Panel1->SetColor(ColorState.SlotColors[slBackground]);
    describeContrast();
    BuildBodyTag(this);
}

namespace {

QString ratioText(double ratio)
{
    const std::string r = FormatRatio(ratio);
    return QString::fromLatin1(r.data(), qsizetype(r.size())) + u":1"_qs;
}

QString againstBackground(TColor ink, TColor background)
{
    const double r = ContrastRatio(ink, background);
    const TTextContrast verdict = NormalTextContrast(r);
    return u"Contrast with the background %1, %2"_qs.arg(
        ratioText(r), verdict == TTextContrast::AAA ? u"AAA"_qs : verdict == TTextContrast::AA ? u"AA"_qs : u"fails AA"_qs);
}

QString againstText(TColor link, TColor text)
{
    const double r = ContrastRatio(link, text);
    return u"; with the normal text %1, %2"_qs.arg(ratioText(r), r >= LinkAgainstTextRatio ? u"at least 3:1"_qs : u"below 3:1"_qs);
}

} // namespace

// For screen readers: each preview line's contrast, which the window itself does not show.
void TForm1::describeContrast()
{
    if (!(readerWatch_.listening || QAccessible::isActive()) || (describedOnce_ && described_ == ColorState.SlotColors))
        return;
    describedOnce_ = true;
    described_ = ColorState.SlotColors;
    const auto& c = ColorState.SlotColors;
    Label1->setAccessibleDescription(againstBackground(c[slText], c[slBackground]));
    Label2->setAccessibleDescription(againstBackground(c[slLink], c[slBackground]) + againstText(c[slLink], c[slText]));
    Label3->setAccessibleDescription(againstBackground(c[slVisitedLink], c[slBackground]) + againstText(c[slVisitedLink], c[slText]));
    Label4->setAccessibleDescription(againstBackground(c[slActiveLink], c[slBackground]) + againstText(c[slActiveLink], c[slText]));
}

void TForm1::ShowComponentValues()
{
    RLabel->SetCaption(QString::number(ColorState.RedValue));
    GLabel->SetCaption(QString::number(ColorState.GreenValue));
    BLabel->SetCaption(QString::number(ColorState.BlueValue));
}

void TForm1::ShowScrollPositions()
{
    // A position written by the program raises no OnScroll.
    RedBar->SetPosition(ColorState.RedValue);
    GreenBar->SetPosition(ColorState.GreenValue);
    BlueBar->SetPosition(ColorState.BlueValue);
}

// ---------------------------------------------------------------- handlers

void TForm1::FormCreate(TObject*)
{
    ColorState.InitColorState();
    // "0" in the three labels; the bars keep their start position 0, which equals the start components.
    ShowComponentValues();
    RefreshPreview();
}

void TForm1::selectSlot(TColorSlot slot)
{
    ColorState.SelectSlot(slot);
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
}

void TForm1::applyPreset(int n)
{
    ColorState.ApplyPreset(n);
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
}

void TForm1::scrollTo(TComponent component, int ScrollPos)
{
    // The moved bar takes the position itself once the handler returns; the other two stay as they are.
    ColorState.SetComponent(component, static_cast<std::int16_t>(ScrollPos));
    RefreshPreview();
    ShowComponentValues();
}

void TForm1::RedBarScroll(TObject*, TScrollCode, int& ScrollPos) { scrollTo(TComponent::Red, ScrollPos); }
void TForm1::GreenBarScroll(TObject*, TScrollCode, int& ScrollPos) { scrollTo(TComponent::Green, ScrollPos); }
void TForm1::BlueBarScroll(TObject*, TScrollCode, int& ScrollPos) { scrollTo(TComponent::Blue, ScrollPos); }

void TForm1::Shape1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(1); }
void TForm1::Shape2MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(2); }
void TForm1::Shape3MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(3); }
void TForm1::Shape4MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(4); }
void TForm1::Shape5MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(5); }
void TForm1::Shape6MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(6); }
void TForm1::Shape7MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(7); }
void TForm1::Shape8MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(8); }
void TForm1::Shape9MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(9); }
void TForm1::Shape10MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(10); }
void TForm1::Shape11MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(11); }
void TForm1::Shape12MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(12); }
void TForm1::Shape13MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(13); }
void TForm1::Shape14MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(14); }
void TForm1::Shape15MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(15); }
void TForm1::Shape16MouseDown(TObject*, TMouseButton, TShiftState, int, int) { applyPreset(16); }

// The background is slot 0 but the fifth button; the first four choose slots 1 to 4.
void TForm1::RadioButton1Click(TObject*) { selectSlot(slText); }
void TForm1::RadioButton2Click(TObject*) { selectSlot(slLink); }
void TForm1::RadioButton3Click(TObject*) { selectSlot(slVisitedLink); }
void TForm1::RadioButton4Click(TObject*) { selectSlot(slActiveLink); }
void TForm1::RadioButton5Click(TObject*) { selectSlot(slBackground); }

void TForm1::Button1Click(TObject*)
{
    // Opened around the change, so other programs see the emptying and the new text as one.
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    clipboard->Clear();
    clipboard->SetTextBuf(LabelStringa->Caption());
    clipboard->Close();
}

void TForm1::Button2Click(TObject*)
{
    AboutBox->Show();
}

void TForm1::Button3Click(TObject*)
{
    Halt(1);
}

// ---------------------------------------------------------------- caption languages

std::array<TControl*, TForm1::CaptionCount> TForm1::CaptionControls() const
{
    return {Label1,    Label2,    Label3,    Label4,      GroupBox2,    Label15,      GroupBox3,    Button3,     GroupBox4,
            GroupBox5, Button1,   GroupBox1, RadioGroup1, RadioButton1, RadioButton2, RadioButton3, RadioButton4};
}

const std::array<QString, TForm1::CaptionCount>& ItalianCaptions()
{
    // "Test normale." differs from the layout's "Testo normale."; the program has always written it so.
    static const std::array<QString, TForm1::CaptionCount> captions = {
        u"Test normale."_qs,         u"Link ad un sito non ancora visitato."_qs, u"Link ad un sito già visitato."_qs,
        u"Link attivo."_qs,          u"Valori RGB:"_qs,                          u"Colori predefiniti:"_qs,
        u"Istruzione HTML:"_qs,      u"&Esci"_qs,                                u"Lingua:"_qs,
        u"Comandi:"_qs,              u"&Copia"_qs,                               u"Anteprima dei colori:"_qs,
        u"Colore da modificare:"_qs, u"&Testo normale"_qs,                       u"&Sito non visitato"_qs,
        u"Sito già &visitato"_qs,    u"&Link attivo"_qs,
    };
    return captions;
}

const std::array<QString, TForm1::CaptionCount>& EnglishCaptions()
{
    // Two of the preview lines end with a full stop and two do not, as they always have.
    static const std::array<QString, TForm1::CaptionCount> captions = {
        u"Normal text."_qs,   u"Link to unvisited site."_qs, u"Link to visited site"_qs,
        u"Active link"_qs,    u"RGB values:"_qs,             u"Preset colors:"_qs,
        u"HTML instruction:"_qs, u"&Exit"_qs,                u"Language:"_qs,
        u"Commands:"_qs,      u"&Copy"_qs,                   u"Color combination preview:"_qs,
        u"Color to edit:"_qs, u"Normal &text"_qs,            u"Unvi&sited link"_qs,
        u"&Visited link"_qs,  u"Active &link"_qs,
    };
    return captions;
}

void TForm1::setCaptions(const std::array<QString, CaptionCount>& captions)
{
    const auto controls = CaptionControls();
    for (int i = 0; i < CaptionCount; ++i)
        controls[std::size_t(i)]->SetCaption(captions[std::size_t(i)]);
}

void TForm1::RadioButton6Click(TObject*) { setCaptions(ItalianCaptions()); }
void TForm1::RadioButton7Click(TObject*) { setCaptions(EnglishCaptions()); }
