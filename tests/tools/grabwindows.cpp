// Saves pictures of both windows as they are at start, and of the main window in English:
//   grabwindows DIR
// Used by ./run where there is no display, and for the screenshots in the README.
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TApplication app;
    app.MessageBoxHook = [](const QString& title, const QString& message) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    };
    try {
        Application->SetTitle(u"Tintaro 1.0"_qs);
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
    } catch (const EHalt& h) {
        return h.status;
    }
    bool ok = Form1->grab().save(dir + u"/main-it.png"_qs) && AboutBox->grab().save(dir + u"/about.png"_qs);
    Form1->RadioButton7->SetChecked(true);
    ok = ok && Form1->grab().save(dir + u"/main-en.png"_qs);
    return ok ? 0 : 1;
}
