// Builds a form from its layout resource, read into a tree by layoutparser.h.
// Controls are created in the order listed, properties set in stored order through each
// control's own setters, and events wired last by handler name. Anything the reader does
// not know is an error naming the resource, the line and the word.
#pragma once

#include "forms.h"

#include <QByteArray>

class TLayoutReader {
public:
    // Reads the resource named after the form class (":/layouts/TFORM1" for TForm1).
    static void ReadForm(TForm* form, const TFormClass& cls);
    // The same from text already in memory, for a resource of the given name.
    static void ReadForm(TForm* form, const TFormClass& cls, const QString& resourceName, const QByteArray& text);
};
