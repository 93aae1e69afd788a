// SPDX-License-Identifier: GPL-3.0-or-later
// Saves pictures of the menu, of a preview line's tooltip and of the note under the tag field, in Italian
// and in English, opened as a user opens them on the shown main window, and of the main window after them:
//   grabpopups DIR [STEPS]
// STEPS is the order in which they are opened in each language, a comma-separated list of "menu" (the right
// button on the tag field), "keys" (the menu by Shift+F10), "tip" (the pointer at rest on the normal-text
// line), "note" (a paste with no colour in it) and "bar" (the right button on the scroll bar of a window
// made too narrow, whose menu Qt makes), and "idle" (what the program prepares in its idle time after the
// first frame, all of it, at once); "menu,tip,note,bar" unless given. Writes menu-it.png (by either
// way of opening it), tip-it.png, note-it.png, bar-it.png, the same for en, main-after.png, and before them
// main-it.png and about.png, the windows as shown at start; faces.txt says which font configuration the program
// started with and which face each was drawn in; desktop.txt what start-up did about the desktop's theme and
// whether Qt's GTK theme is loaded. It starts as the program does, the desktop's theme decided before the
// application object exists. Exits with 1 when one of them could not be had.
#include "desktoptheme.h"
#include "fontsetup.h"
#include "hintwindow.h"
#include "programfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The program's tooltips show in the application's hint window.
QWidget* shownTooltip()
{
    THintWindow* tip = Application->HintWindow();
    return tip && tip->isVisible() ? tip : nullptr;
}

// Opens one of them, saves its picture as NAME-LANGUAGE.png and puts it away; the face it was drawn in.
QString grabOne(const QString& step, const QString& dir, const QString& language)
{
    QWidget* shown = nullptr;
    QString name = step;
    if (step == u"menu" || step == u"keys") {
        name = u"menu"_s;
        if (step == u"menu") {
            QWidget* field = Form1->LabelStringa;
            const QPoint at(field->width() / 2, field->height() / 2);
            QContextMenuEvent press(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
            QApplication::sendEvent(field, &press);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        }
        QMenu* menu = Form1->PopupMenu1->Menu();
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }))
            shown = menu;
    } else if (step == u"tip") {
        QWidget* line = Form1->Label1;
        const QPoint on(line->width() / 2, line->height() / 2);
        QHelpEvent rest(QEvent::ToolTip, on, line->mapToGlobal(on));
        QApplication::sendEvent(line, &rest);
        (void)QTest::qWaitFor([&shown] { return (shown = shownTooltip()) != nullptr; });
    } else if (step == u"bar") {
        // Qt's own menu runs a loop of its own until it is closed: taken and closed from inside it.
        Form1->resize(500, 425);
        QScrollBar* bar = Form1->HorzScrollBar();
        if (!bar || !QTest::qWaitFor([bar] { return bar->isVisible(); }))
            return {};
        QString face;
        QTimer::singleShot(0, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                if (menu->grab().save(dir + u"/bar-"_s + language + u".png"_s))
                    face = u"bar-"_s + language + u": "_s + QFontInfo(menu->font()).family();
                menu->close();
            }
        });
        const QPoint at(bar->width() / 2, bar->height() / 2);
        QContextMenuEvent press(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &press);
        Form1->resize(577, 425);
        return QTest::qWaitFor([bar] { return !bar->isVisible(); }) ? face : QString();
    } else if (step == u"note") {
        QGuiApplication::clipboard()->setText(u"no colours here"_s);
        Form1->PasteItem->Click();
        if (QTest::qWaitFor([] { return Form1->NoteWindow->isVisible(); }))
            shown = Form1->NoteWindow;
    }
    if (!shown || !shown->grab().save(dir + u'/' + name + u'-' + language + u".png"_s))
        return {};
    const QString face = name + u'-' + language + u": "_s + QFontInfo(shown->font()).family();
    if (step == u"tip")
        Application->HintWindow()->ReleaseHint();
    else if (step == u"note") {
        Form1->NoteWindow->ReleaseHint();
        // The menu greys its paste entry while the clipboard holds no text: the same whatever came first.
        QGuiApplication::clipboard()->clear();
    } else
        shown->hide();
    return QTest::qWaitFor([shown] { return !shown->isVisible(); }) ? face : QString();
}

} // namespace

// Whether a library whose file name holds NAME is mapped into this process.
bool loaded(const char* name)
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

int main(int argc, char** argv)
{
    const TDesktopTheme theme = LeaveOutDesktopThemeWhereItChangesNothing();
    QApplication qapp(argc, argv);
    ApplyLeftOutDesktopTheme();
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QStringList steps = QString::fromLocal8Bit(argc > 2 ? argv[2] : "menu,tip,note,bar").split(u',');
    ProgramFixture program;
    if (!program.Start()) {
        for (const QString& m : program.Messages)
            std::fprintf(stderr, "%s\n", qPrintable(m));
        return 1;
    }
    Form1->Show();
    if (!QTest::qWaitForWindowActive(Form1))
        return 1;
    QFile desktop(dir + u"/desktop.txt"_s);
    if (!Form1->grab().save(dir + u"/main-it.png"_s) || !AboutBox->grab().save(dir + u"/about.png"_s) ||
        !desktop.open(QIODevice::WriteOnly))
        return 1;
    const char* decided = theme == TDesktopTheme::LeftOut ? "left out" : theme == TDesktopTheme::Kept ? "kept" : "untouched";
    desktop.write(QByteArray("theme: ") + decided + "\ngtk theme loaded: " + (loaded("libqgtk3") ? "yes" : "no") + '\n');
    desktop.close();
    QStringList faces;
    for (const QString& language : {u"it"_s, u"en"_s}) {
        if (language == u"en")
            Form1->RadioButton7->SetChecked(true);
        for (const QString& step : steps) {
            if (step == u"idle") {
                while (TApplication::PrepareWhileIdle()) {
                }
                continue;
            }
            const QString face = grabOne(step, dir, language);
            if (face.isEmpty()) {
                std::fprintf(stderr, "grabpopups: no %s in %s\n", qPrintable(step), qPrintable(language));
                return 1;
            }
            faces << face;
        }
    }
    faces.sort();
    faces.prepend(SetUpFontConfiguration() ? u"configuration: own"_s : u"configuration: system"_s);
    QFile list(dir + u"/faces.txt"_s);
    if (!Form1->grab().save(dir + u"/main-after.png"_s) || !list.open(QIODevice::WriteOnly))
        return 1;
    list.write(faces.join(u'\n').toUtf8() + '\n');
    return 0;
}
