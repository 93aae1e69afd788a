#include "Unit1.h"

#include "Unit2.h"
#include "clipbrd.h"
#include "colornames.h"
#include "contrast.h"
#include "sysutils.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;
TColorState ColorState;
std::string BodyTag;
TColorHistory ColorHistory;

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
        u"TForm1"_s,
        {HANDLER(FormCreate),        HANDLER(RedBarScroll),      HANDLER(GreenBarScroll),    HANDLER(BlueBarScroll),
         HANDLER(Shape1MouseDown),   HANDLER(Shape2MouseDown),   HANDLER(Shape3MouseDown),   HANDLER(Shape4MouseDown),
         HANDLER(Shape5MouseDown),   HANDLER(Shape6MouseDown),   HANDLER(Shape7MouseDown),   HANDLER(Shape8MouseDown),
         HANDLER(Shape9MouseDown),   HANDLER(Shape10MouseDown),  HANDLER(Shape11MouseDown),  HANDLER(Shape12MouseDown),
         HANDLER(Shape13MouseDown),  HANDLER(Shape14MouseDown),  HANDLER(Shape15MouseDown),  HANDLER(Shape16MouseDown),
         HANDLER(RadioButton1Click), HANDLER(RadioButton2Click), HANDLER(RadioButton3Click), HANDLER(RadioButton4Click),
         HANDLER(RadioButton5Click), HANDLER(RadioButton6Click), HANDLER(RadioButton7Click), HANDLER(Button1Click),
         HANDLER(Button2Click),      HANDLER(Button3Click)},
        {FIELD(Panel1),       FIELD(Label1),       FIELD(Label2),  FIELD(Label3),       FIELD(Label4),       FIELD(GroupBox1),
         FIELD(GroupBox2),    FIELD(GroupBox3),    FIELD(RedBar),  FIELD(GreenBar),     FIELD(BlueBar),      FIELD(Label6),
         FIELD(Label7),       FIELD(Label8),       FIELD(Label9),  FIELD(Label10),      FIELD(Label11),      FIELD(RLabel),
         FIELD(Bevel1),       FIELD(GLabel),       FIELD(BLabel),  FIELD(RadioGroup1),  FIELD(RadioButton1), FIELD(RadioButton2),
         FIELD(RadioButton3), FIELD(RadioButton4), FIELD(Label15), FIELD(Button1),      FIELD(RadioButton5), FIELD(Panel3),
         FIELD(Shape1),       FIELD(Shape2),       FIELD(Shape3),  FIELD(Shape4),       FIELD(Shape5),       FIELD(Shape6),
         FIELD(Shape7),       FIELD(Shape8),       FIELD(Shape9),  FIELD(Shape10),      FIELD(Shape11),      FIELD(Shape12),
         FIELD(Shape13),      FIELD(Shape14),      FIELD(Shape15), FIELD(Shape16),      FIELD(GroupBox4),    FIELD(LabelStringa),
         FIELD(GroupBox5),    FIELD(Button2),      FIELD(Button3), FIELD(RadioButton6), FIELD(RadioButton7), FIELD(Image1),
         FIELD(Label5)}};
#undef FIELD
#undef HANDLER
    return cls;
}

namespace {

// The preview lines' tooltips, worked out when one is asked for, never on a slider step.
class PreviewLineHints : public QObject {
public:
    explicit PreviewLineHints(TForm1* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return false;
        form_->ShowPreviewHint(static_cast<TLabel*>(watched), static_cast<QHelpEvent*>(e)->globalPos());
        return true;
    }

private:
    TForm1* form_;
};

} // namespace

TForm1::TForm1(TObject* AOwner) : TForm(AOwner)
{
    InitializeForm(Class());
    // Swatches read as their colour, "Navy, #000080", from the same table as the presets they apply.
    const std::array<TShape*, PresetCount> swatches = {Shape1, Shape2,  Shape3,  Shape4,  Shape5,  Shape6,  Shape7,  Shape8,
                                                       Shape9, Shape10, Shape11, Shape12, Shape13, Shape14, Shape15, Shape16};
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const std::string hex = ColorToHtml(NamedColors[i].Value);
        swatches[i]->setAccessibleName(QString::fromLatin1(NamedColors[i].Name.data(), qsizetype(NamedColors[i].Name.size())) + u", "_s +
                                       QString::fromLatin1(hex.data(), qsizetype(hex.size())));
    }
    for (const TLanguageRow& row : ReaderNames())
        row.Control->Widget()->setAccessibleName(row.Italian);
    // The contrast descriptions are written only while a screen reader listens, and when one starts.
    if (Application)
        Application->SubscribeScreenReader(this, [this] { describeContrast(); });
    describeContrast();
    buildPopupMenu();
    NoteWindow = new THintWindow(this);
    // Texts and files dropped anywhere on the window.
    setAcceptDrops(true);
    // A run of slider steps is one undo step only while the focus stays where it is.
    connect(qApp, &QApplication::focusChanged, this, [] { ColorHistory.EndRun(); });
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
    refreshShownHint();
    BuildBodyTag(this);
}

namespace {

// The words of a contrast description in each language; screen readers always get the English ones.
struct ContrastWords {
    QString againstBackground, againstText, fails, atLeast, below;
    QChar decimal;
};
const ContrastWords ItalianContrast = {
    u"Contrasto con lo sfondo %1, %2"_s, u"; con il testo normale %1, %2"_s, u"non supera AA"_s, u"almeno 3:1"_s, u"sotto 3:1"_s, u','};
const ContrastWords EnglishContrast = {
    u"Contrast with the background %1, %2"_s, u"; with the normal text %1, %2"_s, u"fails AA"_s, u"at least 3:1"_s, u"below 3:1"_s, u'.'};

QString ratioText(double ratio, const ContrastWords& words)
{
    const std::string r = FormatRatio(ratio);
    return QString::fromLatin1(r.data(), qsizetype(r.size())).replace(u'.', words.decimal) + u":1"_s;
}

QString againstBackground(TColor ink, TColor background, const ContrastWords& words = EnglishContrast)
{
    const double r = ContrastRatio(ink, background);
    const TTextContrast verdict = NormalTextContrast(r);
    return words.againstBackground.arg(ratioText(r, words), verdict == TTextContrast::AAA  ? u"AAA"_s
                                                            : verdict == TTextContrast::AA ? u"AA"_s
                                                                                           : words.fails);
}

QString againstText(TColor link, TColor text, const ContrastWords& words = EnglishContrast)
{
    const double r = ContrastRatio(link, text);
    return words.againstText.arg(ratioText(r, words), r >= LinkAgainstTextRatio ? words.atLeast : words.below);
}

} // namespace

QString TForm1::PreviewHint(const TLabel* line) const
{
    const ContrastWords& words = english_ ? EnglishContrast : ItalianContrast;
    const auto& c = ColorState.SlotColors;
    const TColorSlot slot = line == Label1 ? slText : line == Label2 ? slLink : line == Label3 ? slVisitedLink : slActiveLink;
    QString hint = againstBackground(c[slot], c[slBackground], words);
    if (slot != slText)
        hint += againstText(c[slot], c[slText], words);
    return hint;
}

void TForm1::ShowPreviewHint(const TLabel* line, QPoint screen)
{
    hintedLine_ = line;
    QToolTip::showText(screen, PreviewHint(line), const_cast<TLabel*>(line));
}

void TForm1::refreshShownHint()
{
    // A tooltip on show follows the colours and the language; none on show costs one test. The preview
    // lines' are the window's only tooltips.
    if (hintedLine_ && QToolTip::isVisible())
        QToolTip::showText(QCursor::pos(), PreviewHint(hintedLine_), const_cast<TLabel*>(hintedLine_));
}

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
    ColorHistory.Clear();
    // "0" in the three labels; the bars keep their start position 0, which equals the start components.
    ShowComponentValues();
    RefreshPreview();
}

// Every handler but a bar's own ends a run of slider steps; each that changes colours records one undo step.
void TForm1::selectSlot(TColorSlot slot)
{
    ColorHistory.EndRun();
    ColorState.SelectSlot(slot);
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
}

void TForm1::applyPreset(int n)
{
    const TSlotColors before = ColorState.SlotColors;
    ColorState.ApplyPreset(n);
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
    ColorHistory.Record(before, ColorState.SlotColors);
}

void TForm1::scrollTo(TComponent component, int ScrollPos)
{
    // The moved bar takes the position itself once the handler returns; the other two stay as they are.
    const TSlotColors before = ColorState.SlotColors;
    ColorState.SetComponent(component, static_cast<std::int16_t>(ScrollPos));
    RefreshPreview();
    ShowComponentValues();
    // The steps of one bar join into one undo step until something else happens.
    ColorHistory.Record(before, ColorState.SlotColors, 1 + int(component));
}

// One line each: every handler is one call into the routine its kind shares.
// clang-format off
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
// clang-format on

void TForm1::placeOnClipboard(const QString& text)
{
    // Opened around the change, so other programs see the emptying and the new text as one.
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    clipboard->Clear();
    clipboard->SetTextBuf(text);
    clipboard->Close();
}

void TForm1::Button1Click(TObject*)
{
    ColorHistory.EndRun();
    placeOnClipboard(LabelStringa->Caption());
}

void TForm1::Button2Click(TObject*)
{
    ColorHistory.EndRun();
    AboutBox->Show();
}

// ---------------------------------------------------------------- colours in, and back

void TForm1::CopyTagItemClick(TObject* Sender)
{
    Button1Click(Sender);
}

void TForm1::CopyCssItemClick(TObject*)
{
    ColorHistory.EndRun();
    // As tintaro-tag --css prints it, without the last line break: the tag has none either.
    std::string css = CssRules(ColorState.SlotColors);
    if (!css.empty() && css.back() == '\n')
        css.pop_back();
    placeOnClipboard(QString::fromLatin1(css.data(), qsizetype(css.size())));
}

void TForm1::PasteItemClick(TObject*)
{
    ReadColorText(Clipboard()->AsText().toUtf8());
}

void TForm1::ReadColorText(const QByteArray& text)
{
    ColorHistory.EndRun();
    const TReadResult read = ReadColors(std::string_view(text.constData(), std::size_t(text.size())), TDuplicateAttributes::TakeFirst);
    if (read.Kind == TReadKind::Failed) {
        switch (read.Error) {
        case TReadError::UnknownColor: showNote(TNote::UnknownColor); break;
        case TReadError::MalformedColor: showNote(TNote::MalformedColor); break;
        case TReadError::TransparentColor: showNote(TNote::TransparentColor); break;
        case TReadError::DuplicateAttribute: showNote(TNote::RepeatedAttribute); break;
        case TReadError::TooLarge: showNote(TNote::TooLarge); break;
        case TReadError::NotText: showNote(TNote::NotText); break;
        case TReadError::TooComplex: showNote(TNote::TooComplex); break;
        default: showNote(TNote::NoColor); break;
        }
        return;
    }
    if (read.Kind == TReadKind::Slots && std::none_of(read.Slots.begin(), read.Slots.end(), [](const auto& c) { return c.has_value(); }))
        return showNote(TNote::NoColor);
    const TSlotColors before = ColorState.SlotColors;
    if (read.Kind == TReadKind::OneColor)
        ColorState.SetEditColor(read.Color);
    else
        ColorState.SetNamedSlots(read.Slots);
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
    ColorHistory.Record(before, ColorState.SlotColors);
}

void TForm1::ReadColorFile(const QString& path)
{
    const TFileContents file = ReadSmallFile(path, qsizetype(MaxReadBytes));
    switch (file.Error) {
    case TFileReadError::None: return ReadColorText(file.Data);
    case TFileReadError::NotRegular: return showNote(TNote::NotAFile);
    case TFileReadError::TooLarge: return showNote(TNote::TooLarge);
    default: return showNote(TNote::CannotRead);
    }
}

namespace {

// The file a drag brings, when it is a local page or style sheet; empty when it brings none.
QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString suffix = QFileInfo(url.fileName()).suffix().toLower();
        if (suffix == u"html" || suffix == u"htm" || suffix == u"css")
            return url.toLocalFile();
    }
    return {};
}

bool bringsLocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

// Files of other kinds are refused outright, not read as the text of their names.
bool acceptsDrop(const QMimeData* data)
{
    if (bringsLocalFiles(data))
        return !droppedFile(data).isEmpty();
    return data && data->hasText();
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* e)
{
    if (acceptsDrop(e->mimeData()))
        e->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* e)
{
    if (acceptsDrop(e->mimeData()))
        e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e)
{
    const QMimeData* data = e->mimeData();
    if (!acceptsDrop(data))
        return;
    e->acceptProposedAction();
    // The handlers run as a handler does: a failure is reported and the loop goes on.
    if (const QString file = droppedFile(data); !file.isEmpty())
        CallHandler([&] { ReadColorFile(file); });
    else
        CallHandler([&] { ReadColorText(data->text().toUtf8()); });
}

void TForm1::SetScreenColorSource(std::unique_ptr<TScreenColorSource> source)
{
    screen_ = std::move(source);
}

void TForm1::PickItemClick(TObject*)
{
    ColorHistory.EndRun();
    if (!screen_)
        screen_ = PlatformScreenColorSource();
    static const TTextRow prompt = {u"Preleva un colore: fai clic sullo schermo, Esc annulla"_s,
                                    u"Pick a color: click on the screen, Escape cancels"_s};
    screen_->Pick(this, english_ ? prompt.English : prompt.Italian,
                  [this](TPickResult result, QColor color) { CallHandler([&] { pickDone(result, color); }); });
}

void TForm1::pickDone(TPickResult result, QColor color)
{
    if (result == TPickResult::Unavailable || (result == TPickResult::Picked && !color.isValid()))
        return showNote(TNote::NoPicker);
    if (result != TPickResult::Picked)
        return;
    const TSlotColors before = ColorState.SlotColors;
    ColorState.SetEditColor(TColor(color.red() | color.green() << 8 | color.blue() << 16));
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
    ColorHistory.Record(before, ColorState.SlotColors);
}

void TForm1::restoreColors(const std::optional<TSlotColors>& colors)
{
    if (!colors)
        return;
    ColorState.SetSlotColors(*colors);
    RefreshPreview();
    ShowComponentValues();
    ShowScrollPositions();
}

void TForm1::UndoItemClick(TObject*)
{
    restoreColors(ColorHistory.Undo());
}

void TForm1::RedoItemClick(TObject*)
{
    restoreColors(ColorHistory.Redo());
}

void TForm1::PopupMenu1Popup(TObject*)
{
    // Entries that cannot act now are grey; their keys stay live, and their handlers do nothing then.
    UndoItem->SetEnabled(ColorHistory.CanUndo());
    RedoItem->SetEnabled(ColorHistory.CanRedo());
    PasteItem->SetEnabled(!Clipboard()->AsText().isEmpty());
    PickItem->SetEnabled(!(screen_ && screen_->Busy()));
}

void TForm1::showNote(TNote note)
{
    const TTextRow& text = NoteTexts()[std::size_t(note)];
    NoteWindow->ActivateHint(LabelStringa->Widget()->mapToGlobal(QPoint(0, LabelStringa->Height() + 2)),
                             english_ ? text.English : text.Italian, NoteDuration);
}

void TForm1::buildPopupMenu()
{
    PopupMenu1 = std::make_unique<TPopupMenu>(this);
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    const struct {
        TMenuItem*& item;
        void (TForm1::*handler)(TObject*);
        QList<QKeySequence> keys;
    } entries[] = {
        {CopyTagItem, &TForm1::CopyTagItemClick, {QKeySequence(Qt::CTRL | Qt::Key_C)}},
        {CopyCssItem, &TForm1::CopyCssItemClick, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}},
        {PasteItem, &TForm1::PasteItemClick, {QKeySequence(Qt::CTRL | Qt::Key_V)}},
        {PickItem, &TForm1::PickItemClick, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {UndoItem, &TForm1::UndoItemClick, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {RedoItem, &TForm1::RedoItemClick, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
    };
    for (const auto& e : entries) {
        e.item = PopupMenu1->Add();
        e.item->SetShortCuts(e.keys);
        e.item->OnClick = [this, handler = e.handler](TObject* s) { (this->*handler)(s); };
    }
    for (const TMenuRow& row : MenuCaptions())
        row.Item->SetCaption(row.Italian);
    // The right button on the tag field, the preview and its lines.
    for (TControl* c : std::initializer_list<TControl*>{LabelStringa, Panel1, Label1, Label2, Label3, Label4})
        c->SetPopupMenu(PopupMenu1.get());
    // Labels take no focus: from any control the Menu key and Shift+F10 open the same menu, under the tag field.
    auto* keys = new QAction(this);
    keys->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    keys->setShortcutContext(Qt::WindowShortcut);
    addAction(keys);
    connect(keys, &QAction::triggered, this, [this] { PopupMenu1->PopupUnder(LabelStringa); });
    auto* hints = new PreviewLineHints(this);
    for (TLabel* line : {Label1, Label2, Label3, Label4})
        line->installEventFilter(hints);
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
        {Label1, u"Test normale."_s, u"Normal text."_s},
        {Label2, u"Link ad un sito non ancora visitato."_s, u"Link to unvisited site."_s},
        {Label3, u"Link ad un sito già visitato."_s, u"Link to visited site"_s},
        {Label4, u"Link attivo."_s, u"Active link"_s},
        {GroupBox2, u"Valori RGB:"_s, u"RGB values:"_s},
        {Label15, u"Colori predefiniti:"_s, u"Preset colors:"_s},
        {GroupBox3, u"Istruzione HTML:"_s, u"HTML instruction:"_s},
        {Button3, u"&Esci"_s, u"&Exit"_s},
        {GroupBox4, u"Lingua:"_s, u"Language:"_s},
        {GroupBox5, u"Comandi:"_s, u"Commands:"_s},
        {Button1, u"&Copia"_s, u"&Copy"_s},
        {GroupBox1, u"Anteprima dei colori:"_s, u"Color combination preview:"_s},
        {RadioGroup1, u"Colore da modificare:"_s, u"Color to edit:"_s},
        {RadioButton1, u"&Testo normale"_s, u"Normal &text"_s},
        {RadioButton2, u"&Sito non visitato"_s, u"Unvi&sited link"_s},
        {RadioButton3, u"Sito già &visitato"_s, u"&Visited link"_s},
        {RadioButton4, u"&Link attivo"_s, u"Active &link"_s},
    }};
}

std::array<TForm1::TLanguageRow, TForm1::ReaderNameCount> TForm1::ReaderNames() const
{
    // Without a name of their own, a reader would call the strip and the box by their group's caption,
    // and the preview nothing at all.
    return {{
        {Panel1, u"Pagina di prova"_s, u"Sample page"_s},
        {Bevel1, u"Valori attuali"_s, u"Current values"_s},
        {Panel3, u"Campioni di colore"_s, u"Color swatches"_s},
    }};
}

std::array<TForm1::TMenuRow, TForm1::MenuCaptionCount> TForm1::MenuCaptions() const
{
    return {{
        {CopyTagItem, u"Copia il tag"_s, u"Copy tag"_s},
        {CopyCssItem, u"Copia come CSS"_s, u"Copy as CSS"_s},
        {PasteItem, u"Incolla i colori"_s, u"Paste colors"_s},
        {PickItem, u"Preleva dallo schermo"_s, u"Pick from screen"_s},
        {UndoItem, u"Annulla"_s, u"Undo"_s},
        {RedoItem, u"Ripeti"_s, u"Redo"_s},
    }};
}

const std::array<TForm1::TTextRow, TForm1::NoteCount>& TForm1::NoteTexts()
{
    // In the order of TNote.
    static const std::array<TTextRow, NoteCount> texts = {{
        {u"Nessun colore nel testo."_s, u"No color in the text."_s},
        {u"Colore sconosciuto nel testo."_s, u"Unknown color in the text."_s},
        {u"Colore scritto in modo non valido."_s, u"A color in the text is not written correctly."_s},
        {u"Colore trasparente: i colori di una pagina sono opachi."_s, u"Transparent color: a page's colors are opaque."_s},
        {u"Un attributo del tag è ripetuto."_s, u"An attribute of the tag is repeated."_s},
        {u"Testo troppo lungo: oltre 1 MB."_s, u"Text too long: over 1 MB."_s},
        {u"Non è testo."_s, u"This is not text."_s},
        {u"Pagina troppo complessa da leggere."_s, u"Page too complex to read."_s},
        {u"Non è un file normale."_s, u"Not a regular file."_s},
        {u"Impossibile leggere il file."_s, u"The file cannot be read."_s},
        {u"Nessun servizio per prelevare un colore dallo schermo."_s, u"No service to pick a color from the screen."_s},
    }};
    return texts;
}

void TForm1::switchLanguage(QString TLanguageRow::*language)
{
    ColorHistory.EndRun();
    for (const TLanguageRow& row : Captions())
        row.Control->SetCaption(row.*language);
    for (const TLanguageRow& row : ReaderNames())
        row.Control->Widget()->setAccessibleName(row.*language);
    english_ = language == &TLanguageRow::English;
    for (const TMenuRow& row : MenuCaptions())
        row.Item->SetCaption(english_ ? row.English : row.Italian);
    refreshShownHint();
}

// clang-format off
void TForm1::RadioButton6Click(TObject*) { switchLanguage(&TLanguageRow::Italian); }
void TForm1::RadioButton7Click(TObject*) { switchLanguage(&TLanguageRow::English); }
// clang-format on
