// Tintaro: composes the colour attributes of an HTML BODY tag.
#include "Unit1.h"
#include "Unit2.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    // Wayland compositors match the window to its desktop entry by this name (the app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(TINTARO_APP_ID));
    return RunProgram(argc, argv, [] {
        Application->SetTitle(u"Tintaro 1.0"_qs);
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
        Application->Run();
    });
}
