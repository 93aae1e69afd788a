// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of the layout resources, read into a tree:
//   object Label1: TLabel
//     Left = 8
//     Caption = 'Testo normale.'
//     Font.Style = [fsBold]
//     OnClick = Label1Click
//   end
// Objects keep their class, their properties in stored order and their children. Qt Core only: the
// reader builds forms from the tree.
#pragma once

#include "values.h"

#include <QString>

#include <vector>

struct TLayoutProperty {
    QString name;
    TValue value;
    int line;
};

struct TLayoutObject {
    QString name;
    QString className;
    int line = 0;
    std::vector<TLayoutProperty> properties;
    std::vector<TLayoutObject> children;
};

// Reads the text of the named resource; anything malformed throws ELayoutError naming the line and the word.
TLayoutObject ParseLayout(const QString& resource, const QString& text);

// The message of a layout error: the resource, the line, the word, and why.
QString DescribeLayoutError(const QString& resource, int line, const QString& word, const QString& why);
