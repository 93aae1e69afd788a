// How the tests write colours themselves, by their own arithmetic rather than the model's.
#pragma once

#include "tcolor.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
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

// "#RRGGBB" of a colour stored as 0x00BBGGRR.
inline QByteArray HtmlOf(TColor c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}
