// SPDX-License-Identifier: GPL-3.0-or-later
// Colours coming in and going back: paste, drops, copy as CSS, undo and redo, the screen pick, the menu of the
// tag field and the preview, the preview lines' tooltips; all on the real main window, as a user meets them.
#include "Unit1.h"
#include "Unit2.h"
#include "colortext.h"
#include "expectedtexts.h"
#include "menukeys.h"
#include "programfixture.h"
#include "scrollbarparts.h"

#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString PageTag = u"<body bgcolor=\"#123456\" text=\"#abcdef\" link=#0f0 vlink=Navy alink='#ff8000'>"_s;
const QString PageTagRead = u"<BODY BGCOLOR=#123456 TEXT=#ABCDEF LINK=#00FF00 VLINK=#000080 ALINK=#FF8000>"_s;

QString components(int r, int g, int b)
{
    return u"%1 %2 %3 / %1 %2 %3"_s.arg(r).arg(g).arg(b);
}

// What the preview shows, as "background text link visited active" in the tag's #RRGGBB.
QString preview()
{
    return QStringList{HtmlHex(Form1->Panel1->Color()), HtmlHex(Form1->Label1->Font().Color), HtmlHex(Form1->Label2->Font().Color),
                       HtmlHex(Form1->Label3->Font().Color), HtmlHex(Form1->Label4->Font().Color)}
        .join(u' ');
}

QString tagOf(const QString& preview)
{
    const QStringList c = preview.split(u' ');
    return u"<BODY BGCOLOR=#%1 TEXT=#%2 LINK=#%3 VLINK=#%4 ALINK=#%5>"_s.arg(c[0], c[1], c[2], c[3], c[4]);
}

// The requests for a context menu that reach one widget, which a right click makes as Qt delivers it.
class ContextMenuRequests : public QObject {
public:
    explicit ContextMenuRequests(QWidget* widget) : widget_(widget) { qApp->installEventFilter(this); }
    ~ContextMenuRequests() override { qApp->removeEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == widget_ && e->type() == QEvent::ContextMenu)
            ++seen;
        return false;
    }

private:
    QWidget* widget_;
};

void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

void paste(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
}

QString noteShown()
{
    return Form1->NoteWindow->isVisible() ? Form1->NoteWindow->text() : QString();
}

void chooseSlot(TRadioButton* rb)
{
    QTest::mouseClick(rb, Qt::LeftButton);
    QVERIFY(rb->Checked());
}

void clickSwatch(int n)
{
    QTest::mousePress(Form1->FindChildControl(u"Shape%1"_s.arg(n))->Widget(), Qt::LeftButton, {}, {8, 8});
}

// A screen the test decides: it answers every pick at once, or keeps it waiting until told. It takes every pick it
// is asked for, one on top of another, so that only the window can keep a second pick from starting.
class StubScreen : public TScreenColorSource {
public:
    TPickResult result = TPickResult::Picked;
    QColor color;
    bool holds = false;
    int picks = 0;
    QString prompt;
    TPickDone waiting;

    void Pick(QWidget*, const QString& p, TPickDone done) override
    {
        ++picks;
        prompt = p;
        if (holds)
            waiting = std::move(done);
        else
            done(result, color);
    }
    bool Busy() const override { return bool(waiting); }
    void answer(TPickResult r, QColor c)
    {
        TPickDone done = std::move(waiting);
        waiting = nullptr;
        done(r, c);
    }
};

// A drop on the window, as the platform delivers it: the drag enters, moves, and is dropped.
bool drop(QMimeData* data)
{
    const QPoint at = Form1->LabelStringa->mapTo(Form1, QPoint(10, 10));
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(Form1, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(Form1, &move);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(Form1, &dropped);
    return dropped.isAccepted();
}

QMimeData* fileDrop(const QString& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // File managers send the name as text too; it is never read as colours.
    data->setText(path);
    return data;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QMenu* menu()
{
    return Form1->PopupMenu1->Menu();
}

// The menu as it stands: "caption [keys] (grey)" for each entry on show.
QStringList menuEntries()
{
    return MenuEntries(menu());
}

// The entries after the colours' own: the page as other readers see it, and its fixes, as at start.
const QStringList VisionEntries = {u"(line)"_s,
                                   u"Simula la visione dei colori\u2026"_s,
                                   u"Correggi tutto (AA)"_s,
                                   u"Correggi tutto (AAA)"_s,
                                   u"Correggi una riga (AA)"_s,
                                   u"> Testo normale. (grey)"_s,
                                   u"> Link ad un sito non ancora visitato. (grey)"_s,
                                   u"> Link ad un sito gi\u00E0 visitato. (grey)"_s,
                                   u"> Link attivo."_s};

// Chooses an entry of the menu's submenu by keyboard: the Menu key, Down to the submenu's entry, Right into it,
// Down to the entry, Return.
void chooseFromSubmenuByKeys(TMenuItem* submenu, TMenuItem* item)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QVERIFY(ChooseByKeys({submenu->MenuAction()}, item->MenuAction()));
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
}

// The same with the mouse: the right button on the tag field, the pointer on the submenu's entry, a click on the entry.
void chooseFromSubmenuByMouse(TMenuItem* submenu, TMenuItem* item)
{
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, Form1->LabelStringa->mapTo(Form1, QPoint(20, 10)));
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QTest::mouseMove(menu(), menu()->actionGeometry(submenu->MenuAction()).center());
    QTest::mouseClick(menu(), Qt::LeftButton, {}, menu()->actionGeometry(submenu->MenuAction()).center());
    QMenu* sub = submenu->SubMenu();
    QTRY_VERIFY(sub && sub->isVisible());
    const QPoint at = sub->actionGeometry(item->MenuAction()).center();
    QTest::mouseMove(sub, at);
    QTest::mouseClick(sub, Qt::LeftButton, {}, at);
    QTRY_VERIFY(!Form1->PopupMenu1->Shown());
}

} // namespace

class tst_RoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pasteReadsEveryForm_data();
    void pasteReadsEveryForm();
    void pasteWithoutColorsChangesNothing_data();
    void pasteWithoutColorsChangesNothing();
    void notesFollowTheLanguage();
    void aNoteOnShowFollowsTheLanguage();
    void aChangeTakesTheNoteDown_data();
    void aChangeTakesTheNoteDown();
    void pasteFromAnyControlAndFromTheMenu();
    void copyTagAndCopyCss();
    void copyAsEveryForm_data();
    void copyAsEveryForm();

    void undoAndRedoWalkThroughEveryChange();
    void sliderRunsAreOneStep_data();
    void sliderRunsAreOneStep();
    void changesThatChangeNothingAreNoSteps();
    void slotsAndLanguagesAreNoSteps();
    void historyKeepsTheLastThousandSteps();

    void pickSetsTheEditedSlot();
    void pickCancelledUnavailableOrHeld();

    void menuOpensOnTheTagFieldAndThePreview();
    void menuByKeyboard();
    void menuEntriesFollowWhatCanActNow();
    void ctrlLettersAreNoMnemonics();
    void menuLeavesTheFocusedButtonAsItWas();

    void previewTooltips_data();
    void previewTooltips();
    void tooltipsFollowColorsAndLanguage();
    void aTooltipOnShowFollowsTheChange();

    void dropsOfTextAndFiles();
    void dropsOfPagesWithTheirSheets();
    void dropsOfFilesThatAreNotPlain_data();
    void dropsOfFilesThatAreNotPlain();

private:
    ProgramFixture program_;
    StubScreen* screen_ = nullptr;
    QTemporaryDir dir_;
};

void tst_RoundTrip::init()
{
    QVERIFY2(program_.Start(), qPrintable(program_.Messages.join(u'\n')));
    auto screen = std::make_unique<StubScreen>();
    screen_ = screen.get();
    Form1->SetScreenColorSource(std::move(screen));
    QGuiApplication::clipboard()->clear();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void tst_RoundTrip::cleanup()
{
    program_.Finish();
    QVERIFY2(program_.Messages.isEmpty(), qPrintable(program_.Messages.join(u'\n')));
    screen_ = nullptr;
}

// ---------------------------------------------------------------- paste

void tst_RoundTrip::pasteReadsEveryForm_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // background text link visited active
    QTest::addColumn<QString>("bars");
    QTest::newRow("a tag naming all five, the text edited")
        << u"RadioButton1"_s << PageTag << u"123456 ABCDEF 00FF00 000080 FF8000"_s << components(171, 205, 239);
    QTest::newRow("the same tag, the background edited")
        << u"RadioButton5"_s << PageTag << u"123456 ABCDEF 00FF00 000080 FF8000"_s << components(0x12, 0x34, 0x56);
    QTest::newRow("a tag naming two, the others stay")
        << u"RadioButton1"_s << u"<body text=navy link=#c00>"_s << u"C0C0C0 000080 CC0000 800080 FF0000"_s << components(0, 0, 128);
    QTest::newRow("a bare colour sets the edited slot only")
        << u"RadioButton2"_s << u"#FF8000"_s << u"C0C0C0 000000 FF8000 800080 FF0000"_s << components(255, 128, 0);
    QTest::newRow("rgb() with spaces, the visited link edited")
        << u"RadioButton3"_s << u"  rgb(0 128 255)\n"_s << u"C0C0C0 000000 0000FF 0080FF FF0000"_s << components(0, 128, 255);
    QTest::newRow("a colour name, the background edited")
        << u"RadioButton5"_s << u"Teal"_s << u"008080 000000 0000FF 800080 FF0000"_s << components(0, 128, 128);
    QTest::newRow("CSS as tintaro-tag writes it")
        << u"RadioButton4"_s
        << u"body { background-color: #FFFFF0; color: #202020; }\na:link { color: #0000EE; }\na:visited { color: #551A8B; }\n"
           u"a:active { color: #EE0000; }\n"_s
        << u"FFFFF0 202020 0000EE 551A8B EE0000"_s << components(0xEE, 0, 0);
    QTest::newRow("a page: the body's colours, not those in a comment")
        << u"RadioButton1"_s
        << u"<!doctype html><html><head><title>t</title></head><!-- <body text=red> --><body bgcolor=white link=purple>hi</body></html>"_s
        << u"FFFFFF 000000 800080 800080 FF0000"_s << components(0, 0, 0);
    QTest::newRow("an attribute given twice: the first counts")
        << u"RadioButton1"_s << u"<body text=red text=blue>"_s << u"C0C0C0 FF0000 0000FF 800080 FF0000"_s << components(255, 0, 0);
}

void tst_RoundTrip::pasteReadsEveryForm()
{
    QFETCH(QString, slot);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, bars);
    chooseSlot(static_cast<TRadioButton*>(Form1->FindChildControl(slot)));
    paste(text);
    QCOMPARE(preview(), shown);
    QCOMPARE(ShownTag(Form1), tagOf(shown));
    QCOMPARE(QString::fromStdString(BodyTag), ShownTag(Form1));
    QCOMPARE(ShownComponents(Form1), bars);
    QCOMPARE(noteShown(), QString());
    // One undo step back to the start.
    QVERIFY(ColorHistory.CanUndo());
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QVERIFY(!ColorHistory.CanUndo());
}

void tst_RoundTrip::pasteWithoutColorsChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("note");
    QTest::newRow("words") << QByteArray("hello, world") << u"Nessun colore nel testo."_s;
    QTest::newRow("nothing") << QByteArray() << u"Negli appunti non c'è testo."_s;
    QTest::newRow("white space") << QByteArray(" \n") << u"Nessun colore nel testo."_s;
    QTest::newRow("a tag without colours") << QByteArray("<body>") << u"Nessun colore nel testo."_s;
    QTest::newRow("CSS for other elements") << QByteArray("p { color: red }") << u"Nessun colore nel testo."_s;
    QTest::newRow("five hex digits") << QByteArray("#12345") << u"Colore sconosciuto nel testo."_s;
    QTest::newRow("rgb() with two numbers") << QByteArray("rgb(1,2)") << u"Colore scritto in modo non valido."_s;
    QTest::newRow("half transparent") << QByteArray("rgba(0,0,0,0.5)") << u"Colore trasparente: i colori di una pagina sono opachi."_s;
    QTest::newRow("over 1 MB") << QByteArray(1024 * 1024 + 1, 'a') << u"Testo troppo lungo: oltre 1 MB."_s;
}

void tst_RoundTrip::pasteWithoutColorsChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, note);
    QTest::keyClick(Form1->RedBar, Qt::Key_Right);
    const QString before = ShownTag(Form1);
    const std::size_t steps = ColorHistory.UndoCount();
    paste(QString::fromUtf8(text));
    QCOMPARE(ShownTag(Form1), before);
    QCOMPARE(ShownComponents(Form1), components(1, 0, 0));
    QCOMPARE(ColorHistory.UndoCount(), steps);
    // A note under the tag field, that goes by itself and takes no focus.
    QCOMPARE(noteShown(), note);
    const QPoint under = Form1->LabelStringa->mapToGlobal(QPoint(0, Form1->LabelStringa->height()));
    QVERIFY(Form1->NoteWindow->geometry().top() >= under.y());
    QVERIFY(Form1->NoteWindow->geometry().top() < under.y() + 20);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RedBar));
    // It goes by itself; watched once, the others would only wait the same.
    if (QTest::currentDataTag() == QByteArray("words")) {
        QElapsedTimer shown;
        shown.start();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->NoteWindow->isVisible(), TForm1::NoteDuration + 2000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY(shown.elapsed() >= TForm1::NoteDuration * 9 / 10);
    }
}

void tst_RoundTrip::notesFollowTheLanguage()
{
    paste(u"hello, world"_s);
    QCOMPARE(noteShown(), u"Nessun colore nel testo."_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    paste(u"#12345"_s);
    QCOMPARE(noteShown(), u"Unknown color in the text."_s);
    paste(u"hsl(0, 0%)"_s);
    QCOMPARE(noteShown(), u"A color in the text is not written correctly."_s);
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(noteShown(), u"The clipboard holds no text."_s);
    // The Accessible role a screen reader announces.
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->NoteWindow)->role(), QAccessible::ToolTip);
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->NoteWindow)->text(QAccessible::Name), u"The clipboard holds no text."_s);
}

void tst_RoundTrip::aNoteOnShowFollowsTheLanguage()
{
    // A picture alone is no text.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(picture);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(noteShown(), u"Negli appunti non c'è testo."_s);
    const QPoint place = Form1->NoteWindow->pos();
    // Reworded where it stands, while it shows.
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    QCOMPARE(noteShown(), u"The clipboard holds no text."_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->NoteWindow)->text(QAccessible::Name), u"The clipboard holds no text."_s);
    QCOMPARE(Form1->NoteWindow->pos(), place);
    QTest::mouseClick(Form1->RadioButton6, Qt::LeftButton);
    QCOMPARE(noteShown(), u"Negli appunti non c'è testo."_s);
    // A note that has gone stays gone.
    Form1->NoteWindow->ReleaseHint();
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    QCOMPARE(noteShown(), QString());
}

void tst_RoundTrip::aChangeTakesTheNoteDown_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stays");
    QTest::newRow("a swatch") << u"swatch"_s << false;
    QTest::newRow("a slider step") << u"step"_s << false;
    QTest::newRow("a paste with a colour") << u"paste"_s << false;
    QTest::newRow("a drop of text with a colour") << u"drop"_s << false;
    QTest::newRow("a pick") << u"pick"_s << false;
    QTest::newRow("an undo") << u"undo"_s << false;
    QTest::newRow("a paste of the colours on show") << u"same"_s << false;
    QTest::newRow("another slot chosen") << u"slot"_s << true;
    QTest::newRow("a copy") << u"copy"_s << true;
}

void tst_RoundTrip::aChangeTakesTheNoteDown()
{
    // The note says why a change was not made; once one is, it goes at once, not after its four seconds.
    QFETCH(QString, action);
    QFETCH(bool, stays);
    clickSwatch(3);
    paste(u"no colours here"_s);
    QCOMPARE(noteShown(), u"Nessun colore nel testo."_s);
    if (action == u"swatch")
        clickSwatch(4);
    else if (action == u"step")
        QTest::keyClick(Form1->RedBar, Qt::Key_Right);
    else if (action == u"paste")
        paste(u"#102030"_s);
    else if (action == u"drop") {
        std::unique_ptr<QMimeData> text(new QMimeData);
        text->setText(u"#102030"_s);
        QVERIFY(drop(text.get()));
    } else if (action == u"pick") {
        screen_->color = QColor(1, 2, 3);
        key(Qt::Key_D, Qt::ControlModifier);
    } else if (action == u"undo")
        key(Qt::Key_Z, Qt::ControlModifier);
    else if (action == u"same")
        paste(ShownTag(Form1));
    else if (action == u"slot")
        key(Qt::Key_S);
    else if (action == u"copy")
        key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(noteShown(), stays ? u"Nessun colore nel testo."_s : QString());
}

void tst_RoundTrip::pasteFromAnyControlAndFromTheMenu()
{
    const struct {
        TControl* focus;
        QString text;
        QString link;
    } rows[] = {
        {Form1->GreenBar, u"#010203"_s, u"010203"_s},     {Form1->Button1, u"#040506"_s, u"040506"_s},
        {Form1->RadioButton2, u"#070809"_s, u"070809"_s}, {Form1->RadioButton7, u"#0A0B0C"_s, u"0A0B0C"_s},
        {Form1->Button2, u"#0D0E0F"_s, u"0D0E0F"_s},
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S); // the unvisited link
    for (const auto& row : rows) {
        row.focus->SetFocus();
        paste(row.text);
        QCOMPARE(preview().split(u' ')[2], row.link);
        QCOMPARE(QApplication::focusWidget(), row.focus->Widget());
    }
    // From the menu: "Incolla i colori".
    QGuiApplication::clipboard()->setText(u"<body link=#ABCDEF>"_s);
    Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    Form1->PasteItem->MenuAction()->trigger();
    QCOMPARE(preview().split(u' ')[2], u"ABCDEF"_s);
    QCOMPARE(ShownComponents(Form1), components(0xAB, 0xCD, 0xEF));
}

void tst_RoundTrip::copyTagAndCopyCss()
{
    clickSwatch(12); // yellow text
    QGuiApplication::clipboard()->setText(u"something else"_s);
    key(Qt::Key_C, Qt::ControlModifier);
    const QString yellowTag = u"<BODY BGCOLOR=#C0C0C0 TEXT=#FFFF00 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s;
    QCOMPARE(QGuiApplication::clipboard()->text(), yellowTag);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
    // As tintaro-tag --css writes it, without its last line break.
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString css = u"body { background-color: #C0C0C0; color: #FFFF00; }\na:link { color: #0000FF; }\na:visited { color: #800080; }\n"
                        u"a:active { color: #FF0000; }"_s;
    QCOMPARE(QGuiApplication::clipboard()->text(), css);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
    // Copied and pasted back, each gives the same colours, and no undo step.
    const std::size_t steps = ColorHistory.UndoCount();
    paste(css);
    QCOMPARE(ShownTag(Form1), yellowTag);
    paste(yellowTag);
    QCOMPARE(ShownTag(Form1), yellowTag);
    QCOMPARE(ColorHistory.UndoCount(), steps);
    // The same from the menu.
    Form1->CopyTagItem->MenuAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), yellowTag);
    Form1->CopyCssItem->MenuAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), css);
}

void tst_RoundTrip::copyAsEveryForm_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    // For PageTag's colours: background #123456, text #ABCDEF, link #00FF00, visited #000080, active #FF8000.
    QTest::newRow("CSS rules") << u"CopyCssItem"_s
                               << u"body { background-color: #123456; color: #ABCDEF; }\na:link { color: #00FF00; }\n"
                                  u"a:visited { color: #000080; }\na:active { color: #FF8000; }"_s;
    QTest::newRow("CSS custom properties")
        << u"CopyCustomPropertiesItem"_s
        << u":root {\n  --page-background: #123456;\n  --page-text: #ABCDEF;\n  --page-link: #00FF00;\n  --page-visited: #000080;\n"
           u"  --page-active: #FF8000;\n}"_s;
    QTest::newRow("SCSS variables") << u"CopyScssItem"_s
                                    << u"$page-background: #123456;\n$page-text: #ABCDEF;\n$page-link: #00FF00;\n$page-visited: #000080;\n"
                                       u"$page-active: #FF8000;"_s;
    QTest::newRow("JSON") << u"CopyJsonItem"_s
                          << u"{\"background\": \"#123456\", \"text\": \"#ABCDEF\", \"link\": \"#00FF00\", \"visited\": \"#000080\", "
                             u"\"active\": \"#FF8000\"}"_s;
}

void tst_RoundTrip::copyAsEveryForm()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    paste(PageTag);
    QCOMPARE(ShownTag(Form1), PageTagRead);
    const std::size_t steps = ColorHistory.UndoCount();
    TMenuItem* item = entry == u"CopyCssItem"                ? Form1->CopyCssItem
                      : entry == u"CopyCustomPropertiesItem" ? Form1->CopyCustomPropertiesItem
                      : entry == u"CopyScssItem"             ? Form1->CopyScssItem
                                                             : Form1->CopyJsonItem;
    // Exactly the text, as plain text only, by the keyboard and by the mouse.
    for (int way = 0; way < 2; ++way) {
        QGuiApplication::clipboard()->setText(u"something else"_s);
        if (way == 0)
            chooseFromSubmenuByKeys(Form1->CopyAsItem, item);
        else
            chooseFromSubmenuByMouse(Form1->CopyAsItem, item);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_s});
    }
    // A copy is no step, and changes nothing.
    QCOMPARE(ColorHistory.UndoCount(), steps);
    QCOMPARE(ShownTag(Form1), PageTagRead);
    if (entry == u"CopyJsonItem") {
        // What a JSON reader makes of it: one object of five colours.
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(json.object().toVariantMap(), (QVariantMap{{u"background"_s, u"#123456"_s},
                                                            {u"text"_s, u"#ABCDEF"_s},
                                                            {u"link"_s, u"#00FF00"_s},
                                                            {u"visited"_s, u"#000080"_s},
                                                            {u"active"_s, u"#FF8000"_s}}));
    }
}

// ---------------------------------------------------------------- undo and redo

void tst_RoundTrip::undoAndRedoWalkThroughEveryChange()
{
    QStringList tags{ShownTag(Form1)};
    QStringList bars{ShownComponents(Form1)};
    auto mark = [&] {
        tags << ShownTag(Form1);
        bars << ShownComponents(Form1);
    };
    clickSwatch(5); // navy text
    mark();
    paste(PageTag);
    mark();
    Form1->RedBar->SetFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(Form1->RedBar, Qt::Key_Right);
    mark();
    screen_->color = QColor(0x12, 0xAB, 0x34);
    key(Qt::Key_D, Qt::ControlModifier);
    mark();
    QCOMPARE(tags.last(), u"<BODY BGCOLOR=#123456 TEXT=#12AB34 LINK=#00FF00 VLINK=#000080 ALINK=#FF8000>"_s);
    QCOMPARE(tags.size(), 5);
    QCOMPARE(tags.removeDuplicates(), 0);
    // Back through each step: the five colours, and the edited slot's colour in the bars and labels.
    for (int i = int(tags.size()) - 2; i >= 0; --i) {
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(ShownTag(Form1), tags[i]);
        QCOMPARE(ShownComponents(Form1), bars[i]);
        QCOMPARE(tagOf(preview()), tags[i]);
    }
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    // Forward again, by both keys.
    for (qsizetype i = 1; i < tags.size(); ++i) {
        key(i % 2 ? Qt::Key_Y : Qt::Key_Z, i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(ShownTag(Form1), tags[i]);
        QCOMPARE(ShownComponents(Form1), bars[i]);
    }
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), tags.last());
    // Undo on another slot restores all five colours and shows that slot's own.
    chooseSlot(Form1->RadioButton5);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), tags[3]);
    QCOMPARE(ColorState.EditSlot, slBackground);
    QCOMPARE(ShownComponents(Form1), components(0x12, 0x34, 0x56));
    // The same from the menu.
    Form1->UndoItem->MenuAction()->trigger();
    QCOMPARE(ShownTag(Form1), tags[2]);
    Form1->RedoItem->MenuAction()->trigger();
    QCOMPARE(ShownTag(Form1), tags[3]);
    // A new change drops what could be redone.
    clickSwatch(16);
    QVERIFY(!ColorHistory.CanRedo());
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#FFFFFF TEXT=#B5CDEF LINK=#00FF00 VLINK=#000080 ALINK=#FF8000>"_s);
}

void tst_RoundTrip::sliderRunsAreOneStep_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("steps");
    // r, g, b: Right on that bar with the focus on it already; R: Right on the red bar after giving it the focus;
    // <: Left on the red bar; h: Right held down on the red bar (auto-repeat, then one release); a: a click on the red
    // bar's right arrow; d: a drag of the red bar's thumb; s: a swatch; t: Tab then Shift+Tab back; l: the language
    // switched and k: the unvisited link chosen, each by its button's press action (as a screen reader presses it),
    // which leaves the focus where it is; c: Copy by its key; p: a paste of text without colours; f: a drop of a folder
    // named like a style sheet, which the window refuses with a note; n: a pick where there is no picker. A change
    // refused is something else happening as much as one made: each ends the run.
    QTest::newRow("ten presses") << u"rrrrrrrrrr"_s << 1;
    QTest::newRow("a held key") << u"h"_s << 1;
    QTest::newRow("arrow clicks") << u"aaaa"_s << 1;
    QTest::newRow("presses and arrow clicks") << u"rrara"_s << 1;
    QTest::newRow("a drag") << u"d"_s << 1;
    QTest::newRow("one bar, then another") << u"rrgg"_s << 2;
    QTest::newRow("back to the first bar") << u"rrggRR"_s << 3;
    QTest::newRow("the focus moves away and back") << u"rrtrr"_s << 2;
    QTest::newRow("a swatch between") << u"rrsrr"_s << 3;
    QTest::newRow("a language switch between") << u"rrlrr"_s << 2;
    QTest::newRow("another slot chosen between") << u"rrkrr"_s << 2;
    QTest::newRow("a copy between") << u"rrcrr"_s << 2;
    QTest::newRow("a paste without colours between") << u"rrprr"_s << 2;
    QTest::newRow("a refused file drop between") << u"rrfrr"_s << 2;
    QTest::newRow("a pick without a picker between") << u"rrnrr"_s << 2;
    QTest::newRow("there and back is no step") << u"rr<<"_s << 0;
    QTest::newRow("there, back and on") << u"rr<<rrr"_s << 1;
    QTest::newRow("at the left end nothing moves") << u"<<"_s << 0;
}

void tst_RoundTrip::sliderRunsAreOneStep()
{
    QFETCH(QString, actions);
    QFETCH(int, steps);
    TScrollBar* red = Form1->RedBar;
    red->SetFocus();
    for (QChar a : actions) {
        switch (a.unicode()) {
        case 'r': QTest::keyClick(red, Qt::Key_Right); break;
        case '<': QTest::keyClick(red, Qt::Key_Left); break;
        case 'g':
        case 'b': {
            TScrollBar* bar = a == u'g' ? Form1->GreenBar : Form1->BlueBar;
            if (!bar->Focused())
                bar->SetFocus(Qt::TabFocusReason);
            QTest::keyClick(bar, Qt::Key_Right);
            break;
        }
        case 'R':
            if (!red->Focused())
                red->SetFocus(Qt::TabFocusReason);
            QTest::keyClick(red, Qt::Key_Right);
            break;
        case 'h':
            for (int i = 0; i < 8; ++i)
                QTest::keyPress(red, Qt::Key_Right, {}, -1);
            {
                QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, {}, QString(), true);
                QApplication::sendEvent(red, &repeat);
            }
            QTest::keyRelease(red, Qt::Key_Right);
            break;
        case 'a': QTest::mouseClick(red, Qt::LeftButton, {}, ScrollBarPart(red, QStyle::SC_ScrollBarAddLine).center()); break;
        case 'd': {
            const QPoint from = ScrollBarPart(red, QStyle::SC_ScrollBarSlider).center();
            QTest::mousePress(red, Qt::LeftButton, {}, from);
            for (int dx = 5; dx <= 60; dx += 5)
                QTest::mouseMove(red, from + QPoint(dx, 0));
            QTest::mouseRelease(red, Qt::LeftButton, {}, from + QPoint(60, 0));
            break;
        }
        case 's': clickSwatch(7); break;
        case 't':
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(red));
            break;
        case 'l': Form1->RadioButton7->Click(); break;
        case 'k': Form1->RadioButton2->Click(); break;
        case 'c': QTest::keyClick(red, Qt::Key_C, Qt::ControlModifier); break;
        case 'p':
            paste(u"no colours here"_s);
            QCOMPARE(noteShown(), u"Nessun colore nel testo."_s);
            break;
        case 'f': {
            QVERIFY(dir_.isValid());
            const QString folder = dir_.filePath(u"x.css"_s);
            QVERIFY(QDir().mkpath(folder));
            std::unique_ptr<QMimeData> data(fileDrop(folder));
            QVERIFY(drop(data.get()));
            QCOMPARE(noteShown(), u"Non è un file normale."_s);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(red));
            break;
        }
        case 'n':
            screen_->result = TPickResult::Unavailable;
            QTest::keyClick(red, Qt::Key_D, Qt::ControlModifier);
            QCOMPARE(noteShown(), u"Nessun servizio per prelevare un colore dallo schermo."_s);
            break;
        default: QFAIL("unknown action");
        }
    }
    QCOMPARE(int(ColorHistory.UndoCount()), steps);
    for (int i = 0; i < steps; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    // The edited slot's colour at start: the normal text's, or the unvisited link's when it was chosen.
    QCOMPARE(ShownComponents(Form1), ColorState.EditSlot == slLink ? components(0, 0, 255) : components(0, 0, 0));
}

void tst_RoundTrip::changesThatChangeNothingAreNoSteps()
{
    clickSwatch(1); // black on black
    QTest::keyClick(Form1->RedBar, Qt::Key_Left);
    QTest::keyClick(Form1->RedBar, Qt::Key_Home);
    paste(DefaultTag);
    paste(u"#000000"_s);
    screen_->color = Qt::black;
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(screen_->picks, 1);
    QVERIFY(!ColorHistory.CanUndo());
    QCOMPARE(noteShown(), QString());
}

void tst_RoundTrip::slotsAndLanguagesAreNoSteps()
{
    clickSwatch(10);
    for (Qt::Key k : {Qt::Key_S, Qt::Key_N, Qt::Key_B, Qt::Key_I, Qt::Key_V})
        QTest::keyClick(QApplication::focusWidget(), k);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1));
    QCOMPARE(ColorState.EditSlot, slVisitedLink);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    // The slot stays the one chosen last; the bars show its colour.
    QCOMPARE(ColorState.EditSlot, slVisitedLink);
    QCOMPARE(ShownComponents(Form1), components(128, 0, 128));
}

void tst_RoundTrip::historyKeepsTheLastThousandSteps()
{
    for (int i = 0; i < 1005; ++i)
        clickSwatch(i % 2 ? 2 : 3);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1000));
    int undone = 0;
    while (ColorHistory.CanUndo()) {
        key(Qt::Key_Z, Qt::ControlModifier);
        ++undone;
    }
    QCOMPARE(undone, 1000);
    // Five steps went: the oldest kept begins where the fifth swatch, green, left the text.
    QCOMPARE(preview().split(u' ')[1], u"008000"_s);
}

// ---------------------------------------------------------------- the screen pick

void tst_RoundTrip::pickSetsTheEditedSlot()
{
    chooseSlot(Form1->RadioButton5);
    screen_->color = QColor(0x12, 0xAB, 0x34);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(screen_->picks, 1);
    QCOMPARE(screen_->prompt, u"Preleva un colore: fai clic sullo schermo, Esc annulla"_s);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#12AB34 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    QCOMPARE(Form1->Panel1->Color(), 0x34AB12);
    QCOMPARE(ShownComponents(Form1), components(0x12, 0xAB, 0x34));
    // A pick that takes its time: the window goes on, a second pick waits for the first, the answer lands later.
    screen_->holds = true;
    chooseSlot(Form1->RadioButton4);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(screen_->picks, 2);
    key(Qt::Key_D, Qt::ControlModifier);
    Form1->PickItem->MenuAction()->trigger();
    QCOMPARE(screen_->picks, 2);
    Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QVERIFY(!Form1->PickItem->Enabled());
    menu()->close();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    screen_->answer(TPickResult::Picked, QColor(1, 2, 3));
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#12AB34 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#010203>"_s);
    QCOMPARE(ShownComponents(Form1), components(1, 2, 3));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#12AB34 TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(screen_->prompt, u"Pick a color: click on the screen, Escape cancels"_s);
}

void tst_RoundTrip::pickCancelledUnavailableOrHeld()
{
    screen_->result = TPickResult::Cancelled;
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QCOMPARE(noteShown(), QString());
    screen_->result = TPickResult::Unavailable;
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QCOMPARE(noteShown(), u"Nessun servizio per prelevare un colore dallo schermo."_s);
    QVERIFY(!ColorHistory.CanUndo());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(noteShown(), u"No service to pick a color from the screen."_s);
    // A grab another program holds.
    screen_->result = TPickResult::Held;
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(noteShown(), u"Another program holds the mouse and keyboard."_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(noteShown(), u"Un altro programma ha bloccato mouse e tastiera."_s);
    QCOMPARE(ShownTag(Form1), DefaultTag);
    QVERIFY(!ColorHistory.CanUndo());
    QCOMPARE(screen_->picks, 5);
}

// ---------------------------------------------------------------- the menu

void tst_RoundTrip::menuOpensOnTheTagFieldAndThePreview()
{
    const QStringList italian = QStringList{u"Copia il tag [Ctrl+C]"_s,
                                            u"Copia come"_s,
                                            u"> Regole CSS"_s,
                                            u"> Proprietà personalizzate CSS"_s,
                                            u"> Variabili SCSS"_s,
                                            u"> JSON"_s,
                                            u"Incolla i colori [Ctrl+V] (grey)"_s,
                                            u"Inserisci un colore… [Ctrl+K]"_s,
                                            u"Preleva dallo schermo [Ctrl+D]"_s,
                                            u"Annulla [Ctrl+Z] (grey)"_s,
                                            u"Ripeti [Ctrl+Shift+Z; Ctrl+Y] (grey)"_s} +
                                VisionEntries;
    // The CSS rules keep their key, which the submenu shows beside them.
    QCOMPARE(Form1->CopyCssItem->MenuAction()->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}));
    // On a preview line, the fix of that line comes first.
    const QStringList lineFirst = {QString(), u"Correggi questa riga (AA) (grey)"_s, u"Correggi questa riga (AA) (grey)"_s,
                                   u"Correggi questa riga (AA) (grey)"_s, u"Correggi questa riga (AA)"_s};
    int line = 0;
    for (TControl* c :
         std::initializer_list<TControl*>{Form1->LabelStringa, Form1->Panel1, Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4}) {
        const QPoint at(c->Width() / 2, c->Height() / 2);
        const QPoint inForm = c->Widget()->mapTo(Form1, at);
        QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, inForm);
        QTRY_VERIFY2(Form1->PopupMenu1->Shown(), qPrintable(c->Name()));
        line += c->Parent() == Form1->Panel1;
        const QStringList expected = line ? QStringList{lineFirst[line], u"(line)"_s} + italian : italian;
        QCOMPARE(menuEntries(), expected);
        // Where the pointer is; near the screen's foot, moved up just enough to stay on it.
        const QPoint pointer = c->Widget()->mapToGlobal(at);
        QCOMPARE(menu()->x(), pointer.x());
        QVERIFY2(menu()->y() == pointer.y() ||
                     (menu()->y() < pointer.y() && menu()->geometry().bottom() == menu()->screen()->geometry().bottom()),
                 qPrintable(c->Name()));
        menu()->close();
        QTRY_VERIFY(!Form1->PopupMenu1->Shown());
    }
    // The right button still applies a swatch, and opens no menu on it nor on a bar.
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, Form1->Shape10->mapTo(Form1, QPoint(8, 8)));
    QCOMPARE(preview().split(u' ')[1], u"FF0000"_s);
    {
        ContextMenuRequests requests(Form1->GreenBar);
        QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, Form1->GreenBar->mapTo(Form1, QPoint(100, 8)));
        // The click reached the bar as a request for a menu; what handling it posted is delivered before the check.
        QTRY_COMPARE(requests.seen, 1);
        QCoreApplication::processEvents();
        QVERIFY(!Form1->PopupMenu1->Shown());
        QVERIFY(!QApplication::activePopupWidget());
    }
    // In English after the switch.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QCOMPARE(menuEntries().mid(0, 11),
             (QStringList{u"Copy tag [Ctrl+C]"_s, u"Copy as"_s, u"> CSS rules"_s, u"> CSS custom properties"_s, u"> SCSS variables"_s,
                          u"> JSON"_s, u"Paste colors [Ctrl+V] (grey)"_s, u"Enter a color… [Ctrl+K]"_s, u"Pick from screen [Ctrl+D]"_s,
                          u"Undo [Ctrl+Z]"_s, u"Redo [Ctrl+Shift+Z; Ctrl+Y] (grey)"_s}));
    menu()->close();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I);
    Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
    QTRY_VERIFY(Form1->PopupMenu1->Shown());
    QCOMPARE(menuEntries()[0], u"Copia il tag [Ctrl+C]"_s);
    menu()->close();
}

void tst_RoundTrip::menuByKeyboard()
{
    const QPoint under = Form1->LabelStringa->mapToGlobal(QPoint(0, Form1->LabelStringa->height()));
    for (const auto& [k, mods] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()}, std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}})
        for (TControl* c :
             std::initializer_list<TControl*>{Form1->RedBar, Form1->Button1, Form1->RadioButton1, Form1->RadioButton6, Form1->Button3}) {
            c->SetFocus();
            QTest::keyClick(c->Widget(), k, mods);
            QTRY_VERIFY2(Form1->PopupMenu1->Shown(), qPrintable(c->Name()));
            QCOMPARE(menu()->pos(), under);
            QTest::keyClick(menu(), Qt::Key_Escape);
            QTRY_VERIFY(!Form1->PopupMenu1->Shown());
            QCOMPARE(QApplication::focusWidget(), c->Widget());
        }
    // Every entry that can act is reached by the arrow keys and chosen by Enter.
    // Something to undo and to redo; a paste of the same colours and a cancelled pick keep both.
    clickSwatch(12);
    clickSwatch(13);
    key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(ColorHistory.CanUndo() && ColorHistory.CanRedo());
    QGuiApplication::clipboard()->setText(ShownTag(Form1));
    screen_->result = TPickResult::Cancelled;
    QStringList chosen;
    for (TMenuItem* item :
         {Form1->CopyTagItem, Form1->CopyCssItem, Form1->CopyCustomPropertiesItem, Form1->CopyScssItem, Form1->CopyJsonItem,
          Form1->PasteItem, Form1->EnterColorItem, Form1->PickItem, Form1->UndoItem, Form1->RedoItem}) {
        auto inner = item->OnClick;
        item->OnClick = [&chosen, inner](TObject* s) {
            chosen << static_cast<TMenuItem*>(s)->Caption();
            inner(s);
        };
    }
    // Down to each entry in turn; into the submenu with Right, and down to each of its entries.
    const std::pair<TMenuItem*, TMenuItem*> entries[] = {{nullptr, Form1->CopyTagItem},
                                                         {Form1->CopyAsItem, Form1->CopyCssItem},
                                                         {Form1->CopyAsItem, Form1->CopyCustomPropertiesItem},
                                                         {Form1->CopyAsItem, Form1->CopyScssItem},
                                                         {Form1->CopyAsItem, Form1->CopyJsonItem},
                                                         {nullptr, Form1->PasteItem},
                                                         {nullptr, Form1->EnterColorItem},
                                                         {nullptr, Form1->PickItem},
                                                         {nullptr, Form1->UndoItem},
                                                         {nullptr, Form1->RedoItem}};
    for (const auto& [submenu, item] : entries) {
        QTest::keyClick(Form1->RedBar, Qt::Key_Menu);
        QTRY_VERIFY(Form1->PopupMenu1->Shown());
        QVERIFY2(ChooseByKeys(submenu ? QList<QAction*>{submenu->MenuAction()} : QList<QAction*>{}, item->MenuAction()),
                 qPrintable(item->Caption()));
        QTRY_VERIFY(!Form1->PopupMenu1->Shown());
        // The dialog of a typed colour opens; Escape closes it again.
        if (Form1->ColorEntry && Form1->ColorEntry->isVisible()) {
            QVERIFY(QTest::qWaitForWindowActive(Form1->ColorEntry));
            QTest::keyClick(Form1->ColorEntry->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!Form1->ColorEntry->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(Form1));
        }
    }
    QCOMPARE(chosen,
             (QStringList{u"Copia il tag"_s, u"Regole CSS"_s, u"Proprietà personalizzate CSS"_s, u"Variabili SCSS"_s, u"JSON"_s,
                          u"Incolla i colori"_s, u"Inserisci un colore…"_s, u"Preleva dallo schermo"_s, u"Annulla"_s, u"Ripeti"_s}));
}

void tst_RoundTrip::menuEntriesFollowWhatCanActNow()
{
    auto enabled = [] {
        Form1->PopupMenu1->PopupUnder(Form1->LabelStringa);
        QString out;
        for (TMenuItem* item : {Form1->CopyTagItem, Form1->CopyCssItem, Form1->PasteItem, Form1->EnterColorItem, Form1->PickItem,
                                Form1->UndoItem, Form1->RedoItem})
            out += item->Enabled() ? u'1' : u'0';
        menu()->close();
        return out;
    };
    QCOMPARE(enabled(), u"1101100"_s);
    QGuiApplication::clipboard()->setText(u"anything"_s);
    QCOMPARE(enabled(), u"1111100"_s);
    clickSwatch(3);
    QCOMPARE(enabled(), u"1111110"_s);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(enabled(), u"1111101"_s);
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(enabled(), u"1101110"_s);
    // The keys of a grey entry do what can be done: nothing to redo, nothing happens.
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(preview().split(u' ')[1], u"008000"_s);
}

void tst_RoundTrip::ctrlLettersAreNoMnemonics()
{
    // T, S, V, L, B choose slots, N and I the language, E ends and C copies: with Ctrl none of them does.
    QGuiApplication::clipboard()->setText(u"untouched"_s);
    bool exited = false;
    Form1->Button3->OnClick = [&exited](TObject*) { exited = true; };
    for (Qt::Key k : {Qt::Key_T, Qt::Key_S, Qt::Key_L, Qt::Key_B, Qt::Key_N, Qt::Key_I, Qt::Key_E})
        key(k, Qt::ControlModifier);
    QVERIFY(!exited);
    QCOMPARE(ColorState.EditSlot, slText);
    QVERIFY(Form1->RadioButton6->Checked());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RedBar));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"untouched"_s);
    // And the bare letters still are.
    key(Qt::Key_S);
    QCOMPARE(ColorState.EditSlot, slLink);
    key(Qt::Key_E, Qt::AltModifier);
    QVERIFY(exited);
}

void tst_RoundTrip::menuLeavesTheFocusedButtonAsItWas()
{
    // The right button gives a slot button the focus without checking it; the menu, opened and closed,
    // hands the focus back without checking it either.
    const QPoint at = Form1->RadioButton5->mapTo(Form1, QPoint(8, 8));
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, at);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton5));
    QVERIFY(!Form1->RadioButton5->Checked());
    for (Qt::Key close : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::keyClick(Form1->RadioButton5, Qt::Key_Menu);
        QTRY_VERIFY(Form1->PopupMenu1->Shown());
        if (close == Qt::Key_Return)
            QTest::keyClick(menu(), Qt::Key_Down);
        QTest::keyClick(menu(), close);
        QTRY_VERIFY(!Form1->PopupMenu1->Shown());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->RadioButton5));
        QVERIFY(!Form1->RadioButton5->Checked());
        QCOMPARE(ColorState.EditSlot, slText);
    }
    // The copy that Return chose went to the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), DefaultTag);
}

// ---------------------------------------------------------------- tooltips

void tst_RoundTrip::previewTooltips_data()
{
    QTest::addColumn<int>("swatch"); // applied to the text, 0 for none
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("tip");
    // Blue on silver 4.72:1 (AA), blue on black 2.44:1; black on silver 11.54:1 (AAA); red on silver 2.20:1, on black 5.25:1.
    QTest::newRow("unvisited link, English") << 0 << u"Label2"_s << true
                                             << u"Contrast with the background 4.72:1, AA; with the normal text 2.44:1, below 3:1"_s;
    QTest::newRow("unvisited link, Italian") << 0 << u"Label2"_s << false
                                             << u"Contrasto con lo sfondo 4,72:1, AA; con il testo normale 2,44:1, sotto 3:1"_s;
    QTest::newRow("normal text, English") << 0 << u"Label1"_s << true << u"Contrast with the background 11.54:1, AAA"_s;
    QTest::newRow("normal text, Italian") << 0 << u"Label1"_s << false << u"Contrasto con lo sfondo 11,54:1, AAA"_s;
    QTest::newRow("active link, Italian") << 0 << u"Label4"_s << false
                                          << u"Contrasto con lo sfondo 2,20:1, non supera AA; con il testo normale 5,25:1, almeno 3:1"_s;
    QTest::newRow("active link, English") << 0 << u"Label4"_s << true
                                          << u"Contrast with the background 2.20:1, fails AA; with the normal text 5.25:1, at least 3:1"_s;
    // White text: purple on silver 5.18:1, purple against white 9.42:1.
    QTest::newRow("visited link by white text, Italian")
        << 16 << u"Label3"_s << false << u"Contrasto con lo sfondo 5,18:1, AA; con il testo normale 9,42:1, almeno 3:1"_s;
}

void tst_RoundTrip::previewTooltips()
{
    QFETCH(int, swatch);
    QFETCH(QString, line);
    QFETCH(bool, english);
    QFETCH(QString, tip);
    if (swatch)
        clickSwatch(swatch);
    if (english)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    auto* label = static_cast<TLabel*>(Form1->FindChildControl(line));
    const QPoint at(label->width() / 2, label->height() / 2);
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &help);
    QVERIFY(Application->HintWindow()->isVisible());
    QCOMPARE(Application->HintWindow()->text(), tip);
    QCOMPARE(QAccessible::queryAccessibleInterface(Application->HintWindow())->role(), QAccessible::ToolTip);
    // The screen readers' descriptions are written only while one listens.
    QVERIFY(label->accessibleDescription().isEmpty());
    // Below and right of the pointer, at most 480 px wide: a long one wraps between words.
    const QRect shown = Application->HintWindow()->geometry();
    QVERIFY(shown.top() > label->mapToGlobal(at).y());
    QVERIFY(shown.width() <= 480);
    const int lineHeight = Application->HintWindow()->fontMetrics().height();
    const int lines = Application->HintWindow()->fontMetrics().horizontalAdvance(tip) > 480 ? 2 : 1;
    QVERIFY2(shown.height() >= lines * lineHeight && shown.height() < (lines + 1) * lineHeight,
             qPrintable(u"%1 px high for %2 lines of %3"_s.arg(shown.height()).arg(lines).arg(lineHeight)));
    // It goes when the pointer leaves the line.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    QVERIFY(!Application->HintWindow()->isVisible());
}

void tst_RoundTrip::tooltipsFollowColorsAndLanguage()
{
    auto tipOf = [](TLabel* label) {
        const QPoint at(label->width() / 2, label->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &help);
        return Application->HintWindow()->isVisible() ? Application->HintWindow()->text() : QString();
    };
    QCOMPARE(tipOf(Form1->Label1), u"Contrasto con lo sfondo 11,54:1, AAA"_s);
    // Black text on a black ground.
    chooseSlot(Form1->RadioButton5);
    clickSwatch(1);
    QCOMPARE(tipOf(Form1->Label1), u"Contrasto con lo sfondo 1,00:1, non supera AA"_s);
    paste(u"<body bgcolor=white text=#767676>"_s);
    QCOMPARE(tipOf(Form1->Label1), u"Contrasto con lo sfondo 4,54:1, AA"_s);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(tipOf(Form1->Label1), u"Contrasto con lo sfondo 1,00:1, non supera AA"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
    QCOMPARE(tipOf(Form1->Label1), u"Contrast with the background 1.00:1, fails AA"_s);
    // The panel around the lines has no tooltip.
    Application->HintWindow()->ReleaseHint();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), Form1->Panel1->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(Form1->Panel1, &help);
    QVERIFY(!Application->HintWindow()->isVisible());
}

void tst_RoundTrip::aTooltipOnShowFollowsTheChange()
{
    // The pointer rests on the normal-text line and its tooltip shows; changes that come with no input of
    // the user's (a menu entry's action, a button pressed by a screen reader) redraw it where it stands.
    QHelpEvent help(QEvent::ToolTip, QPoint(100, 8), Form1->Label1->mapToGlobal(QPoint(100, 8)));
    QApplication::sendEvent(Form1->Label1, &help);
    QCOMPARE(Application->HintWindow()->text(), u"Contrasto con lo sfondo 11,54:1, AAA"_s);
    const QPoint place = Application->HintWindow()->pos();
    QGuiApplication::clipboard()->setText(u"<body text=#767676 bgcolor=white>"_s);
    Form1->PasteItem->MenuAction()->trigger();
    QVERIFY(Application->HintWindow()->isVisible());
    QCOMPARE(Application->HintWindow()->text(), u"Contrasto con lo sfondo 4,54:1, AA"_s);
    Form1->RadioButton7->Click();
    QVERIFY(Application->HintWindow()->isVisible());
    QCOMPARE(Application->HintWindow()->text(), u"Contrast with the background 4.54:1, AA"_s);
    QCOMPARE(Application->HintWindow()->pos(), place);
    Application->HintWindow()->ReleaseHint();
}

// ---------------------------------------------------------------- drops

void tst_RoundTrip::dropsOfTextAndFiles()
{
    QVERIFY(dir_.isValid());
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(PageTag);
    QVERIFY(drop(text.get()));
    QCOMPARE(ShownTag(Form1), PageTagRead);
    QCOMPARE(ShownComponents(Form1), components(171, 205, 239));
    // A page file, named in any case, and a style sheet.
    const QString page = dir_.filePath(u"page.HTML"_s);
    QVERIFY(writeFile(page, "<html><body bgcolor=#fffff0 text=#111>x</body></html>"));
    std::unique_ptr<QMimeData> pageDrop(fileDrop(page));
    QVERIFY(drop(pageDrop.get()));
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#FFFFF0 TEXT=#111111 LINK=#00FF00 VLINK=#000080 ALINK=#FF8000>"_s);
    const QString css = dir_.filePath(u"style.css"_s);
    QVERIFY(writeFile(css, "a:visited { color: olive }"));
    std::unique_ptr<QMimeData> cssDrop(fileDrop(css));
    QVERIFY(drop(cssDrop.get()));
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#FFFFF0 TEXT=#111111 LINK=#00FF00 VLINK=#808000 ALINK=#FF8000>"_s);
    const QString htm = dir_.filePath(u"old.htm"_s);
    QVERIFY(writeFile(htm, "<body alink=black>"));
    std::unique_ptr<QMimeData> htmDrop(fileDrop(htm));
    QVERIFY(drop(htmDrop.get()));
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#FFFFF0 TEXT=#111111 LINK=#00FF00 VLINK=#808000 ALINK=#000000>"_s);
    // Each drop is an undo step.
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(4));
    // A file of another kind is refused at the door, its name never read.
    const QString other = dir_.filePath(u"red.txt"_s);
    QVERIFY(writeFile(other, "red"));
    std::unique_ptr<QMimeData> otherDrop(fileDrop(other));
    QVERIFY(!drop(otherDrop.get()));
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(4));
    // A dropped text without colours says so.
    std::unique_ptr<QMimeData> words(new QMimeData);
    words->setText(u"no colours here"_s);
    QVERIFY(drop(words.get()));
    QCOMPARE(noteShown(), u"Nessun colore nel testo."_s);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(4));
}

void tst_RoundTrip::dropsOfPagesWithTheirSheets()
{
    QVERIFY(dir_.isValid());
    QVERIFY(QDir(dir_.path()).mkpath(u"site/css"_s));
    // A sheet beside the page imports one beside itself; a FIFO named as a sheet is passed over without a wait;
    // a data: sheet is read; the web's is named.
    QVERIFY(writeFile(dir_.filePath(u"site/css/main.css"_s), "@import 'links.css'; body { background: #fafafa }"));
    QVERIFY(writeFile(dir_.filePath(u"site/css/links.css"_s), "a { color: #0a0b0c }"));
    const QString fifo = dir_.filePath(u"site/css/fifo.css"_s);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString page = dir_.filePath(u"site/index.html"_s);
    QVERIFY(writeFile(page, "<!doctype html><link rel=stylesheet href=css/fifo.css><link rel=stylesheet href=css/main.css>"
                            "<link rel=stylesheet href='data:text/css,body%7Bcolor:%23102030%7D'>"
                            "<link rel=stylesheet href=https://example.invalid/theme.css><body>"));
    std::unique_ptr<QMimeData> pageDrop(fileDrop(page));
    QElapsedTimer t;
    t.start();
    QVERIFY(drop(pageDrop.get()));
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#FAFAFA TEXT=#102030 LINK=#0A0B0C VLINK=#0A0B0C ALINK=#0A0B0C>"_s);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1));
    QCOMPARE(noteShown(), u"Letti i colori senza 1 foglio di stile dal web."_s);
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    QCOMPARE(noteShown(), u"Colors read without 1 style sheet from the web."_s);

    // Colours that sit on the web alone are never answered as none.
    const QString webOnly = dir_.filePath(u"site/web.html"_s);
    QVERIFY(
        writeFile(webOnly, "<link rel=stylesheet href=//cdn.example.invalid/a.css><style>@import 'http://example.invalid/b.css';</style>"));
    std::unique_ptr<QMimeData> webDrop(fileDrop(webOnly));
    QVERIFY(drop(webDrop.get()));
    QCOMPARE(noteShown(), u"No color read: 2 style sheets from the web were not read."_s);
    QTest::mouseClick(Form1->RadioButton6, Qt::LeftButton);
    QCOMPARE(noteShown(), u"Nessun colore letto: 2 fogli di stile dal web non sono stati letti."_s);
    QCOMPARE(ColorHistory.UndoCount(), std::size_t(1));

    // A dropped text has no folder: its data: sheets are read, the others named.
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(u"<link rel=stylesheet href=css/main.css><link rel=stylesheet href=css/links.css>"
                  "<style>@import 'data:text/css,a%7Bcolor:%23010203%7D';</style>"_s);
    QVERIFY(drop(text.get()));
    QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#FAFAFA TEXT=#102030 LINK=#010203 VLINK=#010203 ALINK=#010203>"_s);
    QCOMPARE(noteShown(), u"Letti i colori senza 2 fogli di stile che qui non si possono leggere."_s);
    QTest::mouseClick(Form1->RadioButton7, Qt::LeftButton);
    QCOMPARE(noteShown(), u"Colors read without 2 style sheets that cannot be read here."_s);
}

void tst_RoundTrip::dropsOfFilesThatAreNotPlain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("note");
    QTest::newRow("a FIFO") << u"fifo"_s << u"Non è un file normale."_s;
    QTest::newRow("a device") << u"device"_s << u"Non è un file normale."_s;
    QTest::newRow("a folder") << u"folder"_s << u"Non è un file normale."_s;
    // A file may hold 4 MB, more than a paste; past that its own note says so.
    QTest::newRow("4 MB and one byte") << u"large"_s << u"File troppo grande: oltre 4 MB."_s;
    QTest::newRow("2 MB of a page, more than a paste") << u"two"_s << QString();
    QTest::newRow("a file that is gone") << u"missing"_s << u"Impossibile leggere il file."_s;
    // A NUL byte is read on, as a browser's parser reads it.
    QTest::newRow("a NUL byte") << u"binary"_s << QString();
    QTest::newRow("exactly 4 MB of a page") << u"limit"_s << QString();
    // A regular file whose size says 0 and that holds megabytes: the read stops after 4 MB and one byte.
    QTest::newRow("more than its size says") << u"kallsyms"_s << u"File troppo grande: oltre 4 MB."_s;
}

void tst_RoundTrip::dropsOfFilesThatAreNotPlain()
{
    QFETCH(QString, kind);
    QFETCH(QString, note);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(kind + u".css"_s);
    QFile::remove(path);
    if (kind == u"fifo") {
        // Nobody writes to it: a read that waited would never return.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"device") {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"large") {
        QVERIFY(writeFile(path, QByteArray(4 * 1024 * 1024 + 1, ' ')));
    } else if (kind == u"binary") {
        QVERIFY(writeFile(path, QByteArray("body { color: #123456 }\0", 24)));
    } else if (kind == u"kallsyms") {
        QFile proc(u"/proc/kallsyms"_s);
        if (!proc.open(QIODevice::ReadOnly) || QFileInfo(proc).size() != 0 || proc.read(4 * 1024 * 1024 + 1).size() <= 4 * 1024 * 1024)
            QSKIP("no /proc/kallsyms of more than 4 MB here");
        QVERIFY(QFile::link(u"/proc/kallsyms"_s, path));
    } else if (kind == u"limit" || kind == u"two") {
        QByteArray css = "body { color: #123456 }";
        css += QByteArray((kind == u"limit" ? 4 : 2) * 1024 * 1024 - css.size(), ' ');
        QVERIFY(writeFile(path, css));
    }
    std::unique_ptr<QMimeData> data(fileDrop(path));
    QElapsedTimer t;
    t.start();
    QVERIFY(drop(data.get()));
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(noteShown(), note);
    if (note.isEmpty())
        QCOMPARE(ShownTag(Form1), u"<BODY BGCOLOR=#C0C0C0 TEXT=#123456 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>"_s);
    else
        QCOMPARE(ShownTag(Form1), DefaultTag);
    if (kind == u"folder")
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

QTEST_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
