// SPDX-License-Identifier: GPL-3.0-or-later
// A colour typed by hand: Ctrl+K or "Enter a color…" opens a small dialog over the main window, whose line
// field takes any colour form the readers take; Enter puts it in the edited slot as one undo step, Escape
// leaves everything as it was. Driven as a user meets it: keys through the window system, on the real windows.
#include "expectedtexts.h"
#include "programfixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

TColorEntryDialog* dialog()
{
    return Form1->ColorEntry;
}

bool dialogShown()
{
    return dialog() && dialog()->isVisible();
}

QString fieldText()
{
    return dialog()->Field()->text();
}

// A key as the window system delivers it, to a window: to its focused control, unless a modal window keeps
// it from the window.
void press(QWidget* window, Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(window->windowHandle(), k, mods);
}

// Text typed into a window, one key at a time.
void type(QWindow* window, const QString& text, Qt::KeyboardModifiers mods = {})
{
    for (QChar c : text)
        QTest::keyClick(window, char(c.toLatin1()), mods);
}

void type(QWidget* window, const QString& text, Qt::KeyboardModifiers mods = {})
{
    type(window->windowHandle(), text, mods);
}

// Opens the dialog with Ctrl+K on the main window; false when it did not open, active, at once.
bool openByKey()
{
    press(Form1, Qt::Key_K, Qt::ControlModifier);
    // Opened before the key returned: no wait for the dialog to show.
    if (!dialogShown())
        return false;
    return QTest::qWaitForWindowActive(dialog());
}

// Replaces the whole field with text, as a user does who selects everything and types over it.
void retype(const QString& text)
{
    press(dialog(), Qt::Key_A, Qt::ControlModifier);
    press(dialog(), Qt::Key_Delete);
    QTest::keyClicks(dialog()->Field(), text);
}

void chooseEnglish()
{
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    QVERIFY(Form1->RadioButton7->Checked());
}

QAccessibleInterface* accessibleOf(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

// Opens the field's own menu with the right button, as the window system delivers it.
QMenu* openFieldMenu()
{
    const QPoint at = dialog()->Field()->mapTo(dialog(), QPoint(10, dialog()->Field()->height() / 2));
    QTest::mouseClick(dialog()->windowHandle(), Qt::RightButton, {}, at);
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
        return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The menu's entries as "text (grey)", a separator as "-".
QStringList entriesOf(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? u"-"_s : a->text() + (a->isEnabled() ? QString() : u" (grey)"_s));
    return out;
}

QAction* entryOf(const QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Clicks the entry, which closes the menu; false when there is no such entry or the menu stays.
bool choose(QMenu* menu, const QString& text)
{
    QAction* a = entryOf(menu, text);
    if (!a)
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); });
}

} // namespace

class tst_TypedColor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithTheEditedColourSelected_data();
    void opensWithTheEditedColourSelected();
    void opensFromTheMenuAndReturnsAtOnce();
    void everyColourFormGoesInTheEditedSlot_data();
    void everyColourFormGoesInTheEditedSlot();
    void textThatIsNoColourSaysWhy_data();
    void textThatIsNoColourSaysWhy();
    void escapeCancelAndCloseChangeNothing_data();
    void escapeCancelAndCloseChangeNothing();
    void anEnteredColourIsOneUndoStep();
    void lettersAreTextNotTheWindowsKeys_data();
    void lettersAreTextNotTheWindowsKeys();
    void keyboardOnly();
    void screenReadersReadTheDialog();
    void pasteGoesThroughTheWindowsRead();
    void aPastesNoticeSpeaksOfTheTextItWasAskedFor_data();
    void aPastesNoticeSpeaksOfTheTextItWasAskedFor();
    void aPasteTheFieldCannotHoldIsCutAndSaysSo_data();
    void aPasteTheFieldCannotHoldIsCutAndSaysSo();
    void pastedTabsAndLineBreaksAreSpaces_data();
    void pastedTabsAndLineBreaksAreSpaces();
    void theFieldsOwnMenu_data();
    void theFieldsOwnMenu();

private:
    ProgramFixture program_;
};

void tst_TypedColor::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    QGuiApplication::clipboard()->clear();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_TypedColor::cleanup()
{
    program_.Finish();
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
}

void tst_TypedColor::opensWithTheEditedColourSelected_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Italian") << false << u"Inserisci un colore"_s << u"Colore (#RRGGBB, nome, rgb(), hsl()):"_s << u"OK"_s << u"Annulla"_s;
    QTest::newRow("English") << true << u"Enter a color"_s << u"Color (#RRGGBB, name, rgb(), hsl()):"_s << u"OK"_s << u"Cancel"_s;
}

void tst_TypedColor::opensWithTheEditedColourSelected()
{
    QFETCH(bool, english);
    QFETCH(QString, title);
    if (english)
        chooseEnglish();
    // The unvisited link, blue at start.
    QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
    QVERIFY(openByKey());
    QCOMPARE(dialog()->windowTitle(), title);
    QCOMPARE(dialog()->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog()->parentWidget(), static_cast<QWidget*>(Form1));
    QVERIFY(dialog()->isWindow());
    const QLabel* prompt = dialog()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(prompt);
    QTEST(prompt->text(), "prompt");
    QTEST(dialog()->OkButton()->text(), "ok");
    QTEST(dialog()->CancelButton()->text(), "cancel");
    // The edited colour's #RRGGBB, all selected, the focus in the field: typing replaces it.
    QCOMPARE(fieldText(), u"#0000FF"_s);
    QCOMPARE(dialog()->Field()->selectedText(), u"#0000FF"_s);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->Field()));
    QCOMPARE(dialog()->SampleColor(), std::optional<TColor>(clBlue));
    QVERIFY(dialog()->OkButton()->isEnabled());
    QCOMPARE(dialog()->Message(), QString());
    // The sample shows the colour as typed.
    QTest::keyClicks(dialog()->Field(), u"#0f0"_s);
    QCOMPARE(fieldText(), u"#0f0"_s);
    const QImage sample = dialog()->Sample()->grab().toImage();
    QCOMPARE(sample.pixelColor(sample.rect().center()), QColor(0, 255, 0));
    // Opened again, it starts from the edited colour again, whatever was typed before.
    press(dialog(), Qt::Key_Escape);
    QTRY_VERIFY(!dialogShown());
    QVERIFY(openByKey());
    QCOMPARE(fieldText(), u"#0000FF"_s);
    QCOMPARE(dialog()->Field()->selectedText(), u"#0000FF"_s);
    QCOMPARE(dialog()->windowTitle(), title);
}

void tst_TypedColor::opensFromTheMenuAndReturnsAtOnce()
{
    // A dialog that waited in a loop of its own would see this timer go off inside that loop, and be closed by it.
    int loopLevelAtTimer = -1;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [&] {
        loopLevelAtTimer = int(QThread::currentThread()->loopLevel());
        if (dialog())
            dialog()->reject();
    });
    guard.start(0);
    Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QCOMPARE(Form1->EnterColorItem->MenuAction()->text(), u"Inserisci un colore…"_s);
    Form1->EnterColorItem->MenuAction()->trigger();
    // Back from the handler with the dialog on show, before any event was delivered.
    QCOMPARE(loopLevelAtTimer, -1);
    QVERIFY(dialogShown());
    QCOMPARE(fieldText(), u"#000000"_s);
    QTRY_COMPARE(loopLevelAtTimer, 0);
    QTRY_VERIFY(!dialogShown());
}

void tst_TypedColor::everyColourFormGoesInTheEditedSlot_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("html");
    QTest::newRow("#RGB") << u"#F80"_s << u"FF8800"_s;
    QTest::newRow("RRGGBB without #") << u"12ab9C"_s << u"12AB9C"_s;
    QTest::newRow("#RRGGBBAA opaque") << u"#abcdefFF"_s << u"ABCDEF"_s;
    QTest::newRow("name, any case") << u"Navy"_s << u"000080"_s;
    QTest::newRow("a name of the 148") << u"rebeccapurple"_s << u"663399"_s;
    QTest::newRow("rgb() spaces") << u"rgb(255 128 0)"_s << u"FF8000"_s;
    QTest::newRow("rgb() percentages") << u"rgb(100%, 0%, 50%)"_s << u"FF0080"_s;
    QTest::newRow("rgba() opaque") << u"rgba(0, 255, 0, 1)"_s << u"00FF00"_s;
    QTest::newRow("hsl()") << u"hsl(120, 100%, 25%)"_s << u"008000"_s;
    QTest::newRow("hsl() deg, spaces around") << u"  hsl(240deg 100% 50%)  "_s << u"0000FF"_s;
}

void tst_TypedColor::everyColourFormGoesInTheEditedSlot()
{
    QFETCH(QString, typed);
    QFETCH(QString, html);
    // The background, so that the colour lands in BGCOLOR and the other four stay.
    QTest::mouseClick(Form1->RadioButton5, Qt::LeftButton);
    QVERIFY(openByKey());
    QTest::keyClicks(dialog()->Field(), typed);
    QCOMPARE(fieldText(), typed);
    QCOMPARE(dialog()->Message(), QString());
    QVERIFY(dialog()->OkButton()->isEnabled());
    QCOMPARE(dialog()->Field()->accessibleDescription(), u"#"_s + html);
    press(dialog(), Qt::Key_Return);
    QVERIFY(!dialogShown());
    const int r = html.mid(0, 2).toInt(nullptr, 16), g = html.mid(2, 2).toInt(nullptr, 16), b = html.mid(4, 2).toInt(nullptr, 16);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#"_s + html + u" TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    QCOMPARE(Form1->Panel1->Color(), TColor(r | g << 8 | b << 16));
    // The bars and the value labels show the new colour's components, as after a swatch.
    QCOMPARE((QList<int>{Form1->RedBar->Position(), Form1->GreenBar->Position(), Form1->BlueBar->Position()}), (QList<int>{r, g, b}));
    QCOMPARE((QStringList{Form1->RLabel->Caption(), Form1->GLabel->Caption(), Form1->BLabel->Caption()}),
             (QStringList{QString::number(r), QString::number(g), QString::number(b)}));
    QCOMPARE(ColorState.EditSlot, slBackground);
    // The focus is back where it was.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton5));
}

void tst_TypedColor::textThatIsNoColourSaysWhy_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    const QString empty[] = {u"Scrivi un colore."_s, u"Type a color."_s};
    const QString unknown[] = {u"Colore sconosciuto: scrivi #RGB, #RRGGBB, RRGGBB, un nome CSS, rgb() o hsl()."_s,
                               u"Unknown color: write #RGB, #RRGGBB, RRGGBB, a CSS name, rgb() or hsl()."_s};
    const QString malformed[] = {
        u"Colore scritto in modo non valido: rgb() vuole tre numeri o tre percentuali, hsl() una tinta, una saturazione e una luminosità."_s,
        u"Color not written correctly: rgb() takes three numbers or three percentages, hsl() a hue, a saturation and a lightness."_s};
    const QString transparent[] = {u"Colore trasparente: i colori di una pagina sono opachi."_s,
                                   u"Transparent color: a page's colors are opaque."_s};
    for (int l = 0; l < 2; ++l) {
        const char* lang = l ? "en" : "it";
        QTest::addRow("%s: nothing", lang) << bool(l) << QString() << empty[l];
        QTest::addRow("%s: spaces only", lang) << bool(l) << u"   "_s << empty[l];
        QTest::addRow("%s: no name", lang) << bool(l) << u"navvy"_s << unknown[l];
        QTest::addRow("%s: five digits", lang) << bool(l) << u"#12345"_s << unknown[l];
        QTest::addRow("%s: a tag is not one colour", lang) << bool(l) << u"<body text=navy>"_s << unknown[l];
        QTest::addRow("%s: rgb() short of a value", lang) << bool(l) << u"rgb(1, 2)"_s << malformed[l];
        QTest::addRow("%s: hsl() short of a value", lang) << bool(l) << u"hsl(120, 100%)"_s << malformed[l];
        QTest::addRow("%s: transparent", lang) << bool(l) << u"transparent"_s << transparent[l];
        QTest::addRow("%s: half transparent", lang) << bool(l) << u"#FF000080"_s << transparent[l];
    }
}

void tst_TypedColor::textThatIsNoColourSaysWhy()
{
    QFETCH(bool, english);
    QFETCH(QString, typed);
    QFETCH(QString, why);
    if (english)
        chooseEnglish();
    QVERIFY(openByKey());
    retype(typed);
    QCOMPARE(fieldText(), typed);
    QCOMPARE(dialog()->Message(), why);
    // On show whole, in the room the dialog keeps for it.
    const QLabel* line = dialog()->MessageLine();
    QVERIFY(line->isVisible());
    QVERIFY2(line->heightForWidth(line->width()) <= line->height(),
             qPrintable(u"%1 > %2"_s.arg(line->heightForWidth(line->width())).arg(line->height())));
    QCOMPARE(dialog()->SampleColor(), std::nullopt);
    QVERIFY(!dialog()->OkButton()->isEnabled());
    // Screen readers hear it as the field's description.
    QCOMPARE(dialog()->Field()->accessibleDescription(), why);
    QCOMPARE(dialog()->Sample()->accessibleDescription(), english ? u"No color"_s : u"Nessun colore"_s);
    // Enter and OK put nothing anywhere; the dialog stays.
    press(dialog(), Qt::Key_Return);
    press(dialog(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::mouseClick(dialog()->OkButton(), Qt::LeftButton);
    QVERIFY(dialogShown());
    QCOMPARE(ShownTag(Form1), DefaultTag);
    // A colour again, and the message goes.
    retype(u"teal"_s);
    QCOMPARE(dialog()->Message(), QString());
    QVERIFY(dialog()->OkButton()->isEnabled());
    press(dialog(), Qt::Key_Return);
    QVERIFY(!dialogShown());
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#008080 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
}

void tst_TypedColor::escapeCancelAndCloseChangeNothing_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Escape") << 0;
    QTest::newRow("Cancel clicked") << 1;
    QTest::newRow("Cancel by Tab and Space") << 2;
    QTest::newRow("the window closed") << 3;
}

void tst_TypedColor::escapeCancelAndCloseChangeNothing()
{
    QFETCH(int, way);
    QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton); // visited, #800080
    const std::size_t steps = ColorHistory.UndoCount();
    QVERIFY(openByKey());
    QTest::keyClicks(dialog()->Field(), u"yellow"_s);
    switch (way) {
    case 0: press(dialog(), Qt::Key_Escape); break;
    case 1: QTest::mouseClick(dialog()->CancelButton(), Qt::LeftButton); break;
    case 2:
        press(dialog(), Qt::Key_Tab);
        press(dialog(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->CancelButton()));
        press(dialog(), Qt::Key_Space);
        break;
    default: dialog()->close(); break;
    }
    QTRY_VERIFY(!dialogShown());
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QCOMPARE(ColorState.EditSlot, slVisitedLink);
    QCOMPARE(Form1->RedBar->Position(), 0x80);
    QCOMPARE(Form1->BlueBar->Position(), 0x80);
    QCOMPARE(ColorHistory.UndoCount(), steps);
    QVERIFY(!ColorHistory.CanUndo());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton3));
    // The window takes its keys again: S chooses the unvisited link.
    press(Form1, Qt::Key_S);
    QCOMPARE(ColorState.EditSlot, slLink);
}

void tst_TypedColor::anEnteredColourIsOneUndoStep()
{
    const QString orangeText = u"<BODY BGCOLOR=#C0C0C0 TEXT=#FFA500 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s;
    QVERIFY(openByKey());
    retype(u"orange"_s);
    press(dialog(), Qt::Key_Return);
    QCOMPARE(ShownTag(Form1), orangeText);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1));
    // The same colour again is no step.
    QVERIFY(openByKey());
    QCOMPARE(fieldText(), u"#FFA500"_s);
    press(dialog(), Qt::Key_Return);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1));
    // A slider step after it is a step of its own, not part of the typed one.
    Form1->RedBar->SetFocus();
    press(Form1, Qt::Key_Left);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#FEA500 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    press(Form1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), orangeText);
    press(Form1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QCOMPARE((QList<int>{Form1->RedBar->Position(), Form1->GreenBar->Position(), Form1->BlueBar->Position()}), (QList<int>{0, 0, 0}));
    QVERIFY(!ColorHistory.CanUndo());
    press(Form1, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), orangeText);
    QCOMPARE((QList<int>{Form1->RedBar->Position(), Form1->GreenBar->Position(), Form1->BlueBar->Position()}),
             (QList<int>{0xFF, 0xA5, 0x00}));
}

void tst_TypedColor::lettersAreTextNotTheWindowsKeys_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Italian") << false;
    QTest::newRow("English") << true;
}

void tst_TypedColor::lettersAreTextNotTheWindowsKeys()
{
    QFETCH(bool, english);
    if (english)
        chooseEnglish();
    QGuiApplication::clipboard()->setText(u"untouched"_s);
    bool exited = false;
    Form1->Button3->OnClick = [&exited](TObject*) { exited = true; };
    Form1->RedBar->SetFocus();
    QVERIFY(openByKey());
    // Every letter the window's captions mark: C copies, E ends, I and N switch the language, T, S, V, L, B
    // choose the colour to edit. In the dialog they are text, with Shift too.
    const QString letters = u"ceintsvlb"_s;
    type(dialog(), letters);
    type(dialog(), letters.toUpper(), Qt::ShiftModifier);
    QCOMPARE(fieldText(), letters + letters.toUpper());
    // With Alt, and sent to the main window itself while the dialog is open, they do nothing there either.
    type(dialog(), letters, Qt::AltModifier);
    type(Form1, letters);
    type(Form1, letters, Qt::AltModifier);
    // Nor when the user turns to the main window: a click there reaches none of its controls, and the letters
    // go wherever the keyboard is now.
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, Form1->RadioButton2->mapTo(Form1, QPoint(8, 8)));
    Form1->activateWindow();
    QCoreApplication::processEvents();
    QVERIFY(QGuiApplication::focusWindow());
    type(QGuiApplication::focusWindow(), letters);
    press(Form1, Qt::Key_K, Qt::ControlModifier);
    press(Form1, Qt::Key_Menu);
    QVERIFY(!Form1->PopupMenu1->Shown());
    QVERIFY(!exited);
    QCOMPARE(ColorState.EditSlot, slText);
    QVERIFY(Form1->RadioButton1->Checked());
    QCOMPARE(Form1->RadioButton7->Checked(), english);
    QCOMPARE(Form1->RadioButton6->Checked(), !english);
    QCOMPARE(Form1->RadioButton1->Caption(), english ? u"Normal &text"_s : u"&Testo normale"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"untouched"_s);
    QVERIFY(AboutBox->isHidden());
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QVERIFY(dialogShown());
    QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->RedBar));
    // Closed, the window's letters act again.
    press(dialog(), Qt::Key_Escape);
    QTRY_VERIFY(!dialogShown());
    press(Form1, Qt::Key_B);
    QCOMPARE(ColorState.EditSlot, slBackground);
    press(Form1, Qt::Key_E);
    QVERIFY(exited);
}

void tst_TypedColor::keyboardOnly()
{
    // Ctrl+K, type, Tab round the dialog, Enter on OK; then Ctrl+K, Tab to Cancel and Enter there.
    Form1->GreenBar->SetFocus();
    QVERIFY(openByKey());
    type(dialog(), u"lime"_s);
    QList<QWidget*> visited;
    for (int i = 0; i < 3; ++i) {
        press(dialog(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, (QList<QWidget*>{dialog()->OkButton(), dialog()->CancelButton(), dialog()->Field()}));
    press(dialog(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->CancelButton()));
    press(dialog(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->OkButton()));
    press(dialog(), Qt::Key_Return);
    QVERIFY(!dialogShown());
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#00FF00 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->GreenBar));
    // The focus starts in the field again, and Enter on Cancel cancels.
    QVERIFY(openByKey());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog()->Field()));
    type(dialog(), u"red"_s);
    press(dialog(), Qt::Key_Tab);
    press(dialog(), Qt::Key_Tab);
    press(dialog(), Qt::Key_Return);
    QVERIFY(!dialogShown());
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#00FF00 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
}

void tst_TypedColor::screenReadersReadTheDialog()
{
    chooseEnglish();
    QVERIFY(openByKey());
    QAccessibleInterface* window = accessibleOf(dialog());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), u"Enter a color"_s);
    QCOMPARE(window->text(QAccessible::Description), u"Enter puts the color written in the color being edited, Escape cancels."_s);
    // Each part by its role, name and description, as a reader walks the dialog.
    QStringList parts;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* c = window->child(i);
        if (c->state().invisible)
            continue;
        parts << u"%1|%2|%3"_s.arg(int(c->role())).arg(c->text(QAccessible::Name), c->text(QAccessible::Description));
    }
    const QStringList expected = {
        u"%1|Color (#RRGGBB, name, rgb(), hsl()):|"_s.arg(int(QAccessible::StaticText)),
        u"%1|Color|#000000"_s.arg(int(QAccessible::EditableText)),
        u"%1|Sample|#000000"_s.arg(int(QAccessible::Graphic)),
        u"%1||"_s.arg(int(QAccessible::StaticText)),
        u"%1|OK|"_s.arg(int(QAccessible::Button)),
        u"%1|Cancel|"_s.arg(int(QAccessible::Button)),
    };
    QCOMPARE(parts, expected);
    // The field's value is the text typed; the message line says why it is no colour.
    QAccessibleInterface* field = accessibleOf(dialog()->Field());
    retype(u"rgb(300"_s);
    QCOMPARE(field->text(QAccessible::Value), u"rgb(300"_s);
    const QString why =
        u"Color not written correctly: rgb() takes three numbers or three percentages, hsl() a hue, a saturation and a lightness."_s;
    QCOMPARE(field->text(QAccessible::Description), why);
    QCOMPARE(accessibleOf(dialog()->MessageLine())->text(QAccessible::Name), why);
    QCOMPARE(accessibleOf(dialog()->Sample())->text(QAccessible::Description), u"No color"_s);
    QVERIFY(accessibleOf(dialog()->OkButton())->state().disabled);
}

void tst_TypedColor::pasteGoesThroughTheWindowsRead()
{
    QGuiApplication::clipboard()->setText(u"navy\n"_s);
    QVERIFY(openByKey());
    // Ctrl+V, Shift+Insert and the field's menu all ask the window's read of the clipboard, and nothing else
    // pastes: with that read held back, the field stays as it was.
    int asked = 0;
    const TNotifyEvent read = dialog()->OnPaste;
    dialog()->OnPaste = [&asked](TObject*) { ++asked; };
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    press(dialog(), Qt::Key_Insert, Qt::ShiftModifier);
    QMenu* menu = openFieldMenu();
    QVERIFY(menu);
    QVERIFY(entryOf(menu, u"Incolla"_s) && entryOf(menu, u"Incolla"_s)->isEnabled());
    QVERIFY(choose(menu, u"Incolla"_s));
    QCOMPARE(asked, 3);
    QCOMPARE(fieldText(), u"#000000"_s);
    // Let through, the read puts the clipboard's text over the selection, its line break a space.
    dialog()->OnPaste = read;
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fieldText(), u"navy "_s);
    QCOMPARE(dialog()->SampleColor(), std::optional<TColor>(clNavy));
    // A paste is one step of the field's own undo.
    press(dialog(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fieldText(), u"#000000"_s);
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    // With no text on the clipboard, the line under the field says so and the colour typed stands.
    QGuiApplication::clipboard()->clear();
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fieldText(), u"navy "_s);
    QCOMPARE(dialog()->Message(), u"Negli appunti non c'è testo."_s);
    QVERIFY(dialog()->OkButton()->isEnabled());
    press(dialog(), Qt::Key_Return);
    QVERIFY(!dialogShown());
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#000080 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
}

void tst_TypedColor::aPastesNoticeSpeaksOfTheTextItWasAskedFor_data()
{
    QTest::addColumn<bool>("typedMeanwhile");
    QTest::newRow("the text as it was") << false;
    QTest::newRow("a letter typed while the paste waits") << true;
}

void tst_TypedColor::aPastesNoticeSpeaksOfTheTextItWasAskedFor()
{
    QFETCH(bool, typedMeanwhile);
    QVERIFY(openByKey());
    retype(u"zzz"_s);
    const QString unknown = u"Colore sconosciuto: scrivi #RGB, #RRGGBB, RRGGBB, un nome CSS, rgb() o hsl()."_s;
    QCOMPARE(dialog()->Message(), unknown);
    // The read held back: its answer comes later, as a silent owner's does.
    const TNotifyEvent read = dialog()->OnPaste;
    dialog()->OnPaste = [](TObject*) {};
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    dialog()->OnPaste = read;
    if (typedMeanwhile)
        type(dialog(), u"q"_s);
    const QString silent = u"Gli appunti non rispondono."_s;
    dialog()->ShowNotice(silent);
    const QString said = typedMeanwhile ? unknown : silent;
    QCOMPARE(fieldText(), typedMeanwhile ? u"zzzq"_s : u"zzz"_s);
    QCOMPARE(dialog()->Message(), said);
    QCOMPARE(accessibleOf(dialog()->Field())->text(QAccessible::Description), said);
    QCOMPARE(accessibleOf(dialog()->MessageLine())->text(QAccessible::Name), said);
}

void tst_TypedColor::aPasteTheFieldCannotHoldIsCutAndSaysSo_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    // A line field holds at most 32,767 characters; the paste replaces the selected text.
    QTest::newRow("the most it holds") << false << 32767 << false;
    QTest::newRow("one more") << false << 32768 << true;
    QTest::newRow("1 MB") << false << 1024 * 1024 << true;
    QTest::newRow("1 MB, English") << true << 1024 * 1024 << true;
}

void tst_TypedColor::aPasteTheFieldCannotHoldIsCutAndSaysSo()
{
    QFETCH(bool, english);
    QFETCH(int, length);
    QFETCH(bool, cut);
    if (english)
        chooseEnglish();
    QVERIFY(openByKey());
    // Spaces after a colour: what the field keeps still names it.
    QGuiApplication::clipboard()->setText(u"navy"_s + QString(length - 4, u' '));
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fieldText().size(), std::min(length, 32767));
    QVERIFY(fieldText().startsWith(u"navy "_s));
    const QString said = !cut      ? QString()
                         : english ? u"Pasted text cut: the field holds at most 32767 characters."_s
                                   : u"Testo incollato tagliato: il campo tiene al massimo 32767 caratteri."_s;
    QCOMPARE(dialog()->Message(), said);
    if (cut)
        QCOMPARE(accessibleOf(dialog()->Field())->text(QAccessible::Description), said);
    QCOMPARE(dialog()->SampleColor(), std::optional<TColor>(clNavy));
    // The next change of the text is what the line speaks of again.
    type(dialog(), u"x"_s);
    press(dialog(), Qt::Key_Backspace);
    QCOMPARE(dialog()->Message(), QString());
}

void tst_TypedColor::pastedTabsAndLineBreaksAreSpaces_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("field");
    QTest::newRow("a line break") << u"navy\n"_s << u"navy "_s;
    QTest::newRow("a tab on either side") << u"\tnavy\t"_s << u" navy "_s;
    QTest::newRow("CR LF") << u"navy\r\n"_s << u"navy  "_s;
    QTest::newRow("a tab between words") << u"rgb(0,\t0,\t128)"_s << u"rgb(0, 0, 128)"_s;
}

void tst_TypedColor::pastedTabsAndLineBreaksAreSpaces()
{
    // The colour would read the same with a tab kept, but the one-line field would show it and copy it on.
    QFETCH(QString, clipboard);
    QFETCH(QString, field);
    QGuiApplication::clipboard()->setText(clipboard);
    QVERIFY(openByKey());
    press(dialog(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fieldText(), field);
    QCOMPARE(dialog()->SampleColor(), std::optional<TColor>(clNavy));
    press(dialog(), Qt::Key_Escape);
    QVERIFY(!dialogShown());
}

void tst_TypedColor::theFieldsOwnMenu_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("Italian") << false << QStringList{u"Annulla (grey)"_s, u"Ripeti (grey)"_s, u"-"_s, u"Taglia"_s,         u"Copia"_s,
                                                     u"Incolla (grey)"_s, u"Elimina"_s,       u"-"_s, u"Seleziona tutto"_s};
    QTest::newRow("English") << true << QStringList{u"Undo (grey)"_s,  u"Redo (grey)"_s, u"-"_s, u"Cut"_s,       u"Copy"_s,
                                                    u"Paste (grey)"_s, u"Delete"_s,      u"-"_s, u"Select All"_s};
}

void tst_TypedColor::theFieldsOwnMenu()
{
    QFETCH(bool, english);
    QFETCH(QStringList, entries);
    if (english)
        chooseEnglish();
    QVERIFY(openByKey());
    // The whole text selected, nothing typed yet, nothing on the clipboard.
    QMenu* menu = openFieldMenu();
    QVERIFY(menu);
    QCOMPARE(entriesOf(menu), entries);
    // Copy puts the selection on the clipboard; the field keeps it.
    QVERIFY(choose(menu, entries[4]));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"#000000"_s);
    QCOMPARE(fieldText(), u"#000000"_s);
    // Cut takes it away, and the field says why what is left is no colour; Undo brings it back.
    menu = openFieldMenu();
    QVERIFY(menu);
    QVERIFY(entryOf(menu, entries[5].section(u' ', 0, 0))->isEnabled()); // Paste: text on the clipboard now
    QVERIFY(choose(menu, entries[3]));
    QCOMPARE(fieldText(), QString());
    QCOMPARE(dialog()->Message(), english ? u"Type a color."_s : u"Scrivi un colore."_s);
    menu = openFieldMenu();
    QVERIFY(menu);
    QCOMPARE(entriesOf(menu).mid(0, 2), (QStringList{entries[0].section(u' ', 0, 0), entries[1]}));
    QVERIFY(choose(menu, entries[0].section(u' ', 0, 0)));
    QCOMPARE(fieldText(), u"#000000"_s);
    // The menu's Escape closes the menu only; the dialog's Escape then closes the dialog.
    menu = openFieldMenu();
    QVERIFY(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(dialogShown());
    press(dialog(), Qt::Key_Escape);
    QTRY_VERIFY(!dialogShown());
}

QTEST_MAIN(tst_TypedColor)
#include "tst_typedcolor.moc"
