#include "Unit1.h"

#include "Unit2.h"
#include "clipbrd.h"
#include "colornames.h"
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
    // Swatches read as their colour, "Navy, #000080", from the same table as the presets they apply.
    const std::array<TShape*, PresetCount> swatches = {Shape1, Shape2,  Shape3,  Shape4,  Shape5,  Shape6,  Shape7,  Shape8,
                                                       Shape9, Shape10, Shape11, Shape12, Shape13, Shape14, Shape15, Shape16};
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const std::string hex = ColorToHtml(NamedColors[i].Value);
        swatches[i]->setAccessibleName(QString::fromLatin1(NamedColors[i].Name.data(), qsizetype(NamedColors[i].Name.size())) + u", "_qs +
                                       QString::fromLatin1(hex.data(), qsizetype(hex.size())));
    }
    for (const TLanguageRow& row : ReaderNames())
        row.Control->Widget()->setAccessibleName(row.Italian);
    // The contrast descriptions are written only while a screen reader listens, and when one starts.
    if (Application)
        Application->SubscribeScreenReader(this, [this] { describeContrast(); });
    describeContrast();
}

TForm1::~TForm1() = default;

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
    if (!(Application && Application->ScreenReaderActive()) || (describedOnce_ && described_ == ColorState.SlotColors))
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

std::array<TForm1::TLanguageRow, TForm1::CaptionCount> TForm1::Captions() const
{
    // "Test normale." differs from the layout's "Testo normale.", and two of the English preview lines
    // end with a full stop and two do not: the program has always written them so.
    return {{
        {Label1, u"Test normale."_qs, u"Normal text."_qs},
        {Label2, u"Link ad un sito non ancora visitato."_qs, u"Link to unvisited site."_qs},
        {Label3, u"Link ad un sito già visitato."_qs, u"Link to visited site"_qs},
        {Label4, u"Link attivo."_qs, u"Active link"_qs},
        {GroupBox2, u"Valori RGB:"_qs, u"RGB values:"_qs},
        {Label15, u"Colori predefiniti:"_qs, u"Preset colors:"_qs},
        {GroupBox3, u"Istruzione HTML:"_qs, u"HTML instruction:"_qs},
        {Button3, u"&Esci"_qs, u"&Exit"_qs},
        {GroupBox4, u"Lingua:"_qs, u"Language:"_qs},
        {GroupBox5, u"Comandi:"_qs, u"Commands:"_qs},
        {Button1, u"&Copia"_qs, u"&Copy"_qs},
        {GroupBox1, u"Anteprima dei colori:"_qs, u"Color combination preview:"_qs},
        {RadioGroup1, u"Colore da modificare:"_qs, u"Color to edit:"_qs},
        {RadioButton1, u"&Testo normale"_qs, u"Normal &text"_qs},
        {RadioButton2, u"&Sito non visitato"_qs, u"Unvi&sited link"_qs},
        {RadioButton3, u"Sito già &visitato"_qs, u"&Visited link"_qs},
        {RadioButton4, u"&Link attivo"_qs, u"Active &link"_qs},
    }};
}

std::array<TForm1::TLanguageRow, TForm1::ReaderNameCount> TForm1::ReaderNames() const
{
    // Without a name of their own, a reader would call the strip and the box by their group's caption,
    // and the preview nothing at all.
    return {{
        {Panel1, u"Pagina di prova"_qs, u"Sample page"_qs},
        {Bevel1, u"Valori attuali"_qs, u"Current values"_qs},
        {Panel3, u"Campioni di colore"_qs, u"Color swatches"_qs},
    }};
}

void TForm1::switchLanguage(QString TLanguageRow::*language)
{
    for (const TLanguageRow& row : Captions())
        row.Control->SetCaption(row.*language);
    for (const TLanguageRow& row : ReaderNames())
        row.Control->Widget()->setAccessibleName(row.*language);
}

void TForm1::RadioButton6Click(TObject*) { switchLanguage(&TLanguageRow::Italian); }
void TForm1::RadioButton7Click(TObject*) { switchLanguage(&TLanguageRow::English); }
