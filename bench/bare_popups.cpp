// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window with the same pop-up measurement as Tintaro's harness: a plain QMenu of eleven entries, a
// separator and two submenus, a plain tooltip, and a plain dialog asking for a colour as text.
#include "bare_window.h"
#include "popupbench.h"

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QMenu>
#include <QToolTip>
#include <QWidget>

// Builds the bare window, fills a PopupTarget with callbacks that open a menu, a tooltip and a
// dialog, and lets StartPopupBench time the one the options chose. The menu and the dialog are
// created inside their callbacks and kept in locals of main, so the first opening includes their
// construction and the second does not. StartPopupBench only sets up timers, so nothing is
// measured until exec() runs the event loop, and the status given to its callback becomes the exit
// code.
int main(int argc, char* argv[])
{
    // Must come before QApplication is constructed, so that Qt sees only the arguments the bench
    // has not taken out.
    ParsePopupOptions(argc, argv);
    QApplication app(argc, argv);
    SetBareStyle();
    BareWindow w = BuildBareWindow();
    QMenu* menu = nullptr;
    QInputDialog* dialog = nullptr;
    PopupTarget target;
    target.window = w.window;
    // Capturing by reference is valid because main stays inside exec() for as long as the
    // callbacks can run.
    target.menu = [&]() -> QWidget* {
        // Made at its first use, as Tintaro makes its own.
        if (!menu) {
            menu = new QMenu(w.window);
            menu->addAction(u"Copia il tag BODY"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
            QMenu* as = menu->addMenu(u"Copia come"_qs);
            as->addAction(u"Proprietà CSS"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
            as->addAction(u"Proprietà personalizzate CSS"_qs);
            as->addAction(u"Variabili SCSS"_qs);
            as->addAction(u"JSON"_qs);
            menu->addAction(u"Incolla i colori"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
            menu->addAction(u"Scrivi un colore…"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
            menu->addAction(u"Preleva dallo schermo"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
            menu->addAction(u"Annulla"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
            menu->addAction(u"Ripeti"_qs)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
            menu->addSeparator();
            QMenu* vision = menu->addMenu(u"Visione dei colori"_qs);
            vision->addAction(u"Mostra come li vede chi…"_qs);
        }
        menu->popup(w.window->mapToGlobal(QPoint(300, 200)));
        return menu;
    };
    target.tip = [&]() -> QWidget* {
        QToolTip::showText(w.window->mapToGlobal(QPoint(300, 100)), u"Testo normale: contrasto 12,6:1 sullo sfondo"_qs, w.window);
        // showText returns nothing and Qt makes the tip's widget itself, so the widget is looked
        // up by class name among the top-level ones.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->inherits("QTipLabel"))
                return t;
        return nullptr;
    };
    target.dialog = [&]() -> QWidget* {
        if (!dialog) {
            dialog = new QInputDialog(w.window);
            dialog->setWindowTitle(u"Scrivi un colore"_qs);
            dialog->setLabelText(u"Un colore come in CSS o in HTML:"_qs);
        }
        // Set at each opening, so both start from the same text.
        dialog->setTextValue(u"#000080"_qs);
        dialog->open();
        return dialog;
    };
    // The tip goes away through QToolTip, which owns it; closing the menu or the dialog only hides
    // it, which leaves it ready for the second opening.
    target.close = [](QWidget* p) {
        if (p->inherits("QTipLabel"))
            QToolTip::hideText();
        else
            p->close();
    };
    StartPopupBench(target, [](int status) { QCoreApplication::exit(status); });
    w.window->show();
    w.window->raise();
    w.window->activateWindow();
    return QApplication::exec();
}
