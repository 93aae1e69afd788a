// The bare window as a program of its own, for start-up and memory measured from outside.
#include "bare_window.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetBareStyle(app);
    BareWindow w = BuildBareWindow();
    w.window->show();
    return QApplication::exec();
}
