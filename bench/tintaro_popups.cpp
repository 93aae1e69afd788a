// SPDX-License-Identifier: GPL-3.0-or-later
// Tintaro with measuring hooks: the program's main block, unchanged, with the first and second opening of
// its right-click menu, a preview line's tooltip or the typed-colour dialog measured once the window is drawn
// and the program has been idle for a while.
#include "Unit1.h"
#include "hintwindow.h"
#include "mainblock.h"
#include "popupbench.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>

int main(int argc, char* argv[])
{
    ParsePopupOptions(argc, argv);
    PrepareProgram();
    return RunProgram(argc, argv, [] {
        CreateProgramForms();
        PopupTarget target;
        target.window = Form1;
        target.menu = []() -> QWidget* {
            QWidget* field = Form1->LabelStringa;
            const QPoint at(field->width() / 2, field->height() / 2);
            QContextMenuEvent press(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
            QCoreApplication::sendEvent(field, &press);
            return Form1->PopupMenu1->Menu();
        };
        target.tip = []() -> QWidget* {
            QWidget* line = Form1->Label1;
            const QPoint on(line->width() / 2, line->height() / 2);
            QHelpEvent rest(QEvent::ToolTip, on, line->mapToGlobal(on));
            QCoreApplication::sendEvent(line, &rest);
            return Application->HintWindow();
        };
        target.dialog = []() -> QWidget* {
            Form1->EnterColorItem->Click();
            return Form1->ColorEntry;
        };
        target.close = [](QWidget* w) {
            if (w == Application->HintWindow())
                Application->HintWindow()->ReleaseHint();
            else
                w->close();
        };
        StartPopupBench(target, [](int status) { QCoreApplication::exit(status); });
        Application->Run();
    });
}
