// SPDX-License-Identifier: GPL-3.0-or-later
// Colours and fonts: maps the class library's colour values, face names and
// character heights onto Qt's palette and fonts.
#pragma once

#include "tcolor.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

class QPainter;
class QRect;

// A system colour's palette role and group; fixed colours have none.
struct TPaletteRef {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
std::optional<TPaletteRef> SystemColorRole(TColor color);

// The colour a TColor stands for now, system colours taken from the application palette.
QColor ColorToQColor(TColor color);
QColor ColorToQColor(TColor color, const QPalette& palette);

// The light palette the layouts are drawn for, Qt's own when no desktop theme gives one: the colour of a
// role there, for the roles the system colours, the menus and the tooltips are drawn with (invalid for
// any other), and the colour a TColor stands for there.
QColor DesignColor(QPalette::ColorGroup group, QPalette::ColorRole role);
QColor DesignColor(TColor color);
// Whether the application palette gives every one of those roles its design colour.
bool DesignPaletteInUse();

// Readable in every palette: a text that reads at least 4.5:1 (WCAG) on its ground in the design palette
// does so in the palette in use. Where this palette would take it below, the colour it is drawn in is
// returned: its design colour where that reaches 4.5:1 on the ground as it is now, else the colour nearest
// to that in OKLab that does. Nothing where it is drawn as the palette gives it: it reads well enough, or
// its design colours read below 4.5:1 already, as the layout chose. Each text colour and its ground are
// given as they are and as they are in the design palette; a control's as class library colours.
std::optional<QColor> ReadableTextColor(QColor text, QColor ground, QColor designText, QColor designGround);
std::optional<QColor> ReadableTextColor(TColor text, TColor ground);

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
void InitFontMapping();

// Called before anything is drawn in the desktop's own face, the application font that menus, tooltips
// and message boxes take: the font configuration that start-up reads knows the layouts' faces alone, so
// that face is found with the system's, read at this first call. Nothing changes in the windows' faces.
void DesktopFaceNeeded();

// One part of what DesktopFaceNeeded reads, for the idle time after the first frame, so that the first
// menu or tooltip finds it read; returns whether parts remain.
bool PrepareDesktopFacePart();

// The outline of a rectangle in a one-pixel pen, the pixels QPainter::drawRect gives it (one more than the
// rectangle across and down). Where nothing scales the painting, four filled lines: the pen's stroker costs
// ten times as much for the same pixels. Scaled, the stroker's lines fall otherwise, and it draws them.
void DrawOutline(QPainter& painter, const QRect& rect, const QColor& color);
