// SPDX-License-Identifier: GPL-3.0-or-later
// A pop-up menu as a user reads it and goes through it with the keys: its entries as they stand, and an
// entry reached with the arrow keys alone and chosen with Return.
#pragma once

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QStringList>
#include <QtTest>

using namespace Qt::StringLiterals;

// "caption [keys] (grey)" for each entry on show, "(line)" for a line between groups, and a submenu's
// entries after its own, each as "> caption (grey)".
inline QStringList MenuEntries(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            out << u"(line)"_s;
            continue;
        }
        const QString keys = QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText);
        out << a->text() + (keys.isEmpty() ? QString() : u" ["_s + keys + u"]"_s) + (a->isEnabled() ? QString() : u" (grey)"_s);
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                out << u"> "_s + sub->text() + (sub->isEnabled() ? QString() : u" (grey)"_s);
    }
    return out;
}

// The open pop-up that has the keyboard: the innermost submenu open, or the menu.
inline QMenu* ActivePopup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Presses Down in the open pop-up until target is the active entry; false when Down never reaches it.
inline bool DownTo(QAction* target)
{
    QMenu* menu = ActivePopup();
    if (!menu)
        return false;
    for (qsizetype i = 0; i <= menu->actions().size() && menu->activeAction() != target; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    return menu->activeAction() == target;
}

// Reaches target with Down alone, opening the submenus on the way with Right, and presses Return on it.
// path holds the submenus' entries to go through, outermost first.
inline bool ChooseByKeys(const QList<QAction*>& path, QAction* target)
{
    for (QAction* through : path) {
        if (!DownTo(through))
            return false;
        QMenu* outer = ActivePopup();
        QTest::keyClick(outer, Qt::Key_Right);
        if (!QTest::qWaitFor([outer] { return ActivePopup() && ActivePopup() != outer; }, 2000))
            return false;
    }
    if (!DownTo(target))
        return false;
    QTest::keyClick(ActivePopup(), Qt::Key_Return);
    return true;
}
