// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts as the build gives them to the program: the tree the parser reads from a layout's text
// (layoutparser.h), written out by the build so that the program reads it back without scanning text.
// The text stays the layouts' source; the build reads it with the parser, so a layout with an error does
// not build, with the parser's message. Qt Core only.
//
// The data, every number little-endian:
//   "TLAYOUT" and a format byte (1), then the root object;
//   an object: its name, its class name, its line, the count of its properties and each property, the
//     count of its children and each child;
//   a property: its name, its line, its kind (TValue::Kind) and its value: an Integer as 8 bytes, a String
//     or Ident as a string, a Set as a count and that many strings, Binary data as a count and the bytes;
//   a string: its length in UTF-16 code units, 4 bytes, and the code units, 2 bytes each; a line or a
//     count: 4 bytes.
#pragma once

#include "layoutparser.h"

#include <QByteArray>
#include <QByteArrayView>

// The data of a layout's tree.
QByteArray WriteLayoutData(const TLayoutObject& root);

// Whether a resource holds layout data rather than a layout's text.
bool IsLayoutData(QByteArrayView data);

// The tree back from its data; data that does not hold one whole tree throws ELayoutError naming the resource.
TLayoutObject ReadLayoutData(const QString& resource, QByteArrayView data);
