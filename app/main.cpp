// Tintaro: composes the colour attributes of an HTML BODY tag.
#include "mainblock.h"

#include "application.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // Wayland compositors match the window to its desktop entry by this name (the app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTARO_APP_ID));
    return RunProgram(argc, argv, ProgramMainBlock);
}
