// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's fixes of the preview lines that read too faintly, and its entry for the colour-vision window: the
// entries in both languages, grey where they cannot act, each fix one undo step that keeps the slot being
// edited, the note where no colour can pass, the entry first on a line; by the keys of the menu alone.
#include "colortext.h"
#include "expectedtexts.h"
#include "menukeys.h"
#include "programfixture.h"

#include <QClipboard>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

void paste(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
}

bool openByKeys(Qt::Key k = Qt::Key_Menu, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
    return QTest::qWaitFor([] { return Form1->PopupMenu1->Shown(); }, 2000);
}

bool openOn(TControl* c)
{
    const QPoint inForm = c->Widget()->mapTo(Form1, QPoint(c->Width() / 2, c->Height() / 2));
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, inForm);
    return QTest::qWaitFor([] { return Form1->PopupMenu1->Shown(); }, 2000);
}

void closeMenu()
{
    while (QMenu* open = ActivePopup())
        open->close();
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
}

// The menu as it opens with the keys: the six entries of the colours, then this group.
QStringList menuByKeys()
{
    if (!openByKeys())
        return {u"no menu"_s};
    const QStringList entries = MenuEntries(Form1->PopupMenu1->Menu());
    closeMenu();
    return entries;
}

const QStringList ItalianColorEntries = {u"Copia il tag [Ctrl+C]"_s,
                                         u"Copia come"_s,
                                         u"> Regole CSS"_s,
                                         u"> Propriet\u00E0 personalizzate CSS"_s,
                                         u"> Variabili SCSS"_s,
                                         u"> JSON"_s,
                                         u"Incolla i colori [Ctrl+V] (grey)"_s,
                                         u"Inserisci un colore\u2026 [Ctrl+K]"_s,
                                         u"Preleva dallo schermo [Ctrl+D]"_s,
                                         u"Annulla [Ctrl+Z] (grey)"_s,
                                         u"Ripeti [Ctrl+Shift+Z; Ctrl+Y] (grey)"_s,
                                         u"(line)"_s};
const QStringList EnglishColorEntries = {u"Copy tag [Ctrl+C]"_s,
                                         u"Copy as"_s,
                                         u"> CSS rules"_s,
                                         u"> CSS custom properties"_s,
                                         u"> SCSS variables"_s,
                                         u"> JSON"_s,
                                         u"Paste colors [Ctrl+V] (grey)"_s,
                                         u"Enter a color\u2026 [Ctrl+K]"_s,
                                         u"Pick from screen [Ctrl+D]"_s,
                                         u"Undo [Ctrl+Z] (grey)"_s,
                                         u"Redo [Ctrl+Shift+Z; Ctrl+Y] (grey)"_s,
                                         u"(line)"_s};

// Which of the group's entries are grey, "1" for those that can act: the window's entry, the two fixes of
// all, the submenu and its four lines.
QString enabledOfGroup()
{
    if (!openByKeys())
        return u"no menu"_s;
    QString out;
    for (TMenuItem* item : {Form1->VisionItem, Form1->FixAllAAItem, Form1->FixAllAAAItem, Form1->FixLineItem})
        out += item->Enabled() ? u'1' : u'0';
    out += u' ';
    for (TMenuItem* item : Form1->FixLineItems)
        out += item->Enabled() ? u'1' : u'0';
    closeMenu();
    return out;
}

} // namespace

class tst_FixLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuInBothLanguages_data();
    void menuInBothLanguages();
    void keyboardSubmenuStartsOnAnEnabledLine_data();
    void keyboardSubmenuStartsOnAnEnabledLine();
    void greyWhereNothingCanAct_data();
    void greyWhereNothingCanAct();
    void fixAllIsOneUndoStep_data();
    void fixAllIsOneUndoStep();
    void fixOneLineKeepsTheSlotBeingEdited_data();
    void fixOneLineKeepsTheSlotBeingEdited();
    void aFixEndsASliderRun();
    void noColorCanPassLeavesANote_data();
    void noColorCanPassLeavesANote();
    void theLineUnderTheRightButtonComesFirst();

private:
    ProgramFixture program_;
};

void tst_FixLines::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    QGuiApplication::clipboard()->clear();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_FixLines::cleanup()
{
    closeMenu();
    program_.Finish();
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
}

void tst_FixLines::menuInBothLanguages_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("entries");
    // At start only the active link, red on silver at 2.20:1, fails AA; at AAA the links all fail.
    QTest::newRow("Italian") << false
                             << ItalianColorEntries + QStringList{u"Simula la visione dei colori\u2026"_s,
                                                                  u"Correggi tutto (AA)"_s,
                                                                  u"Correggi tutto (AAA)"_s,
                                                                  u"Correggi una riga (AA)"_s,
                                                                  u"> Test normale. (grey)"_s,
                                                                  u"> Link ad un sito non ancora visitato. (grey)"_s,
                                                                  u"> Link ad un sito gi\u00E0 visitato. (grey)"_s,
                                                                  u"> Link attivo."_s};
    QTest::newRow("English") << true
                             << EnglishColorEntries + QStringList{u"Simulate color vision\u2026"_s,
                                                                  u"Fix all (AA)"_s,
                                                                  u"Fix all (AAA)"_s,
                                                                  u"Fix one line (AA)"_s,
                                                                  u"> Normal text. (grey)"_s,
                                                                  u"> Link to unvisited site. (grey)"_s,
                                                                  u"> Link to visited site (grey)"_s,
                                                                  u"> Active link"_s};
}

void tst_FixLines::menuInBothLanguages()
{
    QFETCH(bool, english);
    QFETCH(QStringList, entries);
    // There and back, so that the captions are the ones the switch writes.
    key(Qt::Key_N);
    if (!english)
        key(Qt::Key_I);
    QCOMPARE(menuByKeys(), entries);
    // Shift+F10 opens the same.
    QVERIFY(openByKeys(Qt::Key_F10, Qt::ShiftModifier));
    QCOMPARE(MenuEntries(Form1->PopupMenu1->Menu()), entries);
}

void tst_FixLines::greyWhereNothingCanAct_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("at start: the active link fails AA, the links fail AAA") << QString() << u"1111 0001"_s;
    // Black on white 21:1, blue 8.59:1, purple 9.42:1, #767676 4.54:1.
    QTest::newRow("all pass AA, one fails AAA")
        << u"<body bgcolor=white text=black link=blue vlink=purple alink=#767676>"_s << u"1010 0000"_s;
    QTest::newRow("all pass AAA") << u"<body bgcolor=white text=black link=navy vlink=purple alink=#505050>"_s << u"1000 0000"_s;
    // Every line on its own ground: 1:1.
    QTest::newRow("all fail") << u"<body bgcolor=gray text=gray link=gray vlink=gray alink=gray>"_s << u"1111 1111"_s;
    QTest::newRow("only the text fails") << u"<body bgcolor=white text=#777777 link=blue vlink=purple alink=black>"_s << u"1111 1000"_s;
}

void tst_FixLines::greyWhereNothingCanAct()
{
    QFETCH(QString, page);
    QFETCH(QString, enabled);
    if (!page.isEmpty())
        paste(page);
    QCOMPARE(enabledOfGroup(), enabled);
    // A grey submenu does not open, whether Down reaches it or not.
    if (enabled.at(3) == u'0') {
        QVERIFY(openByKeys());
        DownTo(Form1->FixLineItem->MenuAction());
        QTest::keyClick(ActivePopup(), Qt::Key_Right);
        QCOMPARE(ActivePopup(), Form1->PopupMenu1->Menu());
        QVERIFY(!Form1->FixLineItem->SubMenu()->isVisible());
    }
}

void tst_FixLines::keyboardSubmenuStartsOnAnEnabledLine_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("first"); // the line highlighted first, 0 the text to 3 the active link
    QTest::newRow("start colours: the active link alone fails") << QString() << 3;
    QTest::newRow("the text and the visited link fail") << u"<body bgcolor=white text=#999999 link=black vlink=#AAAAAA alink=black>"_s << 0;
    QTest::newRow("the visited link first") << u"<body bgcolor=white text=black link=navy vlink=#AAAAAA alink=#BBBBBB>"_s << 2;
}

void tst_FixLines::keyboardSubmenuStartsOnAnEnabledLine()
{
    // Right on the submenu's entry opens it with its first line that can be fixed highlighted, never a grey one.
    QFETCH(QString, page);
    QFETCH(int, first);
    if (!page.isEmpty())
        paste(page);
    QVERIFY(openByKeys());
    DownTo(Form1->FixLineItem->MenuAction());
    QTest::keyClick(ActivePopup(), Qt::Key_Right);
    QMenu* lines = Form1->FixLineItem->SubMenu();
    QTRY_VERIFY(lines->isVisible());
    QTRY_COMPARE(ActivePopup(), lines);
    QTRY_COMPARE(lines->activeAction(), Form1->FixLineItems[std::size_t(first)]->MenuAction());
    QVERIFY(lines->activeAction()->isEnabled());
    QTest::keyClick(lines, Qt::Key_Escape);
    QTest::keyClick(ActivePopup(), Qt::Key_Escape);
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
}

void tst_FixLines::fixAllIsOneUndoStep_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("aaa");
    QTest::addColumn<QString>("fixed");
    // The nearest colours in OKLab that reach 4.5:1 or 7:1 against the ground, found by a search of the whole
    // cube written apart from the program's (Ottosson's OKLab, the WCAG luminance).
    QTest::newRow("start colours, AA") << QString() << false
                                       << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#A30107>"_s;
    QTest::newRow("start colours, AAA") << QString() << true
                                        << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0101B2 VLINK=#5C0066 ALINK=#6C0205>"_s;
    QTest::newRow("a navy page, every line moves")
        << u"<body bgcolor=navy>"_s << false << u"<BODY BGCOLOR=#000080 TEXT=#519481 LINK=#1C86FF VLINK=#C066C0 ALINK=#FF3B24>"_s;
}

void tst_FixLines::fixAllIsOneUndoStep()
{
    QFETCH(QString, page);
    QFETCH(bool, aaa);
    QFETCH(QString, fixed);
    if (!page.isEmpty())
        paste(page);
    const QString before = ShownTag(Form1);
    const std::size_t steps = ColorHistory.UndoCount();
    QVERIFY(openByKeys());
    QVERIFY(ChooseByKeys({}, (aaa ? Form1->FixAllAAAItem : Form1->FixAllAAItem)->MenuAction()));
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
    QCOMPARE(ShownTag(Form1), fixed);
    QCOMPARE(ColorHistory.UndoCount(), steps + 1);
    // The text is edited: the bars and labels show the fixed text.
    const TColor text = ColorState.SlotColors[slText];
    QCOMPARE(ShownComponents(Form1), u"%1 %2 %3 / %1 %2 %3"_s.arg(text & 0xFF).arg(text >> 8 & 0xFF).arg(text >> 16 & 0xFF));
    // Once fixed, there is nothing to fix at that level.
    QCOMPARE(enabledOfGroup().mid(aaa ? 2 : 1, 1), u"0"_s);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), before);
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), fixed);
}

void tst_FixLines::fixOneLineKeepsTheSlotBeingEdited_data()
{
    QTest::addColumn<char>("slotKey");
    QTest::addColumn<int>("line"); // 0 the normal text .. 3 the active link
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("components");
    // Silver links on silver: #684553 is the nearest that reaches 4.5:1.
    const QString silverLinks = u"<body link=silver vlink=silver>"_s;
    QTest::newRow("the active link, edited") << 'l' << 3 << QString()
                                             << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#A30107>"_s
                                             << u"163 1 7 / 163 1 7"_s;
    QTest::newRow("the active link, the text edited")
        << 't' << 3 << QString() << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#A30107>"_s << u"0 0 0 / 0 0 0"_s;
    QTest::newRow("the visited link, the background edited")
        << 'b' << 2 << silverLinks << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#C0C0C0 VLINK=#684553 ALINK=#FF0000>"_s
        << u"192 192 192 / 192 192 192"_s;
    QTest::newRow("the unvisited link, edited")
        << 's' << 1 << silverLinks << u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#684553 VLINK=#C0C0C0 ALINK=#FF0000>"_s
        << u"104 69 83 / 104 69 83"_s;
}

void tst_FixLines::fixOneLineKeepsTheSlotBeingEdited()
{
    QFETCH(char, slotKey);
    QFETCH(int, line);
    QFETCH(QString, page);
    QFETCH(QString, fixed);
    QFETCH(QString, components);
    if (!page.isEmpty())
        paste(page);
    key(Qt::Key(Qt::Key_A + (slotKey - 'a')));
    const TColorSlot slot = ColorState.EditSlot;
    const std::size_t steps = ColorHistory.UndoCount();
    // Shift+F10, Down to the submenu, Right, Down to the line, Return.
    QVERIFY(openByKeys(Qt::Key_F10, Qt::ShiftModifier));
    QVERIFY(ChooseByKeys({Form1->FixLineItem->MenuAction()}, Form1->FixLineItems[std::size_t(line)]->MenuAction()));
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
    QCOMPARE(ShownTag(Form1), fixed);
    QCOMPARE(ColorState.EditSlot, slot);
    QCOMPARE(ShownComponents(Form1), components);
    QCOMPARE(ColorHistory.UndoCount(), steps + 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ColorState.EditSlot, slot);
    QVERIFY(ShownTag(Form1) != fixed);
}

void tst_FixLines::aFixEndsASliderRun()
{
    // Three steps of the text's red bar are one step; the fix after them is another, and the steps after it a third.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RedBar));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right);
    Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QVERIFY(ChooseByKeys({}, Form1->FixAllAAItem->MenuAction()));
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#030000 LINK=#0000FF VLINK=#800080 ALINK=#A30107>"_s);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RedBar));
    key(Qt::Key_Right);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(3));
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#030000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
}

void tst_FixLines::noColorCanPassLeavesANote_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("note");
    // On gray no colour reaches 7:1: black gives 5.32:1, white 3.95:1.
    QTest::newRow("Italian") << false << u"Nessun colore raggiunge 7:1 su questo sfondo."_s;
    QTest::newRow("English") << true << u"No color reaches 7:1 on this background."_s;
}

void tst_FixLines::noColorCanPassLeavesANote()
{
    QFETCH(bool, english);
    QFETCH(QString, note);
    paste(u"<body bgcolor=gray>"_s);
    if (english)
        key(Qt::Key_N);
    const QString before = ShownTag(Form1);
    const std::size_t steps = ColorHistory.UndoCount();
    QCOMPARE(enabledOfGroup().left(4), u"1111"_s);
    QVERIFY(openByKeys());
    QVERIFY(ChooseByKeys({}, Form1->FixAllAAAItem->MenuAction()));
    QTRY_VERIFY(Form1->NoteWindow->isVisible());
    QCOMPARE(Form1->NoteWindow->text(), note);
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->NoteWindow)->text(QAccessible::Name), note);
    QCOMPARE(ShownTag(Form1), before);
    QCOMPARE(ColorHistory.UndoCount(), steps);
    // At AA every line can pass, whatever the ground: the fix takes the note down.
    QVERIFY(openByKeys());
    QVERIFY(ChooseByKeys({}, Form1->FixAllAAItem->MenuAction()));
    QTRY_VERIFY(!Form1->NoteWindow->isVisible());
    QCOMPARE(ColorHistory.UndoCount(), steps + 1);
}

void tst_FixLines::theLineUnderTheRightButtonComesFirst()
{
    paste(u"<body link=silver vlink=silver>"_s);
    const std::size_t steps = ColorHistory.UndoCount();
    // The visited link fails: its fix is the first entry, and Down, Return choose it.
    QVERIFY(openOn(Form1->Label3));
    const QStringList entries = MenuEntries(Form1->PopupMenu1->Menu());
    QCOMPARE(entries.mid(0, 3), (QStringList{u"Correggi questa riga (AA)"_s, u"(line)"_s, u"Copia il tag [Ctrl+C]"_s}));
    QTest::keyClick(ActivePopup(), Qt::Key_Down);
    QCOMPARE(ActivePopup()->activeAction(), Form1->FixThisLineItem->MenuAction());
    QTest::keyClick(ActivePopup(), Qt::Key_Return);
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
    // That line alone moved; the other silver link stays.
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#000000 LINK=#C0C0C0 VLINK=#684553 ALINK=#FF0000>"_s);
    QCOMPARE(ColorHistory.UndoCount(), steps + 1);
    // On a line that passes it is grey; on the preview's ground, the tag field or by the keys it is not there.
    QVERIFY(openOn(Form1->Label3));
    QCOMPARE(MenuEntries(Form1->PopupMenu1->Menu()).first(), u"Correggi questa riga (AA) (grey)"_s);
    closeMenu();
    QVERIFY(openOn(Form1->Label2));
    QCOMPARE(MenuEntries(Form1->PopupMenu1->Menu()).first(), u"Correggi questa riga (AA)"_s);
    closeMenu();
    for (TControl* c : std::initializer_list<TControl*>{Form1->Panel1, Form1->LabelStringa}) {
        QVERIFY(openOn(c));
        QCOMPARE(MenuEntries(Form1->PopupMenu1->Menu()).first(), u"Copia il tag [Ctrl+C]"_s);
        closeMenu();
    }
    QVERIFY(openByKeys());
    QCOMPARE(MenuEntries(Form1->PopupMenu1->Menu()).first(), u"Copia il tag [Ctrl+C]"_s);
    // And its caption follows the language.
    closeMenu();
    key(Qt::Key_N);
    QVERIFY(openOn(Form1->Label2));
    QCOMPARE(MenuEntries(Form1->PopupMenu1->Menu()).first(), u"Fix this line (AA)"_s);
}

QTEST_MAIN(tst_FixLines)
#include "tst_fixlines.moc"
