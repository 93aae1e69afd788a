// SPDX-License-Identifier: GPL-3.0-or-later
// Tintaro with measuring hooks: the program's main block, unchanged, with a slider-step
// measurement scheduled to run once the main window is on screen and drawn. Every step goes
// through the real RedBar and the real handlers while the normal-text slot is edited.
#include "Unit1.h"
#include "mainblock.h"
#include "stepper.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    ParseStepOptions(argc, argv);
    PrepareProgram();
    return RunProgram(argc, argv, [] {
        CreateProgramForms();
        StepTarget target;
        target.window = Form1;
        target.bar = Form1->RedBar;
        // The class library's key map: Right goes towards Max.
        target.stepKey = Qt::Key_Right;
        target.step = [] { Form1->RedBar->triggerAction(QAbstractSlider::SliderSingleStepAdd); };
        target.reset = [] { Form1->RedBar->triggerAction(QAbstractSlider::SliderToMinimum); };
        StartStepBench(target, [](int status) { QCoreApplication::exit(status); });
        Application->Run();
    });
}
