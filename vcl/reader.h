// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a form from its layout resource: the data the build made of the layout's text (layoutdata.h), or
// a layout's text, read into a tree by layoutparser.h.
// Controls are created in the order listed, properties set in stored order through each
// control's own setters, and events wired last by handler name. Anything the reader does
// not know is an error naming the resource, the line and the word.
#pragma once

#include "forms.h"

#include <QByteArray>

class TLayoutReader {
public:
    // Reads the resource named after the form class (":/layouts/TFORM1" for TForm1), data or text.
    static void ReadForm(TForm* form, const TFormClass& cls);
    // The same from data or text already in memory, for a resource of the given name.
    static void ReadForm(TForm* form, const TFormClass& cls, const QString& resourceName, const QByteArray& text);
    // Where forms read their layouts from: the program's resources (":/layouts"), or for tools and tests a
    // folder of layouts' text, such as the source tree's.
    static void SetLayoutFolder(const QString& folder);
};
