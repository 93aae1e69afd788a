// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window with the same slider-step measurement as Tintaro's harness.
#include "bare_window.h"
#include "stepper.h"

#include <QApplication>
#include <QScrollBar>
#include <QWidget>

int main(int argc, char* argv[])
{
    ParseStepOptions(argc, argv);
    QApplication app(argc, argv);
    SetBareStyle();
    BareWindow w = BuildBareWindow();
    StepTarget target;
    target.window = w.window;
    target.bar = w.redBar;
    // Qt's horizontal scroll bar has inverted controls by default: Left goes towards the maximum.
    target.stepKey = Qt::Key_Left;
    target.step = [bar = w.redBar] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); };
    target.reset = [bar = w.redBar] { bar->triggerAction(QAbstractSlider::SliderToMinimum); };
    StartStepBench(target, [](int status) { QCoreApplication::exit(status); });
    w.window->show();
    w.window->raise();
    w.window->activateWindow();
    return QApplication::exec();
}
