// Tintaro: composes the colour attributes of an HTML BODY tag.
#include "mainblock.h"

#include "application.h"
#include "clipbrd.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // Wayland compositors match the window to its desktop entry by this name (the app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTARO_APP_ID));
    // The clipboard keeper: next to the program in the build tree, under libexec when installed.
    TClipboard::SetKeeperPaths({QStringLiteral(TINTARO_KEEPER_NAME), QStringLiteral(TINTARO_KEEPER_INSTALLED)});
    return RunProgram(argc, argv, ProgramMainBlock);
}
