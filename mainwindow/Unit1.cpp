// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "colornames.h"
#include "contrast.h"
#include "sysutils.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QUrl>

#include <cassert>

using namespace Qt::StringLiterals;

TForm1* Form1 = nullptr;
TColorState ColorState;
std::string BodyTag;
TColorHistory ColorHistory;

namespace {

// The model writes ASCII: the tag, the CSS, the colour names and the ratios.
QString fromModel(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// A control of the window that a text table names; every name there is one the layout gives.
TControl* namedControl(const TForm* form, const QString& name)
{
    TControl* control = form->FindChildControl(name);
    assert(control);
    return control;
}

} // namespace

void BuildBodyTag(TForm1* Form)
{
    BuildBodyTag(ColorState.SlotColors, BodyTag);
    Form->LabelStringa->SetCaption(fromModel(BodyTag));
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
    // The contrast descriptions are written only while a screen reader listens, and when one starts.
    if (Application)
        Application->SubscribeScreenReader(this, [this] { describeContrast(); });
    writeReaderTexts();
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
    // The colour-vision window follows while it is open, and costs a slider step nothing while it is not.
    if (VisionBox && VisionBox->Open())
        VisionBox->ShowColors(ColorState.SlotColors);
    BuildBodyTag(this);
}

namespace {

QString ratioText(double ratio, TLanguage language)
{
    return fromModel(FormatRatio(ratio)).replace(u'.', Texts::DecimalSeparator.In(language)) + u":1"_s;
}

QString againstBackground(TColor ink, TColor background, TLanguage language)
{
    const double r = ContrastRatio(ink, background);
    const TTextContrast verdict = NormalTextContrast(r);
    const TText& words = verdict == TTextContrast::AAA  ? Texts::ContrastAAA
                         : verdict == TTextContrast::AA ? Texts::ContrastAA
                                                        : Texts::ContrastFailsAA;
    return Texts::AgainstBackground.In(language).arg(ratioText(r, language), words.In(language));
}

QString againstText(TColor link, TColor text, TLanguage language)
{
    const double r = ContrastRatio(link, text);
    return Texts::AgainstText.In(language).arg(ratioText(r, language),
                                               (r >= LinkAgainstTextRatio ? Texts::ContrastAtLeast3 : Texts::ContrastBelow3).In(language));
}

// A line's contrast among five colours, as its tooltip gives it.
QString contrastHint(const TSlotColors& c, TColorSlot slot, TLanguage language)
{
    QString hint = againstBackground(c[slot], c[slBackground], language);
    if (slot != slText)
        hint += againstText(c[slot], c[slText], language);
    return hint;
}

} // namespace

QString TForm1::PreviewHint(const TLabel* line) const
{
    const TColorSlot slot = line == Label1 ? slText : line == Label2 ? slLink : line == Label3 ? slVisitedLink : slActiveLink;
    return contrastHint(ColorState.SlotColors, slot, language_);
}

void TForm1::ShowPreviewHint(const TLabel* line, QPoint screen)
{
    hintedLine_ = line;
    Application->ShowHint(screen, PreviewHint(line), const_cast<TLabel*>(line));
}

void TForm1::refreshShownHint()
{
    // A tooltip on show follows the colours and the language, where it stands; none on show costs one test.
    THintWindow* shown = Application ? Application->HintWindow() : nullptr;
    if (hintedLine_ && shown && shown->isVisible() && shown->HintControl() == hintedLine_)
        shown->SetHintText(PreviewHint(hintedLine_));
}

void TForm1::writeReaderTexts()
{
    for (const TControlText& row : Texts::ReaderNames)
        namedControl(this, row.Control)->Widget()->setAccessibleName(Text(row.Text));
    for (const TControlText& row : Texts::ReaderDescriptions)
        namedControl(this, row.Control)->Widget()->setAccessibleDescription(Text(row.Text));
    // Swatches read as their colour, "Navy, #000080", their values from the same table as the presets they apply.
    const std::array<TShape*, PresetCount> swatches = {Shape1, Shape2,  Shape3,  Shape4,  Shape5,  Shape6,  Shape7,  Shape8,
                                                       Shape9, Shape10, Shape11, Shape12, Shape13, Shape14, Shape15, Shape16};
    for (std::size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->setAccessibleName(Text(Texts::SwatchNames[i]) + u", "_s + fromModel(ColorToHtml(NamedColors[i].Value)));
    describeContrast();
}

// For screen readers: each preview line's contrast, which the window itself does not show, in the
// language on show.
void TForm1::describeContrast()
{
    if (!(Application && Application->ScreenReaderActive()) ||
        (describedOnce_ && described_ == ColorState.SlotColors && describedIn_ == language_))
        return;
    describedOnce_ = true;
    described_ = ColorState.SlotColors;
    describedIn_ = language_;
    const auto& c = ColorState.SlotColors;
    const TLanguage l = language_;
    Label1->setAccessibleDescription(againstBackground(c[slText], c[slBackground], l));
    Label2->setAccessibleDescription(againstBackground(c[slLink], c[slBackground], l) + againstText(c[slLink], c[slText], l));
    Label3->setAccessibleDescription(againstBackground(c[slVisitedLink], c[slBackground], l) + againstText(c[slVisitedLink], c[slText], l));
    Label4->setAccessibleDescription(againstBackground(c[slActiveLink], c[slBackground], l) + againstText(c[slActiveLink], c[slText], l));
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

// ---------------------------------------------------------------- every change of the colours

template <typename Change> void TForm1::changeColors(TColorSource source, Change change)
{
    // The bars' sources stand in the order of the components, as their runs' keys do.
    const bool bar = source >= TColorSource::RedBar && source <= TColorSource::BlueBar;
    // Every change but a bar's step ends a run of slider steps; undo and redo have ended it themselves.
    if (!bar && source != TColorSource::History)
        ColorHistory.EndRun();
    const TSlotColors before = ColorState.SlotColors;
    change();
    RefreshPreview();
    ShowComponentValues();
    if (!bar)
        ShowScrollPositions();
    // One undo step each; the steps of one bar join into one until something else happens.
    if (bar)
        ColorHistory.Record(before, ColorState.SlotColors, 1 + int(source) - int(TColorSource::RedBar));
    else if (source != TColorSource::History)
        ColorHistory.Record(before, ColorState.SlotColors);
    // A note says why an earlier change was not made; this one was.
    if (NoteWindow->isVisible())
        NoteWindow->ReleaseHint();
}

void TForm1::refuseChange(const TText& why)
{
    ColorHistory.EndRun();
    showNote(why);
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

// Choosing the slot to edit changes no colour, but ends a run of slider steps as every handler but a bar's does.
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
    changeColors(TColorSource::Swatch, [n] { ColorState.ApplyPreset(n); });
}

void TForm1::scrollTo(TComponent component, int ScrollPos)
{
    changeColors(TColorSource(int(TColorSource::RedBar) + int(component)),
                 [component, ScrollPos] { ColorState.SetComponent(component, static_cast<std::int16_t>(ScrollPos)); });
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

void TForm1::copyAs(TColorFormat format)
{
    ColorHistory.EndRun();
    // As tintaro-tag --format prints it, without the last line break: the tag has none either.
    std::string text = ColorsAs(format, ColorState.SlotColors);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    placeOnClipboard(fromModel(text));
}

// clang-format off
void TForm1::CopyCssItemClick(TObject*) { copyAs(TColorFormat::CssRules); }
void TForm1::CopyCustomPropertiesItemClick(TObject*) { copyAs(TColorFormat::CustomProperties); }
void TForm1::CopyScssItemClick(TObject*) { copyAs(TColorFormat::ScssVariables); }
void TForm1::CopyJsonItemClick(TObject*) { copyAs(TColorFormat::Json); }
// clang-format on

void TForm1::PasteItemClick(TObject*)
{
    ColorHistory.EndRun();
    // Returns at once: the text comes later, as an event of its own. A paste asked for meanwhile replaces
    // this one; what changes the colours meanwhile stands, and the text then changes them as a step of its own.
    Clipboard()->RequestText(this, qsizetype(MaxReadBytes), [this](TClipboardAnswer answer, const QByteArray& text) {
        CallHandler([&] { pasteAnswered(answer, text); });
    });
}

void TForm1::pasteAnswered(TClipboardAnswer answer, const QByteArray& text)
{
    switch (answer) {
    case TClipboardAnswer::Text: return ReadColorText(text);
    case TClipboardAnswer::NoText: return refuseChange(Texts::ClipboardHoldsNoText);
    case TClipboardAnswer::NoAnswer: return refuseChange(Texts::ClipboardSilent);
    case TClipboardAnswer::TooLarge: return refuseChange(Texts::TooLarge);
    }
}

// ---------------------------------------------------------------- a typed colour

void TForm1::EnterColorItemClick(TObject*)
{
    ColorHistory.EndRun();
    // Made at its first use: start-up need not build a dialog nobody opens.
    if (!ColorEntry) {
        ColorEntry = new TColorEntryDialog(this);
        ColorEntry->OnChange = [this](TObject* s) { ColorEntryChange(s); };
        ColorEntry->OnClose = [this](TObject* s, TModalResult r) { ColorEntryClose(s, r); };
        ColorEntry->OnPaste = [this](TObject* s) { ColorEntryPaste(s); };
    }
    // The window is blocked while the dialog is on show, so the language cannot change under it.
    ColorEntry->SetCaptions(
        {Text(Texts::ColorEntryTitle), Text(Texts::ColorEntryDescription), Text(Texts::ColorEntryPrompt), Text(Texts::ColorEntryField),
         Text(Texts::ColorEntrySample), Text(Texts::ColorEntryNoSample), Text(Texts::ColorEntryOk), Text(Texts::ColorEntryCancel),
         Text(Texts::ColorEntryUndo), Text(Texts::ColorEntryRedo), Text(Texts::ColorEntryCut), Text(Texts::ColorEntryCopy),
         Text(Texts::ColorEntryPaste), Text(Texts::ColorEntryDelete), Text(Texts::ColorEntrySelectAll), Text(Texts::ColorEntryPasteCut)});
    ColorEntry->Open(fromModel(ColorToHtml(ColorState.SlotColors[ColorState.EditSlot])));
}

namespace {

// Why text written as a colour is none; nothing when it is one.
const TText* entryRefusalOf(const QString& text, const TParsedColor& parsed)
{
    if (parsed.Error == TColorError::None)
        return nullptr;
    if (text.trimmed().isEmpty())
        return &Texts::ColorEntryEmpty;
    switch (parsed.Error) {
    case TColorError::MalformedColor: return &Texts::ColorEntryMalformed;
    case TColorError::TransparentColor: return &Texts::TransparentColor;
    default: return &Texts::ColorEntryUnknown;
    }
}

TParsedColor parseTyped(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return ParseColor(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace

void TForm1::ColorEntryChange(TObject*)
{
    const QString text = ColorEntry->Text();
    const TParsedColor parsed = parseTyped(text);
    if (const TText* why = entryRefusalOf(text, parsed))
        ColorEntry->ShowProblem(Text(*why));
    else
        ColorEntry->ShowColor(parsed.Color, fromModel(ColorToHtml(parsed.Color)));
}

void TForm1::ColorEntryPaste(TObject*)
{
    // The window's own read, as its paste makes it: nothing waits for the program that holds the clipboard.
    Clipboard()->RequestText(ColorEntry, qsizetype(MaxReadBytes), [this](TClipboardAnswer answer, const QByteArray& text) {
        CallHandler([&] { colorEntryPasteAnswered(answer, text); });
    });
}

void TForm1::colorEntryPasteAnswered(TClipboardAnswer answer, const QByteArray& text)
{
    switch (answer) {
    case TClipboardAnswer::Text: return ColorEntry->Insert(QString::fromUtf8(text));
    case TClipboardAnswer::NoText: return ColorEntry->ShowNotice(Text(Texts::ClipboardHoldsNoText));
    case TClipboardAnswer::NoAnswer: return ColorEntry->ShowNotice(Text(Texts::ClipboardSilent));
    case TClipboardAnswer::TooLarge: return ColorEntry->ShowNotice(Text(Texts::TooLarge));
    }
}

void TForm1::ColorEntryClose(TObject*, TModalResult Result)
{
    if (Result != mrOk)
        return;
    const TParsedColor parsed = parseTyped(ColorEntry->Text());
    if (parsed.Error != TColorError::None)
        return;
    changeColors(TColorSource::Typed, [&parsed] { ColorState.SetEditColor(parsed.Color); });
}

namespace {

// Why a text gives no colours; nothing when it gives some.
const TText* refusalOf(const TReadResult& read)
{
    if (read.Kind == TReadKind::Failed) {
        switch (read.Error) {
        case TReadError::UnknownColor: return &Texts::UnknownColor;
        case TReadError::MalformedColor: return &Texts::MalformedColor;
        case TReadError::TransparentColor: return &Texts::TransparentColor;
        case TReadError::DuplicateAttribute: return &Texts::RepeatedAttribute;
        case TReadError::TooLarge: return &Texts::TooLarge;
        case TReadError::NotText: return &Texts::NotText;
        case TReadError::TooComplex: return &Texts::TooComplex;
        default: return &Texts::NoColor;
        }
    }
    if (read.Kind == TReadKind::Slots && std::none_of(read.Slots.begin(), read.Slots.end(), [](const auto& c) { return c.has_value(); }))
        return &Texts::NoColor;
    return nullptr;
}

} // namespace

namespace {

// A dropped page's style sheets, read as the page is: regular files only, opened without blocking.
class TFileSheets final : public TSheetSource {
public:
    TSheetFile Read(const std::string& path, std::size_t limit) override
    {
        TFileContents file = ReadSmallFile(QFile::decodeName(QByteArray::fromStdString(path)), qsizetype(limit));
        TSheetFile out;
        switch (file.Error) {
        case TFileReadError::None:
            out.Status = TSheetFileStatus::Read;
            out.Bytes = file.Data.toStdString();
            break;
        case TFileReadError::NotRegular: out.Status = TSheetFileStatus::NotRegular; break;
        case TFileReadError::TooLarge: out.Status = TSheetFileStatus::TooLarge; break;
        default: out.Status = TSheetFileStatus::Missing; break;
        }
        return out;
    }
};

} // namespace

void TForm1::ReadColorText(const QByteArray& text)
{
    // A pasted or dropped text has no folder: it reads data: sheets alone.
    readColors(text, TTextOrigin{}, PasteLimits);
}

void TForm1::readColors(const QByteArray& text, const TTextOrigin& origin, const TReadingLimits& limits)
{
    const TReadResult read =
        ReadColors(std::string_view(text.constData(), std::size_t(text.size())), TDuplicateAttributes::TakeFirst, origin, limits);
    if (const TText* why = refusalOf(read)) {
        // What the sheets not read might set is not known: never "no color in the text".
        if (why == &Texts::NoColor && !read.LeftOut.empty()) {
            ColorHistory.EndRun();
            return showSheetsNote(false, read.LeftOut);
        }
        return refuseChange(*why);
    }
    changeColors(TColorSource::Text, [&read] {
        if (read.Kind == TReadKind::OneColor)
            ColorState.SetEditColor(read.Color);
        else
            ColorState.SetNamedSlots(read.Slots);
    });
    if (!read.LeftOut.empty())
        showSheetsNote(true, read.LeftOut);
}

void TForm1::ReadColorFile(const QString& path)
{
    // A file may be larger than a paste, as large as the window reads within its half a second.
    static_assert(WindowFileLimits.MaxBytes == std::size_t(4) << 20, "Texts::FileTooLarge names the limit");
    const TFileContents file = ReadSmallFile(path, qsizetype(WindowFileLimits.MaxBytes));
    TFileSheets sheets;
    switch (file.Error) {
    case TFileReadError::None:
        return readColors(file.Data, TTextOrigin{QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(), &sheets},
                          WindowFileLimits);
    case TFileReadError::NotRegular: return refuseChange(Texts::NotAFile);
    case TFileReadError::TooLarge: return refuseChange(Texts::FileTooLarge);
    default: return refuseChange(Texts::CannotRead);
    }
}

// What a drag brings, as its formats and its list of files say: a local page or style sheet to read, or
// else a text. Other files are refused outright, not read as the text of their names.
TForm1::TDragOffer TForm1::offerOf(const QMimeData* data)
{
    TDragOffer offer;
    if (!data)
        return offer;
    // Asked of the drag source once a drag: Qt's drop waits up to 5 s for each answer of a source that gives none.
    const QList<QUrl> urls = data->hasUrls() ? data->urls() : QList<QUrl>();
    bool localFiles = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        localFiles = true;
        const QString suffix = QFileInfo(url.fileName()).suffix().toLower();
        if (offer.File.isEmpty() && (suffix == u"html" || suffix == u"htm" || suffix == u"css"))
            offer.File = url.toLocalFile();
    }
    offer.Accepted = localFiles ? !offer.File.isEmpty() : data->hasText();
    return offer;
}

void TForm1::dragEnterEvent(QDragEnterEvent* e)
{
    drag_ = offerOf(e->mimeData());
    if (drag_.Accepted)
        e->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* e)
{
    if (drag_.Accepted)
        e->acceptProposedAction();
}

void TForm1::dragLeaveEvent(QDragLeaveEvent*)
{
    drag_ = {};
}

void TForm1::dropEvent(QDropEvent* e)
{
    const TDragOffer offer = std::exchange(drag_, {});
    if (!offer.Accepted)
        return;
    e->acceptProposedAction();
    // The handlers run as a handler does: a failure is reported and the loop goes on.
    if (!offer.File.isEmpty())
        CallHandler([&] { ReadColorFile(offer.File); });
    else
        CallHandler([&] { ReadColorText(e->mimeData()->text().toUtf8()); });
}

void TForm1::SetScreenColorSource(std::unique_ptr<TScreenColorSource> source)
{
    screen_ = std::move(source);
}

void TForm1::PickItemClick(TObject*)
{
    ColorHistory.EndRun();
    // One pick at a time: its key stays live while one is under way, and does nothing then.
    if (screen_ && screen_->Busy())
        return;
    // The magnifier of the pick on X11 names the colour under the pointer as CSS would.
    if (!screen_)
        screen_ = PlatformScreenColorSource(
            [](QColor c) { return QString::fromLatin1(NearestCssColorName(TColor(c.red() | c.green() << 8 | c.blue() << 16))); });
    screen_->Pick(this, Text(Texts::PickPrompt),
                  [this](TPickResult result, QColor color) { CallHandler([&] { pickDone(result, color); }); });
}

void TForm1::pickDone(TPickResult result, QColor color)
{
    if (result == TPickResult::Held)
        return refuseChange(Texts::PickHeld);
    if (result == TPickResult::Unavailable || (result == TPickResult::Picked && !color.isValid()))
        return refuseChange(Texts::NoPicker);
    if (result != TPickResult::Picked)
        return;
    changeColors(TColorSource::Pick, [color] { ColorState.SetEditColor(TColor(color.red() | color.green() << 8 | color.blue() << 16)); });
}

void TForm1::restoreColors(const std::optional<TSlotColors>& colors)
{
    if (colors)
        changeColors(TColorSource::History, [&colors] { ColorState.SetSlotColors(*colors); });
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
    // Known without asking the program that holds the clipboard, which may never answer.
    PasteItem->SetEnabled(Clipboard()->MayHoldText());
    PickItem->SetEnabled(!(screen_ && screen_->Busy()));
    fitVisionEntries();
}

void TForm1::showSheetsNote(bool colorsRead, const std::vector<TLeftOutSheet>& leftOut)
{
    shownNote_ = nullptr;
    const bool web = std::all_of(leftOut.begin(), leftOut.end(), [](const TLeftOutSheet& s) { return s.Reason == TLeftOutReason::Web; });
    sheetsNote_ = TSheetsNote{colorsRead, web, int(leftOut.size())};
    NoteWindow->ActivateHint(LabelStringa->Widget()->mapToGlobal(QPoint(0, LabelStringa->Height() + 2)), sheetsNoteText(), NoteDuration);
}

QString TForm1::sheetsNoteText() const
{
    const TSheetsNote& n = *sheetsNote_;
    const bool one = n.Count == 1;
    const TText& text = n.ColorsRead ? (n.Web ? (one ? Texts::ReadWithoutWebSheet : Texts::ReadWithoutWebSheets)
                                              : (one ? Texts::ReadWithoutSheet : Texts::ReadWithoutSheets))
                                     : (n.Web ? (one ? Texts::NoColorWithoutWebSheet : Texts::NoColorWithoutWebSheets)
                                              : (one ? Texts::NoColorWithoutSheet : Texts::NoColorWithoutSheets));
    return one ? Text(text) : Text(text).arg(n.Count);
}

void TForm1::showNote(const TText& note)
{
    shownNote_ = &note;
    sheetsNote_.reset();
    NoteWindow->ActivateHint(LabelStringa->Widget()->mapToGlobal(QPoint(0, LabelStringa->Height() + 2)), Text(note), NoteDuration);
}

namespace {

// The menu's entries in its order: where each is kept, the submenu it stands in (none for the menu itself),
// what it says, what it does and its keys. A submenu's own entry does nothing and comes before its entries.
struct TMenuEntry {
    TMenuItem* TForm1::*item;
    TMenuItem* TForm1::*submenu;
    const TText& text;
    void (TForm1::*handler)(TObject*);
    QList<QKeySequence> keys;
};

const std::array<TMenuEntry, 11>& menuEntries()
{
    static const std::array<TMenuEntry, 11> entries = {{
        {&TForm1::CopyTagItem, nullptr, Texts::CopyTagItem, &TForm1::CopyTagItemClick, {QKeySequence(Qt::CTRL | Qt::Key_C)}},
        {&TForm1::CopyAsItem, nullptr, Texts::CopyAsItem, nullptr, {}},
        {&TForm1::CopyCssItem,
         &TForm1::CopyAsItem,
         Texts::CopyCssItem,
         &TForm1::CopyCssItemClick,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}},
        {&TForm1::CopyCustomPropertiesItem,
         &TForm1::CopyAsItem,
         Texts::CopyCustomPropertiesItem,
         &TForm1::CopyCustomPropertiesItemClick,
         {}},
        {&TForm1::CopyScssItem, &TForm1::CopyAsItem, Texts::CopyScssItem, &TForm1::CopyScssItemClick, {}},
        {&TForm1::CopyJsonItem, &TForm1::CopyAsItem, Texts::CopyJsonItem, &TForm1::CopyJsonItemClick, {}},
        {&TForm1::PasteItem, nullptr, Texts::PasteItem, &TForm1::PasteItemClick, {QKeySequence(Qt::CTRL | Qt::Key_V)}},
        // Ctrl+K: a Ctrl+E whose Ctrl slipped would be the E that ends the program.
        {&TForm1::EnterColorItem, nullptr, Texts::EnterColorItem, &TForm1::EnterColorItemClick, {QKeySequence(Qt::CTRL | Qt::Key_K)}},
        {&TForm1::PickItem, nullptr, Texts::PickItem, &TForm1::PickItemClick, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {&TForm1::UndoItem, nullptr, Texts::UndoItem, &TForm1::UndoItemClick, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {&TForm1::RedoItem,
         nullptr,
         Texts::RedoItem,
         &TForm1::RedoItemClick,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
    }};
    return entries;
}

} // namespace

void TForm1::buildPopupMenu()
{
    PopupMenu1 = std::make_unique<TPopupMenu>(this);
    PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
    buildFixThisLineEntry();
    for (const TMenuEntry& e : menuEntries()) {
        TMenuItem* item = this->*e.item = e.submenu ? (this->*e.submenu)->Add() : PopupMenu1->Add();
        item->SetCaption(Text(e.text));
        item->SetShortCuts(e.keys);
        if (e.handler)
            item->OnClick = [this, handler = e.handler](TObject* s) { (this->*handler)(s); };
    }
    buildVisionEntries();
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

// ---------------------------------------------------------------- the page as other readers see it, and its fixes

namespace {

constexpr std::array<TColorSlot, 4> LineSlots = {slText, slLink, slVisitedLink, slActiveLink};

// The lines a fix looks at: the text and each link against the background.
TFixOptions fixOptions(TContrastLevel level)
{
    return {level, false};
}

} // namespace

void TForm1::VisionItemClick(TObject*)
{
    ColorHistory.EndRun();
    if (!VisionBox) {
        VisionBox = new TVisionBox(Application);
        VisionBox->OnLineHint = [this](const TSlotColors& seen, TColorSlot line) { return contrastHint(seen, line, language_); };
    }
    showVisionTexts();
    VisionBox->ShowColors(ColorState.SlotColors);
    VisionBox->ShowBeside(this);
}

void TForm1::showVisionTexts()
{
    VisionBox->SetCaption(Text(Texts::VisionBoxCaption));
    for (const TControlText& row : Texts::VisionCaptions)
        namedControl(VisionBox, row.Control)->SetCaption(Text(row.Text));
    const std::array<TLabel*, 4> lines = {Label1, Label2, Label3, Label4};
    for (int n = 0; n < TVisionBox::PreviewCount; ++n)
        for (std::size_t i = 0; i < lines.size(); ++i)
            VisionBox->Line(n, LineSlots[i])->SetCaption(lines[i]->Caption());
    VisionBox->TextsChanged();
}

void TForm1::fixLines(TContrastLevel level, std::optional<TColorSlot> line)
{
    const TSlotColors now = ColorState.SlotColors;
    TSlotColors fixed = now;
    bool unfixable = false;
    if (line) {
        const std::optional<TColor> color = FixedRoleColor(now, *line, fixOptions(level));
        unfixable = !color;
        fixed[*line] = color.value_or(now[*line]);
    } else {
        const TFixResult result = FixColors(now, fixOptions(level));
        fixed = result.Colors;
        unfixable = std::find(result.Roles.begin(), result.Roles.end(), TRoleFix::Unfixable) != result.Roles.end();
    }
    const TText& why = level == TContrastLevel::AA ? Texts::CannotFixAA : Texts::CannotFixAAA;
    if (fixed == now) {
        // Nothing to move, or nothing a line could move to.
        if (unfixable)
            return refuseChange(why);
        return ColorHistory.EndRun();
    }
    changeColors(TColorSource::Fix, [&fixed] { ColorState.SetSlotColors(fixed); });
    if (unfixable)
        showNote(why);
}

// clang-format off
void TForm1::FixAllAAItemClick(TObject*) { fixLines(TContrastLevel::AA, std::nullopt); }
void TForm1::FixAllAAAItemClick(TObject*) { fixLines(TContrastLevel::AAA, std::nullopt); }
void TForm1::FixLine1ItemClick(TObject*) { fixLines(TContrastLevel::AA, slText); }
void TForm1::FixLine2ItemClick(TObject*) { fixLines(TContrastLevel::AA, slLink); }
void TForm1::FixLine3ItemClick(TObject*) { fixLines(TContrastLevel::AA, slVisitedLink); }
void TForm1::FixLine4ItemClick(TObject*) { fixLines(TContrastLevel::AA, slActiveLink); }
void TForm1::FixThisLineItemClick(TObject*) { fixLines(TContrastLevel::AA, fixThisLine_); }
// clang-format on

namespace {

// The group's entries in their order, after a line: what each says and what it does; the last holds the
// submenu of the lines, whose entries run these handlers.
struct TVisionEntry {
    TMenuItem* TForm1::*item;
    const TText& text;
    void (TForm1::*handler)(TObject*);
};

const std::array<TVisionEntry, 4>& visionEntries()
{
    static const std::array<TVisionEntry, 4> entries = {{
        {&TForm1::VisionItem, Texts::VisionItem, &TForm1::VisionItemClick},
        {&TForm1::FixAllAAItem, Texts::FixAllAAItem, &TForm1::FixAllAAItemClick},
        {&TForm1::FixAllAAAItem, Texts::FixAllAAAItem, &TForm1::FixAllAAAItemClick},
        {&TForm1::FixLineItem, Texts::FixLineItem, nullptr},
    }};
    return entries;
}

constexpr std::array<void (TForm1::*)(TObject*), 4> FixLineHandlers = {&TForm1::FixLine1ItemClick, &TForm1::FixLine2ItemClick,
                                                                       &TForm1::FixLine3ItemClick, &TForm1::FixLine4ItemClick};

} // namespace

void TForm1::buildFixThisLineEntry()
{
    FixThisLineItem = PopupMenu1->Add();
    FixThisLineItem->OnClick = [this](TObject* s) { FixThisLineItemClick(s); };
    FixThisLineEnd = PopupMenu1->Add();
    FixThisLineEnd->SetCaption(u"-"_s);
    FixThisLineItem->SetVisible(false);
    FixThisLineEnd->SetVisible(false);
}

void TForm1::buildVisionEntries()
{
    PopupMenu1->Add()->SetCaption(u"-"_s);
    for (const TVisionEntry& e : visionEntries()) {
        TMenuItem* item = this->*e.item = PopupMenu1->Add();
        item->SetCaption(Text(e.text));
        if (e.handler)
            item->OnClick = [this, handler = e.handler](TObject* s) { (this->*handler)(s); };
    }
    for (std::size_t i = 0; i < FixLineItems.size(); ++i) {
        FixLineItems[i] = FixLineItem->Add();
        FixLineItems[i]->OnClick = [this, handler = FixLineHandlers[i]](TObject* s) { (this->*handler)(s); };
    }
    // Their captions and greys are set as the menu opens: nobody sees them before.
}

void TForm1::fitVisionEntries()
{
    const TSlotColors& c = ColorState.SlotColors;
    const std::array<TLabel*, 4> lines = {Label1, Label2, Label3, Label4};
    bool failsAA = false, failsAAA = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool fails = !RolePasses(c, LineSlots[i], fixOptions(TContrastLevel::AA));
        failsAA |= fails;
        failsAAA |= !RolePasses(c, LineSlots[i], fixOptions(TContrastLevel::AAA));
        FixLineItems[i]->SetCaption(lines[i]->Caption());
        FixLineItems[i]->SetEnabled(fails);
        if (PopupMenu1->PopupComponent() == lines[i]) {
            fixThisLine_ = LineSlots[i];
            FixThisLineItem->SetEnabled(fails);
        }
    }
    FixAllAAItem->SetEnabled(failsAA);
    FixAllAAAItem->SetEnabled(failsAAA);
    FixLineItem->SetEnabled(failsAA);
    FixThisLineItem->SetCaption(Text(Texts::FixThisLineItem));
    // Only the right button on a line names one; the keys open the menu under the tag field.
    const TControl* on = PopupMenu1->PopupComponent();
    const bool onLine = std::find(lines.begin(), lines.end(), on) != lines.end();
    FixThisLineItem->SetVisible(onLine);
    FixThisLineEnd->SetVisible(onLine);
}

// ---------------------------------------------------------------- caption languages

void TForm1::switchLanguage(TLanguage language)
{
    ColorHistory.EndRun();
    language_ = language;
    for (const TControlText& row : Texts::Captions)
        namedControl(this, row.Control)->SetCaption(Text(row.Text));
    writeReaderTexts();
    for (const TMenuEntry& e : menuEntries())
        (this->*e.item)->SetCaption(Text(e.text));
    for (const TVisionEntry& e : visionEntries())
        (this->*e.item)->SetCaption(Text(e.text));
    if (VisionBox)
        showVisionTexts();
    refreshShownHint();
    // A note on show is reworded where it stands, and stays for the rest of its time.
    if (shownNote_ && NoteWindow->isVisible())
        NoteWindow->SetHintText(Text(*shownNote_));
    else if (sheetsNote_ && NoteWindow->isVisible())
        NoteWindow->SetHintText(sheetsNoteText());
}

// clang-format off
void TForm1::RadioButton6Click(TObject*) { switchLanguage(TLanguage::Italian); }
void TForm1::RadioButton7Click(TObject*) { switchLanguage(TLanguage::English); }
// clang-format on
