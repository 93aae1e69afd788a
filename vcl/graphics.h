// Colours and fonts: maps the class library's colour values, face names and
// character heights onto Qt's palette and fonts.
#pragma once

#include "tcolor.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

// A system colour's palette role and group; fixed colours have none.
struct TPaletteRef {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
std::optional<TPaletteRef> SystemColorRole(TColor color);

// The colour a TColor stands for now, system colours taken from the application palette.
QColor ColorToQColor(TColor color);
QColor ColorToQColor(TColor color, const QPalette& palette);

// Colour names the layouts use (clBlack, clBtnFace, ...), and back.
std::optional<TColor> ColorFromIdent(const QString& ident);

enum class TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the class library gives it: face name, character height in pixels at 96 dpi, style, colour.
struct TFont {
    QString Name = QStringLiteral("System");
    int Height = -13;
    unsigned Style = 0;
    TColor Color = clWindowText;

    bool operator==(const TFont&) const = default;
};

// The installed face that stands in for a face name, and the pixel size for a character height.
QFont MapFont(const TFont& font);

// Chooses the faces once for the run; later calls reuse them.
void InitFontMapping();
