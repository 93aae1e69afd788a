// SPDX-License-Identifier: GPL-3.0-or-later
// Saves pictures of both windows as they are at start, and of the main window in English:
//   grabwindows DIR
// Used by ./run where there is no display, and for the screenshots in the README.
#include "programfixture.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    ProgramFixture program;
    bool ok = program.Start();
    if (ok) {
        ok = Form1->grab().save(dir + u"/main-it.png"_s) && AboutBox->grab().save(dir + u"/about.png"_s);
        Form1->RadioButton7->SetChecked(true);
        ok = ok && Form1->grab().save(dir + u"/main-en.png"_s);
    }
    for (const QString& m : program.Messages)
        std::fprintf(stderr, "%s\n", qPrintable(m));
    return ok ? 0 : 1;
}
