// SPDX-License-Identifier: GPL-3.0-or-later
// Icon files (ICO) read by the class library itself: loading Qt's ICO plugin costs more than
// reading the renderings a window icon or an About picture needs.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

// The renderings of an icon file in the file's order, at most maxCount of them, skipping without
// decoding those with a side longer than largestSide. Reads uncompressed renderings of 1, 4, 8, 24
// and 32 bits with their masks, and PNG ones; for anything else, or data that is not an icon file,
// it returns nothing, and the caller asks Qt.
QList<QImage> ReadIconFile(const QByteArray& data, int largestSide, int maxCount);

// The window icon from an icon file: its renderings of 64 pixels and less. Title bars, task bars
// and window switchers draw no larger ones; those are for the icon theme, and decoding them and
// sending them to the window manager at every start would cost more than the rest of the icon.
QIcon ReadWindowIcon(const QString& fileName);
