// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's theme where it changes nothing. On GNOME, Xfce and the other GTK desktops Qt loads its GTK
// theme, which starts GTK inside the program: several times the work of starting, and memory to match
// (bench/README.md has the figures). Qt 6.4's GTK theme
// takes from GTK only whether the theme is dark, and the interface font; with a light default theme it draws
// the windows exactly as Qt does without it. So before the application object exists, the settings GTK would
// read are read directly (GTK_THEME, the XSETTINGS owner's Net/ThemeName and Gtk/FontName on X11, GSettings'
// gtk-theme and font-name read from dconf's files on Wayland, GTK's settings.ini files), and where they name a light default theme Qt is
// told to leave the desktop's theme out, and given the interface font as GTK would have given it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

// What start-up did about the desktop's theme.
enum class TDesktopTheme {
    Untouched, // Qt's own way, undecided: no GTK desktop named first, a platform theme named, neither X11 nor
               // Wayland, settings not readable here, a later Qt
    Kept,      // a GTK desktop whose theme changes the windows (dark, or another theme): loaded as Qt does
    LeftOut,   // a GTK desktop whose theme would change nothing: left out
};

// The settings of GTK's that decide what Qt's GTK theme gives, as GTK would find them.
struct TGtkSettings {
    std::optional<QString> ThemeName; // gtk-theme-name
    std::optional<QString> FontName;  // gtk-font-name, "Family Size"
    std::optional<bool> PreferDark;   // gtk-application-prefer-dark-theme
    bool Unreadable = false;          // a value of one of them that GTK might read otherwise than here
};

// The string settings of an XSETTINGS property (_XSETTINGS_SETTINGS) by name; integers and colours are passed
// over. Nothing where the data is malformed.
std::optional<QHash<QByteArray, QByteArray>> ParseXSettings(QByteArrayView data);

// The [Settings] group of one of GTK's settings.ini files, over what earlier files said: a later file wins.
void ReadGtkSettingsIni(QByteArrayView text, TGtkSettings& settings);

// Whether Qt 6.4 loads its GTK theme for this XDG_CURRENT_DESKTOP without looking for another first: the
// first of the desktop's names is a GTK desktop.
bool GtkDesktopNamedFirst(QByteArrayView currentDesktop);

// The decision on what GTK's settings say, GTK_THEME first: the interface font to give the windows where the
// theme would change nothing, else nothing.
std::optional<QString> FontWhereThemeChangesNothing(QByteArrayView gtkTheme, const TGtkSettings& settings);

// Called before the application object exists, on the environment and the display the program starts on.
TDesktopTheme LeaveOutDesktopThemeWhereItChangesNothing();

// Called once the application object exists: where the theme was left out, the interface font it would have
// given (the face of menus, tooltips and message boxes).
void ApplyLeftOutDesktopTheme();
