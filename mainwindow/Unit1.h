// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls, its handlers, the display routines and the caption languages.
#pragma once

#include "Texts.h"
#include "bodytag.h"
#include "buttons.h"
#include "clipbrd.h"
#include "colorformats.h"
#include "colorhistory.h"
#include "colorreader.h"
#include "colorstate.h"
#include "dialogs.h"
#include "extctrls.h"
#include "fixcolors.h"
#include "forms.h"
#include "hintwindow.h"
#include "menus.h"
// The screen pick is a desktop service with no control of its own, so no class-library unit stands for it:
// the form holds it directly, and a test puts another source in its place.
#include "screenpick.h"
#include "stdctrls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TForm1 : public TForm {
public:
    explicit TForm1(TObject* AOwner);
    ~TForm1() override;

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TScrollBar* RedBar = nullptr;
    TScrollBar* GreenBar = nullptr;
    TScrollBar* BlueBar = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* RLabel = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* GLabel = nullptr;
    TLabel* BLabel = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TRadioButton* RadioButton4 = nullptr;
    TLabel* Label15 = nullptr;
    TButton* Button1 = nullptr;
    TRadioButton* RadioButton5 = nullptr;
    TPanel* Panel3 = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape4 = nullptr;
    TShape* Shape5 = nullptr;
    TShape* Shape6 = nullptr;
    TShape* Shape7 = nullptr;
    TShape* Shape8 = nullptr;
    TShape* Shape9 = nullptr;
    TShape* Shape10 = nullptr;
    TShape* Shape11 = nullptr;
    TShape* Shape12 = nullptr;
    TShape* Shape13 = nullptr;
    TShape* Shape14 = nullptr;
    TShape* Shape15 = nullptr;
    TShape* Shape16 = nullptr;
    TGroupBox* GroupBox4 = nullptr;
    TLabel* LabelStringa = nullptr;
    TGroupBox* GroupBox5 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TRadioButton* RadioButton6 = nullptr;
    TRadioButton* RadioButton7 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label5 = nullptr;

    // The menu of the tag field and the preview, and its commands; not part of the layout.
    std::unique_ptr<TPopupMenu> PopupMenu1;
    TMenuItem* CopyTagItem = nullptr;
    TMenuItem* CopyAsItem = nullptr; // the submenu of the forms below
    TMenuItem* CopyCssItem = nullptr;
    TMenuItem* CopyCustomPropertiesItem = nullptr;
    TMenuItem* CopyScssItem = nullptr;
    TMenuItem* CopyJsonItem = nullptr;
    TMenuItem* PasteItem = nullptr;
    TMenuItem* EnterColorItem = nullptr;
    TMenuItem* PickItem = nullptr;
    TMenuItem* UndoItem = nullptr;
    TMenuItem* RedoItem = nullptr;
    // The page as readers with a colour-vision deficiency see it, and the fixes of the lines that read too
    // faintly; the first entry only when the right button opened the menu on a preview line.
    TMenuItem* FixThisLineItem = nullptr;
    TMenuItem* FixThisLineEnd = nullptr;
    TMenuItem* VisionItem = nullptr;
    TMenuItem* FixAllAAItem = nullptr;
    TMenuItem* FixAllAAAItem = nullptr;
    TMenuItem* FixLineItem = nullptr;
    std::array<TMenuItem*, 4> FixLineItems{};
    // The brief notes under the tag field.
    THintWindow* NoteWindow = nullptr;
    // The dialog of "Enter a color…", made when it first opens.
    TColorEntryDialog* ColorEntry = nullptr;

    void FormCreate(TObject* Sender);
    void RedBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void GreenBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void BlueBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void Shape1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape4MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape5MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape6MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape7MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape8MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape9MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape10MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape11MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape12MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape13MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape14MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape15MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Shape16MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void RadioButton3Click(TObject* Sender);
    void RadioButton4Click(TObject* Sender);
    void RadioButton5Click(TObject* Sender);
    void RadioButton6Click(TObject* Sender);
    void RadioButton7Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void PopupMenu1Popup(TObject* Sender);
    void CopyTagItemClick(TObject* Sender);
    void CopyCssItemClick(TObject* Sender);
    void CopyCustomPropertiesItemClick(TObject* Sender);
    void CopyScssItemClick(TObject* Sender);
    void CopyJsonItemClick(TObject* Sender);
    void PasteItemClick(TObject* Sender);
    void EnterColorItemClick(TObject* Sender);
    void ColorEntryChange(TObject* Sender);
    void ColorEntryClose(TObject* Sender, TModalResult Result);
    void ColorEntryPaste(TObject* Sender);
    void PickItemClick(TObject* Sender);
    void UndoItemClick(TObject* Sender);
    void RedoItemClick(TObject* Sender);
    void VisionItemClick(TObject* Sender);
    void FixAllAAItemClick(TObject* Sender);
    void FixAllAAAItemClick(TObject* Sender);
    void FixLine1ItemClick(TObject* Sender);
    void FixLine2ItemClick(TObject* Sender);
    void FixLine3ItemClick(TObject* Sender);
    void FixLine4ItemClick(TObject* Sender);
    void FixThisLineItemClick(TObject* Sender);

    // Colours in text, as a paste or a drop brings them: a tag or CSS sets the slots it names, one bare
    // colour the slot being edited; text without colours changes nothing and says so in a note.
    void ReadColorText(const QByteArray& text);
    // The same from a dropped file, which must be a regular file of at most 4 MB (WindowFileLimits); a page's
    // style sheets are read from beside it, regular files only, never from the web.
    void ReadColorFile(const QString& path);
    // Where Pick takes its colour from; the platform's picker unless a test puts another here.
    void SetScreenColorSource(std::unique_ptr<TScreenColorSource> source);

    void RefreshPreview();
    void ShowComponentValues();
    void ShowScrollPositions();

    static const TFormClass& Class();

    // A text of the window in the caption language, the language on show.
    const QString& Text(const TText& text) const { return text.In(language_); }
    // How long a note stays, in milliseconds.
    static constexpr int NoteDuration = 4000;
    // A preview line's contrast, in the language on show, as its tooltip gives it.
    QString PreviewHint(const TLabel* line) const;
    // Shows it at a point of the screen, and keeps it up to date while it shows.
    void ShowPreviewHint(const TLabel* line, QPoint screen);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // Where a change of the colours comes from: it decides which display routines show the change and how
    // the change is kept for undo.
    enum class TColorSource : std::uint8_t {
        Swatch,
        // A step of a bar joins the run of steps on that bar, and writes no bar: the moved bar positions
        // itself once its handler returns, and the other two stay as they are. In the order of TComponent.
        RedBar,
        GreenBar,
        BlueBar,
        Text, // pasted or dropped
        Pick,
        Typed,   // the dialog of "Enter a color…"
        Fix,     // the lines that read too faintly moved to the nearest colours that read well enough
        History, // undo and redo, which walk the history themselves and record nothing
    };
    // Every change of the colours passes through here, so that none forgets a step: the colours before it, the
    // colour model's operation change(), the display routines, the undo step, the end of a slider run, and the
    // note of an earlier change taken down. A change that cannot be made goes to refuseChange instead.
    template <typename Change> void changeColors(TColorSource source, Change change);
    // A change that cannot be made: it ends a slider run as any change does, and a note says why.
    void refuseChange(const TText& why);

    // What screen readers read and the window does not show, in the language on show.
    void writeReaderTexts();
    void describeContrast();
    void selectSlot(TColorSlot slot);
    void applyPreset(int n);
    // Undo and redo: the five colours they give back, shown as after a swatch; nothing when there were none.
    void restoreColors(const std::optional<TSlotColors>& colors);
    void scrollTo(TComponent component, int ScrollPos);
    void switchLanguage(TLanguage language);
    void buildPopupMenu();
    void placeOnClipboard(const QString& text);
    void copyAs(TColorFormat format);
    void pasteAnswered(TClipboardAnswer answer, const QByteArray& text);
    void colorEntryPasteAnswered(TClipboardAnswer answer, const QByteArray& text);
    void pickDone(TPickResult result, QColor color);
    void showNote(const TText& note);
    // The note of a page's sheets left out: with the colours read or without any.
    void showSheetsNote(bool colorsRead, const std::vector<TLeftOutSheet>& leftOut);
    QString sheetsNoteText() const;
    void readColors(const QByteArray& text, const TTextOrigin& origin, const TReadingLimits& limits);
    void refreshShownHint();
    // Moves the lines that fail the level, or the one line given, to the nearest colours that pass.
    void fixLines(TContrastLevel level, std::optional<TColorSlot> line);
    void buildFixThisLineEntry();
    void buildVisionEntries();
    // The fixes grey where every line they would move passes, the submenu's entries named as the lines.
    void fitVisionEntries();
    // The colour-vision window's captions, in the language on show.
    void showVisionTexts();

    std::array<TColor, SlotCount> described_{};
    bool describedOnce_ = false;
    TLanguage describedIn_ = TLanguage::Italian;
    TLanguage language_ = TLanguage::Italian;
    const TLabel* hintedLine_ = nullptr;
    // The note on show, reworded when the language changes.
    const TText* shownNote_ = nullptr;
    // Or the note of sheets left out, which says how many.
    struct TSheetsNote {
        bool ColorsRead = false, Web = false;
        int Count = 0;
    };
    std::optional<TSheetsNote> sheetsNote_;
    // What the drag under way brings: a file to read, or else text, once the window accepts it.
    struct TDragOffer {
        bool Accepted = false;
        QString File;
    };
    static TDragOffer offerOf(const QMimeData* data);
    TDragOffer drag_;
    // The line the first entry fixes, while the menu shows it.
    TColorSlot fixThisLine_ = slText;
    std::unique_ptr<TScreenColorSource> screen_;
};

// The module state: one instance for the run.
extern TForm1* Form1;
extern TColorState ColorState;
extern std::string BodyTag;
// Every change of the five colours, to step back and forth through.
extern TColorHistory ColorHistory;

// Composes the tag into BodyTag and shows it in the window's LabelStringa.
void BuildBodyTag(TForm1* Form);
