// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of the random-use test: after every action the window must agree with the colour state, and
// its undo history with the test's own account of every change the handlers made.
#include "Unit3.h"
#include "expectedtexts.h"
#include "randomuse.h"

using namespace Qt::StringLiterals;

// The colours in slot order, separated by spaces, as the failure messages quote them.
QString colorsText(const Colors& c)
{
    QStringList out;
    for (TColor v : c)
        out << hexOf(v);
    return out.join(u' ');
}

// Compares the window, the colour state and the account of changes, and returns every problem
// found, joined by semicolons, or an empty string. It is not a pure question: each call moves the
// starting point for the next one, notes whether English was seen and clears the stored history
// problem.
QString tst_RandomUse::checkInvariants()
{
    QStringList problems;
    // The message is built before the call even when the check holds, so its arguments must be
    // valid in both cases.
    auto expect = [&](bool ok, const QString& what) {
        if (!ok)
            problems << what;
    };
    const TColorState& s = ColorState;
    expect(!exitPressed_, u"Exit was pressed"_s);
    expect(program_.Messages.isEmpty() && warnings_.isEmpty(), u"messages: "_s + (program_.Messages + warnings_).join(u" | "_s));
    for (int slot = 0; slot < SlotCount; ++slot) {
        const TColor c = s.SlotColors[std::size_t(slot)];
        expect(c >= 0 && c <= 0xFFFFFF, u"slot %1 holds %2"_s.arg(slot).arg(c, 0, 16));
    }
    for (std::int16_t v : {s.RedValue, s.GreenValue, s.BlueValue})
        expect(v >= 0 && v <= 255, u"a component is %1"_s.arg(v));
    // Red is the lowest byte. Components 255, 128 and 0 give 255 + 256 * 128 = 33023, printed as
    // 0080ff. The 16-bit values are widened to int before they are multiplied, so blue does not
    // overflow.
    expect(s.SlotColors[s.EditSlot] == s.RedValue + 256 * s.GreenValue + 65536 * s.BlueValue,
           u"slot %1 holds %2, the components are %3 %4 %5"_s.arg(int(s.EditSlot))
               .arg(s.SlotColors[s.EditSlot], 6, 16, QChar(u'0'))
               .arg(s.RedValue)
               .arg(s.GreenValue)
               .arg(s.BlueValue));
    expect(s.PresetColors == presets_, u"the preset colours changed"_s);
    // One action edits at most one colour, the one of the slot being edited, and choosing a slot changes none;
    // but a paste, an undo or a redo may set all five.
    for (int slot = 0; slot < SlotCount && !manySlots_; ++slot)
        if (slot != s.EditSlot || s.EditSlot != lastSlot_)
            expect(s.SlotColors[std::size_t(slot)] == lastSlots_[std::size_t(slot)],
                   u"slot %1 changed from %2 to %3 while slot %4 was edited"_s.arg(slot)
                       .arg(lastSlots_[std::size_t(slot)], 6, 16, QChar(u'0'))
                       .arg(s.SlotColors[std::size_t(slot)], 6, 16, QChar(u'0'))
                       .arg(int(s.EditSlot)));
    // The loop above exempts one slot only, and only if it was the edited one at the last call
    // too. Going from slot 1 to slot 2 may therefore change neither. The new state is stored even
    // after a problem, so that one wrong change is not reported again at every step.
    lastSlots_ = s.SlotColors;
    lastSlot_ = s.EditSlot;

    // The tag worked out here from the five colours, whatever the composer makes of them.
    const QString tag = ExpectedBodyTag(s.SlotColors[slBackground], s.SlotColors[slText], s.SlotColors[slLink], s.SlotColors[slVisitedLink],
                                        s.SlotColors[slActiveLink]);
    // The fixed part of the tag, as copyAction() writes it, has 41 characters; five colours of
    // seven each, like #FF8000, make it 76.
    expect(tag.size() == 76, u"the colours give a tag of %1 characters"_s.arg(tag.size()));
    expect(QString::fromStdString(BodyTag) == tag, u"BodyTag is %1, the colours give %2"_s.arg(QString::fromStdString(BodyTag), tag));
    // Caption and shown text are compared separately, so a label whose property is right but whose
    // display lags behind is found.
    expect(Form1->LabelStringa->Caption() == tag, u"LabelStringa's caption is "_s + Form1->LabelStringa->Caption());
    expect(Form1->LabelStringa->text() == tag, u"LabelStringa shows "_s + Form1->LabelStringa->text());

    // Each component with the label and the bar that must both show its value.
    const struct {
        TLabel* label;
        TScrollBar* bar;
        int value;
    } components[] = {{Form1->RLabel, Form1->RedBar, s.RedValue},
                      {Form1->GLabel, Form1->GreenBar, s.GreenValue},
                      {Form1->BLabel, Form1->BlueBar, s.BlueValue}};
    for (const auto& c : components) {
        const QString number = QString::number(c.value);
        expect(c.label->Caption() == number && c.label->text() == number,
               u"%1 shows %2 for %3"_s.arg(c.label->Name(), c.label->text()).arg(c.value));
        expect(c.bar->Position() == c.value, u"%1 stands at %2 for %3"_s.arg(c.bar->Name()).arg(c.bar->Position()).arg(c.value));
    }
    // The preview shows the five colours.
    expect(Form1->Label1->Font().Color == s.SlotColors[slText] && Form1->Label2->Font().Color == s.SlotColors[slLink] &&
               Form1->Label3->Font().Color == s.SlotColors[slVisitedLink] && Form1->Label4->Font().Color == s.SlotColors[slActiveLink] &&
               Form1->Panel1->Color() == s.SlotColors[slBackground],
           u"the preview does not show the slot colours"_s);

    const TRadioButton* slotButtons[] = {Form1->RadioButton5, Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3,
                                         Form1->RadioButton4}; // indexed by slot
    int checked = 0;
    // A checked button counts as 1, so the sum finds none as well as two; the check after it finds
    // one that is the wrong one.
    for (const TRadioButton* rb : slotButtons)
        checked += rb->Checked();
    expect(checked == 1, u"%1 slot buttons are checked"_s.arg(checked));
    expect(slotButtons[s.EditSlot]->Checked(), u"slot %1 is edited but its button is not checked"_s.arg(int(s.EditSlot)));
    const bool italian = Form1->RadioButton6->Checked();
    expect(italian != Form1->RadioButton7->Checked(), u"both or neither language buttons are checked"_s);

    QStringList shown, italianSet, englishSet;
    for (const CaptionText& c : CaptionTexts) {
        italianSet << c.italian;
        englishSet << c.english;
    }
    // The lists are compared place by place, so captioned_ must hold the controls in the order of
    // CaptionTexts.
    for (const TControl* c : captioned_)
        shown << c->Caption();
    // The layout's own Italian differs from the handler's in the first preview line only.
    QStringList startSet = italianSet;
    startSet[0] = LayoutFirstLine;
    // Once set, it stays set here. Until English has been shown, Italian must have the layout's
    // first line; after a change to English and back, the handler's.
    if (shown == englishSet)
        englishSeen_ = true;
    if (italian) {
        expect(shown == (englishSeen_ ? italianSet : startSet), u"Italian is checked, the captions are "_s + shown.join(u'|'));
    } else {
        expect(shown == englishSet, u"English is checked, the captions are "_s + shown.join(u'|'));
    }

    int abouts = 0;
    // Qt lists hidden top-level widgets too, so a second window made while the first is only
    // hidden is counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        abouts += dynamic_cast<TAboutBox*>(w) != nullptr;
    expect(abouts <= 1, u"%1 About windows"_s.arg(abouts));
    int visions = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visions += dynamic_cast<TVisionBox*>(w) != nullptr;
    expect(visions <= 1, u"%1 colour-vision windows"_s.arg(visions));
    expect(Form1->isVisible(), u"the main window is gone"_s);
    if (const QString history = checkHistory(); !history.isEmpty())
        problems << history;
    return problems.join(u"; "_s);
}

QString tst_RandomUse::report(int step, const QString& problem) const
{
    // The problem is put in last, so a percent sign with a digit in it is not taken for a
    // placeholder.
    QString text = u"seed %1, step %2: %3\nlast actions:\n"_s.arg(seed_).arg(step).arg(problem);
    for (const QString& line : tail_)
        text += u"  "_s + line + u'\n';
    // Steps count from 0, so the replay needs one more to include the failing one: step 41 is
    // reached with TINTARO_STEPS=42.
    text += u"replay: TINTARO_SEED=%1 TINTARO_STEPS=%2 TINTARO_TRACE=1 build/tests/random/tst_randomuse"_s.arg(seed_).arg(step + 1);
    return text;
}

// ---------------------------------------------------------------- the account of changes

void tst_RandomUse::observeHandlers()
{
    // A change of focus ends the run of scrolls in the account, so scrolls before and after it are
    // not taken as one. The account may not exist yet, hence the test.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (history_)
            history_->endRun();
    });
    TScrollBar* bars[] = {Form1->RedBar, Form1->GreenBar, Form1->BlueBar};
    // The old handler is copied into the new one before the assignment replaces it. The bars get
    // the runs 1, 2 and 3, and pos goes through by reference, so the handler's correction still
    // reaches the bar. Wrapping twice would account for every change twice.
    for (int i = 0; i < 3; ++i)
        bars[i]->OnScroll = [this, inner = bars[i]->OnScroll, run = i + 1](TObject* s, TScrollCode code, int& pos) {
            const Colors before = ColorState.SlotColors;
            inner(s, code, pos);
            handlerRan(run, before);
        };
    for (int n = 1; n <= PresetCount; ++n) {
        auto* shape = static_cast<TShape*>(Form1->FindChildControl(u"Shape%1"_s.arg(n)));
        shape->OnMouseDown = [this, inner = shape->OnMouseDown](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            const Colors before = ColorState.SlotColors;
            inner(s, b, sh, x, y);
            handlerRan(OtherHandler, before);
        };
    }
    // Replaces a click handler by one that copies the colours, runs the old handler and reports
    // both to handlerRan(). The copy must come first, since ColorState is changed in place.
    auto wrap = [this](TNotifyEvent& event, int kind) {
        event = [this, inner = event, kind](TObject* s) {
            const Colors before = ColorState.SlotColors;
            inner(s);
            handlerRan(kind, before);
        };
    };
    for (TRadioButton* rb : {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4, Form1->RadioButton5,
                             Form1->RadioButton6, Form1->RadioButton7})
        wrap(rb->OnClick, OtherHandler);
    wrap(Form1->Button1->OnClick, OtherHandler);
    wrap(Form1->Button2->OnClick, OtherHandler);
    wrap(Form1->CopyTagItem->OnClick, OtherHandler);
    wrap(Form1->CopyCssItem->OnClick, OtherHandler);
    wrap(Form1->CopyCustomPropertiesItem->OnClick, OtherHandler);
    wrap(Form1->CopyScssItem->OnClick, OtherHandler);
    wrap(Form1->CopyJsonItem->OnClick, OtherHandler);
    // The typed colour changes the colours as its dialog closes; the dialog is made when it first opens.
    Form1->EnterColorItem->OnClick = [this, inner = Form1->EnterColorItem->OnClick, wrapped = false](TObject* s) mutable {
        inner(s);
        // The flag lets the close handler be wrapped once; without it every opening would add a
        // layer and record the change again. For the first close to be caught, the entry's handler
        // must return while the dialog is still open.
        if (!std::exchange(wrapped, true) && Form1->ColorEntry)
            Form1->ColorEntry->OnClose = [this, close = Form1->ColorEntry->OnClose](TObject* d, TModalResult r) {
                const Colors before = ColorState.SlotColors;
                close(d, r);
                handlerRan(OtherHandler, before);
            };
    };
    wrap(Form1->PickItem->OnClick, OtherHandler);
    // Paste, undo, redo and the fixes have kinds of their own because handlerRan() judges them by
    // other rules than the rest.
    wrap(Form1->PasteItem->OnClick, PasteHandler);
    wrap(Form1->UndoItem->OnClick, UndoHandler);
    wrap(Form1->RedoItem->OnClick, RedoHandler);
    wrap(Form1->VisionItem->OnClick, OtherHandler);
    for (TMenuItem* fix : {Form1->FixAllAAItem, Form1->FixAllAAAItem, Form1->FixThisLineItem})
        wrap(fix->OnClick, FixHandler);
    for (TMenuItem* fix : Form1->FixLineItems)
        wrap(fix->OnClick, FixHandler);
}

// Brings the account up to date after a handler has run. An undo or redo is made in the account
// too and the results compared; any other change is recorded as it happened. Problems wait in
// historyProblem_, the first one only, until checkHistory() collects them.
void tst_RandomUse::handlerRan(int kind, const Colors& before)
{
    if (!history_)
        return;
    const Colors& after = ColorState.SlotColors;
    if (kind == UndoHandler || kind == RedoHandler) {
        // The account works on a copy of the colours from before the handler, so its answer does
        // not depend on what the window made of them.
        Colors expected = before;
        const bool moved = kind == UndoHandler ? history_->undo(expected) : history_->redo(expected);
        if (after != expected && historyProblem_.isEmpty())
            historyProblem_ = u"%1 %2: the colours are %3, the account of changes says %4"_s.arg(
                kind == UndoHandler ? u"undo"_s : u"redo"_s, moved ? u"of a step"_s : u"with no step to take"_s, colorsText(after),
                colorsText(expected));
        manySlots_ = true;
        return;
    }
    // A bar hands on its run number, 1 to 3; every other kind is recorded with 0.
    history_->record(before, after, kind > 0 ? kind : 0);
    // Lifts the rule of one changed slot in checkInvariants(), as an undo or redo does above.
    if (kind == PasteHandler || kind == FixHandler)
        manySlots_ = true;
    // A fix moves the lines, never the page's background.
    if (kind == FixHandler && after[slBackground] != before[slBackground] && historyProblem_.isEmpty())
        historyProblem_ = u"a fix moved the background from %1 to %2"_s.arg(hexOf(before[slBackground]), hexOf(after[slBackground]));
}

QString tst_RandomUse::checkHistory()
{
    if (!history_)
        return {};
    QStringList problems;
    if (!historyProblem_.isEmpty())
        problems << historyProblem_;
    // Cleared once taken over, so that a later check does not report it again.
    historyProblem_.clear();
    // Finds colours changed outside the wrapped handlers, since the account knows only what
    // handlerRan() was told.
    if (history_->current() != ColorState.SlotColors)
        problems << u"the colours are %1, the last change the test saw left %2"_s.arg(colorsText(ColorState.SlotColors),
                                                                                      colorsText(history_->current()));
    // The counts are compared first. The colours of the next undo and redo are compared only when
    // they agree; with different counts the two sides would be at different steps and the message
    // would mislead.
    if (ColorHistory.UndoCount() != history_->undoCount() || ColorHistory.RedoCount() != history_->redoCount()) {
        problems << u"the window can undo %1 and redo %2 steps, the account of changes %3 and %4"_s.arg(ColorHistory.UndoCount())
                        .arg(ColorHistory.RedoCount())
                        .arg(history_->undoCount())
                        .arg(history_->redoCount());
    } else {
        // Without a step to undo there is no target to compare, so CanUndo() is asked first; the
        // same holds for the redo.
        if (ColorHistory.CanUndo() && ColorHistory.UndoTarget() != history_->previous())
            problems << u"an undo would give %1, the account of changes %2"_s.arg(colorsText(ColorHistory.UndoTarget()),
                                                                                  colorsText(history_->previous()));
        if (ColorHistory.CanRedo() && ColorHistory.RedoTarget() != history_->next())
            problems << u"a redo would give %1, the account of changes %2"_s.arg(colorsText(ColorHistory.RedoTarget()),
                                                                                 colorsText(history_->next()));
    }
    return problems.join(u"; "_s);
}
