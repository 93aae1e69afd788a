// SPDX-License-Identifier: GPL-3.0-or-later
// The build step that turns a window layout's text into the data the program reads (vcl/layoutdata.h):
//   tintaro_buildlayout LAYOUT DATA
// A layout the parser refuses stops the build with its message: the resource, the line, the word and why.
// The pictures are given as their pixels (vcl/picturedata.h), decoded here by the reader the program would
// decode them with, so that the start decodes none.
#include "layoutdata.h"
#include "picturedata.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Each picture of the tree as its pixels; false where one is no picture the program reads.
bool decodePictures(TLayoutObject& object)
{
    for (TLayoutProperty& p : object.properties) {
        if (p.name != u"Picture.Data" || p.value.kind != TValue::Binary || IsDecodedPicture(p.value.data))
            continue;
        const QImage image = ReadPictureImage(p.value.data);
        if (image.isNull()) {
            std::fprintf(stderr, "line %d: the picture of %s is not one the program reads\n", p.line, qPrintable(object.name));
            return false;
        }
        p.value.data = DecodedPictureData(image);
    }
    for (TLayoutObject& child : object.children)
        if (!decodePictures(child))
            return false;
    return true;
}

} // namespace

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
    TLayoutObject tree;
    try {
        tree = ParseLayout(QFileInfo(source).fileName(), QString::fromUtf8(in.readAll()));
    } catch (const ELayoutError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    if (!decodePictures(tree)) {
        std::fprintf(stderr, "%s: a picture could not be decoded\n", argv[1]);
        return 1;
    }
    const QByteArray data = WriteLayoutData(tree);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()) {
        std::fprintf(stderr, "tintaro_buildlayout: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
