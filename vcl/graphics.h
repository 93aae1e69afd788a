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

// The colour a layout names (clBlack, clBtnFace, ...); nothing for any other word.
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

// Builds the table of faces at start-up rather than at the first control; the faces are fixed by name.
// Returns whether the desktop's own face waits for DesktopFaceNeeded.
bool InitFontMapping();

// Called before anything is drawn in the desktop's own face, the application font that menus, tooltips
// and message boxes take: the font configuration that start-up reads knows the layouts' faces alone, so
// that face is found with the system's, read at this first call. Nothing changes in the windows' faces.
void DesktopFaceNeeded();
