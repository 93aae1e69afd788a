// The build step that turns a window layout's text into the data the program reads (vcl/layoutdata.h):
//   tintaro_buildlayout LAYOUT DATA
// A layout the parser refuses stops the build with its message: the resource, the line, the word and why.
#include "layoutdata.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: tintaro_buildlayout LAYOUT DATA\n", stderr);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tintaro_buildlayout: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray data;
    try {
        data = WriteLayoutData(ParseLayout(QFileInfo(source).fileName(), QString::fromUtf8(in.readAll())));
    } catch (const ELayoutError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()) {
        std::fprintf(stderr, "tintaro_buildlayout: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
