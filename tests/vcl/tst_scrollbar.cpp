// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll bar's notifications as a user raises them with keys and the mouse: which codes
// arrive, in which order, with which position, and what the bar does with the answer.
#include "stdctrls.h"
#include "vcltest.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a form with one horizontal and one vertical scroll bar, sends it key and mouse events
// through its window, and compares the text log its handler keeps with the expected entries. Both
// bars share the handler, which writes the entry first and then lets a test's callback change the
// offered position. The application object lives for the whole run, while init and cleanup make
// and destroy the form around every test function and data row, so the log, the callback and the
// bars start fresh. Unless a test sets other values, the expected numbers rest on this layout:
// position 10, limits up to 20, page step 5.
const char* const BarLayout = R"(object BarForm: TBarForm
  Left = 0
  Top = 0
  ClientWidth = 320
  ClientHeight = 260
  object HBar: TScrollBar
    Left = 10
    Top = 10
    Width = 217
    Height = 17
    Max = 20
    LargeChange = 5
    Position = 10
    TabOrder = 0
    OnScroll = BarScroll
  end
  object VBar: TScrollBar
    Left = 260
    Top = 10
    Width = 17
    Height = 217
    Kind = sbVertical
    Max = 20
    LargeChange = 5
    Position = 10
    TabOrder = 1
    OnScroll = BarScroll
  end
  object Button1: TButton
    Left = 10
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Vai'
    TabOrder = 2
  end
end
)";

class TBarForm : public TForm {
public:
    // The reader runs in the constructor's body, after the member initialisers below have set the
    // pointers to null; the controls it stores there are therefore not wiped again.
    explicit TBarForm(TObject* owner) : TForm(owner) { ReadTestLayout(this, Class(), BarLayout); }

    TScrollBar* HBar = nullptr;
    TScrollBar* VBar = nullptr;
    TButton* Button1 = nullptr;

    // "HBar 1 11 @10": the bar, the code, the position offered, and the bar's position while the handler runs.
    QStringList Log;
    // What the handler does to the position it is offered.
    std::function<void(TScrollCode, int&)> Answer;

    // Logs before Answer runs, so an entry holds the position as offered, never the changed one.
    // If 11 is offered and Answer makes it 4, this entry still says 11, and the 4 first shows in
    // the entry that follows.
    void BarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)
    {
        auto* bar = dynamic_cast<TScrollBar*>(Sender);
        QVERIFY(bar);
        Log << u"%1 %2 %3 @%4"_s.arg(bar->Name()).arg(int(ScrollCode)).arg(ScrollPos).arg(bar->Position());
        if (Answer)
            Answer(ScrollCode, ScrollPos);
    }

    // Ties the names used in the layout text to the members: the handler and field names here must
    // match the OnScroll values and object names in BarLayout. The table is a local static, built
    // on the first call and shared by every form made afterwards.
    static const TFormClass& Class()
    {
        static const TFormClass cls{
            u"TBarForm"_s,
            {FormHandler("BarScroll", &TBarForm::BarScroll)},
            {FormField("HBar", &TBarForm::HBar), FormField("VBar", &TBarForm::VBar), FormField("Button1", &TBarForm::Button1)}};
        return cls;
    }
};

// The ways act can work a bar. Being a scoped enum, its Key does not clash with the helper
// function Key that act calls.
enum class Act { Key, ArrowAdd, ArrowSub, TroughAdd, TroughSub, ThumbClick };

// The result is in the bar's own coordinates; ClickAt converts it itself, while a direct QTest
// mouse call needs WindowPoint around it. Ask again after the bar has moved, since thumb and
// troughs move with the position.
QPoint partCentre(TScrollBar* bar, QStyle::SubControl part)
{
    const QRect r = ScrollBarPart(bar, part);
    return r.center();
}

} // namespace

class ScrollBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TApplication> app_;
    // Declared after app_ and so destroyed before it, which keeps the application object alive for
    // as long as the form exists.
    std::unique_ptr<TBarForm> form_;

    // Every name other than "VBar" gives the horizontal bar.
    TScrollBar* bar(const QString& name) const { return name == u"VBar" ? form_->VBar : form_->HBar; }

    // Performs one complete user action, press and release together, so a whole notification
    // sequence is in the log on return. The key argument counts only for Act::Key. A failed focus
    // check leaves this function only; the calling test still runs its own comparisons.
    void act(TScrollBar* b, Act a, Qt::Key key)
    {
        switch (a) {
        case Act::Key:
            // Keys are sent to the form's window, which passes them to its focus widget, so the
            // bar must hold the focus before the key goes out.
            b->SetFocus();
            QTRY_VERIFY(b->hasFocus());
            Key(form_.get(), key);
            break;
        case Act::ArrowAdd: ClickAt(b, partCentre(b, QStyle::SC_ScrollBarAddLine)); break;
        case Act::ArrowSub: ClickAt(b, partCentre(b, QStyle::SC_ScrollBarSubLine)); break;
        case Act::TroughAdd: ClickAt(b, partCentre(b, QStyle::SC_ScrollBarAddPage)); break;
        case Act::TroughSub: ClickAt(b, partCentre(b, QStyle::SC_ScrollBarSubPage)); break;
        case Act::ThumbClick: ClickAt(b, partCentre(b, QStyle::SC_ScrollBarSlider)); break;
        }
    }

private Q_SLOTS:
    void initTestCase() { app_ = MakeTestApplication(); }
    void cleanupTestCase() { app_.reset(); }

    void init()
    {
        form_ = std::make_unique<TBarForm>(Application);
        QVERIFY(ShowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void notifications_data()
    {
        QTest::addColumn<QString>("barName");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("smallChange");
        QTest::addColumn<int>("start");
        QTest::addColumn<Act>("action");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QStringList>("expected");

        // Streams the values in the order in which the columns were added above; a new column has
        // to be put at the same place in both.
        auto row = [](const char* name, const char* bar, int min, int max, int small, int start, Act a, Qt::Key k, QStringList e) {
            QTest::newRow(name) << QString::fromLatin1(bar) << min << max << small << start << a << k << e;
        };
        // Fills the key column of the mouse rows, where act does not look at it.
        const Qt::Key none = Qt::Key_unknown;
        // Keys: the same map whatever the orientation; end-scroll once the key is released.
        row("Right key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_Right, {"HBar 1 11 @10", "HBar 8 11 @11"});
        row("Down key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_Down, {"HBar 1 11 @10", "HBar 8 11 @11"});
        row("Left key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_Left, {"HBar 0 9 @10", "HBar 8 9 @9"});
        row("Up key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_Up, {"HBar 0 9 @10", "HBar 8 9 @9"});
        // A page is the layout's LargeChange: 10 + 5 = 15 is offered while the bar still stands at
        // 10, and the end-scroll then reports 15 at 15.
        row("PageDown key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_PageDown, {"HBar 3 15 @10", "HBar 8 15 @15"});
        row("PageUp key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_PageUp, {"HBar 2 5 @10", "HBar 8 5 @5"});
        row("Home key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_Home, {"HBar 6 0 @10", "HBar 8 0 @0"});
        row("End key", "HBar", 0, 20, 1, 10, Act::Key, Qt::Key_End, {"HBar 7 20 @10", "HBar 8 20 @20"});
        // Home goes to Min, not to zero, hence 5 here.
        row("Home key with Min above zero", "HBar", 5, 15, 1, 10, Act::Key, Qt::Key_Home, {"HBar 6 5 @10", "HBar 8 5 @5"});
        row("Right key with SmallChange 3", "HBar", 0, 20, 3, 10, Act::Key, Qt::Key_Right, {"HBar 1 13 @10", "HBar 8 13 @13"});
        row("Down key on a vertical bar", "VBar", 0, 20, 1, 10, Act::Key, Qt::Key_Down, {"VBar 1 11 @10", "VBar 8 11 @11"});
        row("Left key on a vertical bar", "VBar", 0, 20, 1, 10, Act::Key, Qt::Key_Left, {"VBar 0 9 @10", "VBar 8 9 @9"});
        // Limits: the notification comes all the same, with the position unchanged.
        row("Right key at Max", "HBar", 0, 20, 1, 20, Act::Key, Qt::Key_Right, {"HBar 1 20 @20", "HBar 8 20 @20"});
        row("End key at Max", "HBar", 0, 20, 1, 20, Act::Key, Qt::Key_End, {"HBar 7 20 @20", "HBar 8 20 @20"});
        // 253 + 5 would be 258; the handler is already offered the clamped 255, not the raw sum.
        row("PageDown clamped to Max", "HBar", 0, 255, 1, 253, Act::Key, Qt::Key_PageDown, {"HBar 3 255 @253", "HBar 8 255 @255"});
        // 2 - 5 would be -3, offered as 0.
        row("PageUp clamped to Min", "HBar", 0, 255, 1, 2, Act::Key, Qt::Key_PageUp, {"HBar 2 0 @2", "HBar 8 0 @0"});
        // The mouse: a step on the press, end-scroll on the release.
        row("right arrow click", "HBar", 0, 20, 1, 10, Act::ArrowAdd, none, {"HBar 1 11 @10", "HBar 8 11 @11"});
        row("left arrow click", "HBar", 0, 20, 1, 10, Act::ArrowSub, none, {"HBar 0 9 @10", "HBar 8 9 @9"});
        row("lower arrow click", "VBar", 0, 20, 1, 10, Act::ArrowAdd, none, {"VBar 1 11 @10", "VBar 8 11 @11"});
        row("upper arrow click", "VBar", 0, 20, 1, 10, Act::ArrowSub, none, {"VBar 0 9 @10", "VBar 8 9 @9"});
        row("right arrow click at Max", "HBar", 0, 20, 1, 20, Act::ArrowAdd, none, {"HBar 1 20 @20", "HBar 8 20 @20"});
        row("left arrow click at Min", "HBar", 0, 20, 1, 0, Act::ArrowSub, none, {"HBar 0 0 @0", "HBar 8 0 @0"});
        row("trough click right of the thumb", "HBar", 0, 20, 1, 10, Act::TroughAdd, none, {"HBar 3 15 @10", "HBar 8 15 @15"});
        row("trough click left of the thumb", "HBar", 0, 20, 1, 10, Act::TroughSub, none, {"HBar 2 5 @10", "HBar 8 5 @5"});
        row("trough click below the thumb", "VBar", 0, 20, 1, 10, Act::TroughAdd, none, {"VBar 3 15 @10", "VBar 8 15 @15"});
        row("trough click clamped to Max", "HBar", 0, 255, 1, 200, Act::TroughAdd, none, {"HBar 3 205 @200", "HBar 8 205 @205"});
        // A press and release without a move gives no track code 5, yet the position code 4 still
        // comes before the end-scroll.
        row("thumb pressed and released in place", "HBar", 0, 20, 1, 10, Act::ThumbClick, none, {"HBar 4 10 @10", "HBar 8 10 @10"});
    }

    void notifications()
    {
        QFETCH(QString, barName);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, smallChange);
        QFETCH(int, start);
        QFETCH(Act, action);
        QFETCH(Qt::Key, key);
        QFETCH(QStringList, expected);

        TScrollBar* b = bar(barName);
        // Sets position and limits in one silent call, so the log is still empty when the action
        // starts. The page step keeps the layout's value of 5.
        b->SetParams(start, min, max);
        b->setSingleStep(smallChange);
        // Makes sure the start lies within the row's limits; a clamped start would shift every
        // expected entry.
        QCOMPARE(b->Position(), start);
        act(b, action, key);
        QCOMPARE(form_->Log, expected);
        // An entry splits into name, code, offered position and "@position", so index 2 of "HBar 8
        // 15 @15" is 15. The bar must come to rest where the end-scroll said it was.
        const QStringList last = expected.last().split(u' ');
        QCOMPARE(b->Position(), last[2].toInt());
    }

    void keyHeldDownEndsOnceOnRelease()
    {
        // Auto-repeat sends release and press pairs; only the final release ends the action.
        TScrollBar* b = form_->HBar;
        b->SetFocus();
        QTRY_VERIFY(b->hasFocus());
        // Two repeats on top of the first press make three steps, 10 to 13, and a single
        // end-scroll.
        HoldKey(form_.get(), Qt::Key_Right, 2);
        QCOMPARE(form_->Log, QStringList({"HBar 1 11 @10", "HBar 1 12 @11", "HBar 1 13 @12", "HBar 8 13 @13"}));
    }

    void arrowHeldDownRepeats()
    {
        // The press steps at once and then repeats; the release ends the action with the position reached.
        TScrollBar* b = form_->HBar;
        QWindow* w = WindowOf(b);
        const QPoint arrow = WindowPoint(b, partCentre(b, QStyle::SC_ScrollBarAddLine));
        QTest::mousePress(w, Qt::LeftButton, {}, arrow);
        // Checked before any waiting, so this is the step made by the press itself and not one
        // from the repeat timer.
        QCOMPARE(form_->Log, QStringList({"HBar 1 11 @10"}));
        QTRY_VERIFY(form_->Log.size() >= 3);
        QTest::mouseRelease(w, Qt::LeftButton, {}, arrow);
        // How many repeats fit in depends on timing, so the expected entries are worked out from
        // the log's length. With four entries the first three are steps offering 11, 12 and 13,
        // and the last is the end-scroll at 10 + 4 - 1 = 13.
        const QStringList log = form_->Log;
        for (int i = 0; i + 1 < log.size(); ++i)
            QCOMPARE(log[i], u"HBar 1 %1 @%2"_s.arg(11 + i).arg(10 + i));
        // One arg call fills both places, because QString::arg replaces every occurrence of the
        // lowest-numbered marker.
        QCOMPARE(log.last(), u"HBar 8 %1 @%1"_s.arg(10 + log.size() - 1));
        QCOMPARE(b->Position(), 10 + int(log.size()) - 1);
    }

    void troughHeldDownPagesTowardsThePointer()
    {
        TScrollBar* b = form_->HBar;
        // Range and page step are set before the trough is measured, as the thumb's length and
        // place depend on both.
        b->SetParams(0, 0, 100);
        b->setPageStep(10);
        QWindow* w = WindowOf(b);
        // Near the right end of the trough, so that several page steps fit before the thumb arrives.
        const QRect trough = ScrollBarPart(b, QStyle::SC_ScrollBarAddPage);
        const QPoint near = WindowPoint(b, QPoint(trough.right() - 2, trough.center().y()));
        QTest::mousePress(w, Qt::LeftButton, {}, near);
        QTRY_VERIFY(form_->Log.size() >= 3);
        QTest::mouseRelease(w, Qt::LeftButton, {}, near);
        const QStringList log = form_->Log;
        // Each page step offers 10 more than the position held: with four entries, 10 at 0, 20 at
        // 10 and 30 at 20, then the end-scroll at 30.
        for (int i = 0; i + 1 < log.size(); ++i)
            QCOMPARE(log[i], u"HBar 3 %1 @%2"_s.arg(10 * (i + 1)).arg(10 * i));
        QCOMPARE(log.last(), u"HBar 8 %1 @%1"_s.arg(b->Position()));
        QCOMPARE(b->Position(), 10 * (int(log.size()) - 1));
    }

    void thumbDrag_data()
    {
        QTest::addColumn<QString>("barName");
        QTest::addColumn<QList<int>>("through");
        QTest::addColumn<QStringList>("expected");
        // Each position passed through gives one code 5 entry, whose "@" value is the position
        // before it. The release adds code 4 and then code 8, both at the final position.
        QTest::newRow("rightwards") << u"HBar"_s << QList<int>{12, 15, 19}
                                    << QStringList{"HBar 5 12 @10", "HBar 5 15 @12", "HBar 5 19 @15", "HBar 4 19 @19", "HBar 8 19 @19"};
        // Ending where the drag began does not suppress the closing codes 4 and 8.
        QTest::newRow("there and back") << u"HBar"_s << QList<int>{13, 7, 10}
                                        << QStringList{"HBar 5 13 @10", "HBar 5 7 @13", "HBar 5 10 @7", "HBar 4 10 @10", "HBar 8 10 @10"};
        QTest::newRow("to both ends") << u"HBar"_s << QList<int>{0, 20}
                                      << QStringList{"HBar 5 0 @10", "HBar 5 20 @0", "HBar 4 20 @20", "HBar 8 20 @20"};
        QTest::newRow("vertical, downwards") << u"VBar"_s << QList<int>{11, 16}
                                             << QStringList{"VBar 5 11 @10", "VBar 5 16 @11", "VBar 4 16 @16", "VBar 8 16 @16"};
    }

    void thumbDrag()
    {
        QFETCH(QString, barName);
        QFETCH(QList<int>, through);
        QFETCH(QStringList, expected);
        TScrollBar* b = bar(barName);
        QWindow* w = WindowOf(b);
        // Grabbed at its centre; each move puts the thumb's centre where the style draws it for the wanted position.
        QTest::mousePress(w, Qt::LeftButton, {}, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, 10).center()));
        // Proves that the press caught the thumb; on the trough it would have paged instead.
        QVERIFY(b->isSliderDown());
        for (int p : through)
            QTest::mouseMove(w, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, p).center()));
        // The position follows during the drag, before the button is released.
        QCOMPARE(b->Position(), through.last());
        // Released where the last move ended, so that the release brings no further track entry.
        QTest::mouseRelease(w, Qt::LeftButton, {}, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, through.last()).center()));
        QCOMPARE(form_->Log, expected);
        QCOMPARE(b->Position(), through.last());
    }

    void dragWithinOnePositionIsNoTrack()
    {
        // A move that leaves the thumb on the same position notifies nothing.
        TScrollBar* b = form_->HBar;
        QWindow* w = WindowOf(b);
        const QPoint grab = WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, 10).center());
        QTest::mousePress(w, Qt::LeftButton, {}, grab);
        // The move must stay too short to reach the next position, or a code 5 entry would appear.
        QTest::mouseMove(w, grab + QPoint(1, 0));
        QTest::mouseMove(w, grab);
        QTest::mouseRelease(w, Qt::LeftButton, {}, grab);
        QCOMPARE(form_->Log, QStringList({"HBar 4 10 @10", "HBar 8 10 @10"}));
    }

    void handlerAnswer_data()
    {
        // Each row replaces the offered position for one code only; the other codes pass
        // unchanged.
        QTest::addColumn<Act>("action");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("answerCode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("finalPosition");
        QTest::newRow("line step sent elsewhere")
            << Act::Key << Qt::Key_Right << int(scLineDown) << 4 << QStringList{"HBar 1 11 @10", "HBar 8 4 @4"} << 4;
        // A handler refuses a step by answering with the position the bar already has.
        QTest::newRow("page step refused") << Act::TroughAdd << Qt::Key_unknown << int(scPageDown) << 10
                                           << QStringList{"HBar 3 15 @10", "HBar 8 10 @10"} << 10;
        // 500 is brought down to Max, so the end-scroll reports 20.
        QTest::newRow("answer above Max is clamped")
            << Act::Key << Qt::Key_Left << int(scLineUp) << 500 << QStringList{"HBar 0 9 @10", "HBar 8 20 @20"} << 20;
        QTest::newRow("answer below Min is clamped")
            << Act::ArrowAdd << Qt::Key_unknown << int(scLineDown) << -3 << QStringList{"HBar 1 11 @10", "HBar 8 0 @0"} << 0;
        // The answer is given to the last notification, so no log entry shows it: the log ends at
        // 20 while the bar finishes at 7.
        QTest::newRow("end-scroll moves the bar")
            << Act::Key << Qt::Key_End << int(scEndScroll) << 7 << QStringList{"HBar 7 20 @10", "HBar 8 20 @20"} << 7;
        QTest::newRow("thumb position replaced")
            << Act::ThumbClick << Qt::Key_unknown << int(scPosition) << 2 << QStringList{"HBar 4 10 @10", "HBar 8 2 @2"} << 2;
    }

    void handlerAnswer()
    {
        QFETCH(Act, action);
        QFETCH(Qt::Key, key);
        QFETCH(int, answerCode);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        QFETCH(int, finalPosition);
        // Captures this function's locals by reference, so it must not be called after the
        // function returns; cleanup destroys the form, and this callback with it, before the next
        // row.
        form_->Answer = [&](TScrollCode code, int& pos) {
            if (code == answerCode)
                pos = answer;
        };
        act(form_->HBar, action, key);
        QCOMPARE(form_->Log, expected);
        QCOMPARE(form_->HBar->Position(), finalPosition);
        // Qt keeps the slider position apart from the value, so this checks that the thumb agrees
        // with the answered position too.
        QCOMPARE(form_->HBar->sliderPosition(), finalPosition);
    }

    void trackAnswerMovesTheThumb()
    {
        // A handler that snaps the thumb to even positions while it is dragged.
        form_->Answer = [](TScrollCode code, int& pos) {
            if (code == scTrack)
                pos -= pos % 2;
        };
        TScrollBar* b = form_->HBar;
        QWindow* w = WindowOf(b);
        QTest::mousePress(w, Qt::LeftButton, {}, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, 10).center()));
        QTest::mouseMove(w, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, 13).center()));
        // 13 is offered and 13 - 1 = 12 is kept, so the next track entry reads "@12".
        QCOMPARE(b->Position(), 12);
        QTest::mouseMove(w, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, 17).center()));
        QCOMPARE(b->Position(), 16);
        // The pointer is at the place for 17 while the bar stands at 16. The position code must
        // report the snapped 16, although the handler leaves that code alone.
        QTest::mouseRelease(w, Qt::LeftButton, {}, WindowPoint(b, ScrollBarPart(b, QStyle::SC_ScrollBarSlider, 17).center()));
        QCOMPARE(form_->Log, QStringList({"HBar 5 13 @10", "HBar 5 17 @12", "HBar 4 16 @16", "HBar 8 16 @16"}));
    }

    void programWritesAreSilent()
    {
        TScrollBar* b = form_->HBar;
        b->SetPosition(3);
        b->SetParams(17, 0, 20);
        // 40 lies above the new Max and -5 below Min: writes that need clamping must stay as
        // silent as the others.
        b->SetParams(40, 0, 30);
        b->SetPosition(-5);
        QCOMPARE(b->Position(), 0);
        b->SetParams(5, 2, 8);
        QCOMPARE(b->Position(), 5);
        QVERIFY(form_->Log.isEmpty());
        // The first notification afterwards starts from the written position.
        b->SetFocus();
        Key(form_.get(), Qt::Key_Right);
        QCOMPARE(form_->Log, QStringList({"HBar 1 6 @5", "HBar 8 6 @6"}));
    }

    void takesFocusByTabAndClick()
    {
        form_->Button1->SetFocus();
        QTRY_COMPARE(FocusedName(), u"Button1"_s);
        // Button1 is last in the tab order, so Tab wraps round to HBar, the first.
        Key(form_.get(), Qt::Key_Tab);
        QCOMPARE(FocusedName(), u"HBar"_s);
        form_->Button1->SetFocus();
        // This click also pages the bar from 10 to 15. That is why the log is cleared before the
        // key test, and why the Down key starts from 15.
        ClickAt(form_->VBar, partCentre(form_->VBar, QStyle::SC_ScrollBarAddPage));
        QCOMPARE(FocusedName(), u"VBar"_s);
        // With the focus on a bar, the arrow keys scroll it instead of moving the focus.
        form_->Log.clear();
        Key(form_.get(), Qt::Key_Down);
        QCOMPARE(FocusedName(), u"VBar"_s);
        QCOMPARE(form_->Log, QStringList({"VBar 1 16 @15", "VBar 8 16 @16"}));
    }

    void noContextMenu()
    {
        // A right click opens nothing and scrolls nothing.
        bool popupSeen = false;
        QTimer watch;
        // A popup menu may run its own event loop and hold up the click that opened it. The zero
        // timer fires inside such a loop as well, notes the popup and closes it, so the test fails
        // instead of hanging.
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popupSeen = true;
                popup->close();
            }
        });
        watch.start(0);
        TScrollBar* b = form_->HBar;
        ClickAt(b, partCentre(b, QStyle::SC_ScrollBarAddPage), Qt::RightButton);
        ClickAt(b, partCentre(b, QStyle::SC_ScrollBarSlider), Qt::RightButton);
        // Gives the timer a turn after the last click, to catch a popup that came up without
        // blocking.
        QCoreApplication::processEvents();
        QVERIFY(!popupSeen);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(form_->Log.isEmpty());
        QCOMPARE(b->Position(), 10);
    }
};

QTEST_MAIN(ScrollBarTest)
#include "tst_scrollbar.moc"
