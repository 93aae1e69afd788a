// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainblock.h"

#include "Unit1.h"
#include "Unit2.h"
#include "clipbrd.h"
#include "fontsetup.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

void PrepareProgram()
{
    // Wayland compositors match the window to its desktop entry by this name (the app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTARO_APP_ID));
    // The clipboard keeper: next to the program in the build tree, under libexec when installed.
    TClipboard::SetKeeperPaths({QStringLiteral(TINTARO_KEEPER_NAME), QStringLiteral(TINTARO_KEEPER_INSTALLED)});
    // TINTARO_SYSTEM_FONTS=1 draws with the system's font configuration, to tell a font problem apart.
    const QByteArray systemFonts = qgetenv("TINTARO_SYSTEM_FONTS");
    UseSystemFontConfiguration(!systemFonts.isEmpty() && systemFonts != "0");
}

void CreateProgramForms()
{
    Application->SetTitle(u"Tintaro 1.0"_s);
    Application->CreateForm(Form1);
    Application->CreateForm(AboutBox);
}

void ProgramMainBlock()
{
    CreateProgramForms();
    Application->Run();
}
