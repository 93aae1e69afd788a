// SPDX-License-Identifier: GPL-3.0-or-later
// How the tests write colours themselves, by their own arithmetic rather than the model's.
#pragma once

#include "tcolor.h"

#include <QByteArray>
#include <QString>

#include <string_view>

// The bytes of b, as the model's readers take text.
inline std::string_view AsView(const QByteArray& b)
{
    return std::string_view(b.constData(), std::size_t(b.size()));
}

// The model's text (ASCII: names, tags, CSS) as Qt holds text.
inline QString AsQString(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// A colour stored as 0x00BBGGRR, written as HTML writes it: RRGGBB, red first, in capitals.
inline QString HtmlHex(TColor c)
{
    return QString::asprintf("%02X%02X%02X", unsigned(c) & 0xFF, unsigned(c) >> 8 & 0xFF, unsigned(c) >> 16 & 0xFF);
}

// "#RRGGBB", as the model's readers take a colour.
inline QByteArray HtmlOf(TColor c)
{
    return '#' + HtmlHex(c).toLatin1();
}
