// SPDX-License-Identifier: GPL-3.0-or-later
// The program as its main block builds it, for the tests and tools that drive the real windows: the
// application object, then CreateProgramForms (the title, the main window and the About window,
// built and hidden), which is all the main block does before its loop. At the end, what the program
// does after its block: the windows shut down and destroyed with the application object, then, if
// asked, the clipboard's hand-over to the keeper.
#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "clipbrd.h"
#include "mainblock.h"

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

class ProgramFixture {
public:
    ProgramFixture() = default;
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;
    ~ProgramFixture() { Finish(); }

    // What the program would have shown in message boxes, each as "title: message".
    QStringList Messages;

    // Builds the program up to its loop; false when a window could not be built (Messages says why).
    bool Start()
    {
        Finish();
        Messages.clear();
        PrepareProgram();
        app_ = new TApplication;
        app_->MessageBoxHook = [this](const QString& title, const QString& message) { Messages << title + u": "_s + message; };
        try {
            CreateProgramForms();
        } catch (const EHalt&) {
            return false;
        }
        return Form1 && AboutBox;
    }

    // Ends as the program does once its block is over. With handOver, the clipboard goes to the keeper
    // as at the program's end; returns whether the keeper took it.
    bool Finish(bool handOver = false)
    {
        if (!app_)
            return false;
        app_->Shutdown();
        delete app_;
        app_ = nullptr;
        // The windows went with the application object; the next Start builds them anew.
        Form1 = nullptr;
        AboutBox = nullptr;
        return handOver && TClipboard::KeepAfterExit();
    }

private:
    TApplication* app_ = nullptr;
};
