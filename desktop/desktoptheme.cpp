// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktoptheme.h"

#include "gsettingsfiles.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLoggingCategory>
#include <QVersionNumber>

#include <xcb/xcb.h>

#include <array>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// QT_LOGGING_RULES="desktop.theme.debug=true" says what was decided and why.
Q_LOGGING_CATEGORY(lcTheme, "desktop.theme", QtWarningMsg)

// The interface font the left-out theme would have given; empty where nothing was left out.
QString leftOutFont;

// The light themes GNOME and Xfce start with, which Qt 6.4's GTK theme draws as Qt's own light palette.
bool lightDefaultTheme(QStringView name)
{
    return name == u"Adwaita" || name == u"Xfce";
}

// GTK's own default for gtk-font-name, where neither the XSETTINGS owner nor a settings.ini names one.
constexpr auto gtkDefaultFont = "Sans 10";

// A key file's string value, its escapes resolved as GLib's key files resolve them.
std::optional<QString> keyFileString(QByteArrayView raw)
{
    QByteArray out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size())
            return std::nullopt;
        switch (raw[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: return std::nullopt;
        }
    }
    return QString::fromUtf8(out);
}

// The string settings of the XSETTINGS owner of the display's default screen: an empty table where the
// screen has no owner (no settings daemon runs), nothing where the display could not be asked.
std::optional<QHash<QByteArray, QByteArray>> displaysXSettings()
{
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, &screen), xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return std::nullopt;
    const QByteArray selection = "_XSETTINGS_S" + QByteArray::number(screen);
    static constexpr char propertyName[] = "_XSETTINGS_SETTINGS";
    const xcb_intern_atom_cookie_t selectionCookie = xcb_intern_atom(c.get(), 0, uint16_t(selection.size()), selection.constData());
    const xcb_intern_atom_cookie_t propertyCookie = xcb_intern_atom(c.get(), 0, uint16_t(std::strlen(propertyName)), propertyName);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> selectionAtom(
        xcb_intern_atom_reply(c.get(), selectionCookie, nullptr), std::free);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> propertyAtom(
        xcb_intern_atom_reply(c.get(), propertyCookie, nullptr), std::free);
    if (!selectionAtom || !propertyAtom)
        return std::nullopt;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), selectionAtom->atom), nullptr), std::free);
    if (!owner)
        return std::nullopt;
    if (owner->owner == XCB_NONE)
        return QHash<QByteArray, QByteArray>();
    // The whole property in one request: a settings daemon's are a few kilobytes.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 0, owner->owner, propertyAtom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr),
        std::free);
    if (!property || property->format != 8 || property->bytes_after != 0)
        return std::nullopt;
    return ParseXSettings(
        QByteArrayView(static_cast<const char*>(xcb_get_property_value(property.get())), xcb_get_property_value_length(property.get())));
}

// GTK's settings.ini files in the order GTK reads them, a later one over an earlier.
TGtkSettings settingsIniFiles()
{
    QStringList paths = {u"/usr/share/gtk-3.0/settings.ini"_s, u"/etc/gtk-3.0/settings.ini"_s};
    QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (configDirs.isEmpty())
        configDirs = u"/etc/xdg"_s;
    for (const QString& dir : configDirs.split(u':', Qt::SkipEmptyParts))
        paths << dir + u"/gtk-3.0/settings.ini"_s;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = qEnvironmentVariable("HOME") + u"/.config"_s;
    paths << configHome + u"/gtk-3.0/settings.ini"_s;
    TGtkSettings settings;
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            ReadGtkSettingsIni(file.readAll(), settings);
    }
    return settings;
}

// Only where Qt certainly starts on X11: the XSETTINGS owner is the X server's.
bool startsOnX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform == "xcb";
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qgetenv("XDG_SESSION_TYPE") != "wayland" &&
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Where Qt starts on Wayland: GTK reads its settings from GSettings there, not from an X property.
bool startsOnWayland()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform == "wayland" || platform == "wayland-egl";
    return qgetenv("XDG_SESSION_TYPE") == "wayland" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What GTK would have over its settings.ini on this display: the XSETTINGS owner's on X11, GSettings' on
// Wayland. False where that cannot be known here.
bool readDisplaysSettings(bool wayland, TGtkSettings& settings)
{
    if (wayland) {
        const TGnomeInterface gnome = ReadGnomeInterface();
        if (gnome.From == TGnomeInterface::Source::Unknown) {
            qCDebug(lcTheme) << "GSettings not read:" << gnome.Why;
            return false;
        }
        // Without the schema GTK keeps its settings.ini; with it, GSettings' values (defaults included) are over them.
        if (gnome.From == TGnomeInterface::Source::Read) {
            settings.ThemeName = gnome.GtkTheme;
            settings.FontName = gnome.FontName;
        }
        return true;
    }
    const std::optional<QHash<QByteArray, QByteArray>> xsettings = displaysXSettings();
    if (!xsettings) {
        qCDebug(lcTheme) << "the display's settings could not be read";
        return false;
    }
    // The settings daemon's values are over the files', as in GTK.
    if (const auto it = xsettings->constFind("Net/ThemeName"); it != xsettings->constEnd())
        settings.ThemeName = QString::fromUtf8(*it);
    if (const auto it = xsettings->constFind("Gtk/FontName"); it != xsettings->constEnd())
        settings.FontName = QString::fromUtf8(*it);
    return true;
}

} // namespace

std::optional<QHash<QByteArray, QByteArray>> ParseXSettings(QByteArrayView data)
{
    qsizetype at = 0;
    if (data.size() < 12 || (data[0] != 0 && data[0] != 1))
        return std::nullopt;
    const bool msbFirst = data[0] == 1;
    const auto card = [&](qsizetype bytes) -> std::optional<quint32> {
        if (at + bytes > data.size())
            return std::nullopt;
        quint32 v = 0;
        for (qsizetype i = 0; i < bytes; ++i) {
            const quint32 byte = quint8(data[at + (msbFirst ? i : bytes - 1 - i)]);
            v = v << 8 | byte;
        }
        at += bytes;
        return v;
    };
    const auto padded = [](quint32 n) { return (qsizetype(n) + 3) & ~qsizetype(3); };
    at = 8;
    const std::optional<quint32> count = card(4);
    QHash<QByteArray, QByteArray> strings;
    for (quint32 i = 0; count && i < *count; ++i) {
        if (at + 4 > data.size())
            return std::nullopt;
        const char type = data[at];
        at += 2;
        const std::optional<quint32> nameLength = card(2);
        if (!nameLength || at + padded(*nameLength) > data.size())
            return std::nullopt;
        const QByteArray name = data.sliced(at, *nameLength).toByteArray();
        at += padded(*nameLength);
        if (!card(4)) // the serial of its last change
            return std::nullopt;
        switch (type) {
        case 0: // an integer
            if (!card(4))
                return std::nullopt;
            break;
        case 1: { // a string
            const std::optional<quint32> length = card(4);
            if (!length || at + padded(*length) > data.size())
                return std::nullopt;
            strings.insert(name, data.sliced(at, *length).toByteArray());
            at += padded(*length);
            break;
        }
        case 2: // a colour: four 16-bit channels
            if (!card(4) || !card(4))
                return std::nullopt;
            break;
        default: return std::nullopt;
        }
    }
    if (!count)
        return std::nullopt;
    return strings;
}

void ReadGtkSettingsIni(QByteArrayView text, TGtkSettings& settings)
{
    bool inSettings = false;
    for (QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inSettings = line == "[Settings]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSettings || equals < 0)
            continue;
        const QByteArrayView key = line.first(equals).trimmed();
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        if (key == "gtk-theme-name" || key == "gtk-font-name") {
            const std::optional<QString> s = keyFileString(value);
            if (!s)
                settings.Unreadable = true;
            else
                (key == "gtk-theme-name" ? settings.ThemeName : settings.FontName) = *s;
        } else if (key == "gtk-application-prefer-dark-theme") {
            if (value == "true" || value == "1")
                settings.PreferDark = true;
            else if (value == "false" || value == "0")
                settings.PreferDark = false;
            else
                settings.Unreadable = true;
        }
    }
}

bool GtkDesktopNamedFirst(QByteArrayView currentDesktop)
{
    const QByteArray first = currentDesktop.toByteArray().split(':').value(0).toUpper();
    for (const char* gtk : {"GNOME", "X-CINNAMON", "UNITY", "MATE", "XFCE", "LXDE"})
        if (first == gtk)
            return true;
    return false;
}

std::optional<QString> FontWhereThemeChangesNothing(QByteArrayView gtkTheme, const TGtkSettings& settings)
{
    if (settings.Unreadable)
        return std::nullopt;
    // GTK_THEME names the theme and its variant ("Adwaita:dark") over every setting.
    if (!gtkTheme.isEmpty()) {
        if (!lightDefaultTheme(QString::fromUtf8(gtkTheme)))
            return std::nullopt;
    } else if (settings.PreferDark.value_or(false) || !lightDefaultTheme(settings.ThemeName.value_or(u"Adwaita"_s))) {
        return std::nullopt;
    }
    return settings.FontName.value_or(QString::fromLatin1(gtkDefaultFont));
}

TDesktopTheme LeaveOutDesktopThemeWhereItChangesNothing()
{
    leftOutFont.clear();
    // A platform theme the user names is the user's choice; a later Qt's GTK theme reads the theme's own
    // colours, which no light theme shares with Qt's palette.
    const bool wayland = startsOnWayland();
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") || !GtkDesktopNamedFirst(qgetenv("XDG_CURRENT_DESKTOP")) ||
        (!wayland && !startsOnX11()) || QVersionNumber::fromString(QLatin1StringView(qVersion())) >= QVersionNumber(6, 5)) {
        qCDebug(lcTheme) << "the desktop's theme as Qt has it";
        return TDesktopTheme::Untouched;
    }
    TGtkSettings settings = settingsIniFiles();
    if (!readDisplaysSettings(wayland, settings)) {
        qCDebug(lcTheme) << "the desktop's theme as Qt has it";
        return TDesktopTheme::Untouched;
    }
    const std::optional<QString> font = FontWhereThemeChangesNothing(qgetenv("GTK_THEME"), settings);
    if (!font) {
        qCDebug(lcTheme) << "the desktop's theme changes the windows:" << settings.ThemeName.value_or(u"(GTK's default)"_s);
        return TDesktopTheme::Kept;
    }
    qCDebug(lcTheme) << "the desktop's theme is left out; the interface font" << *font;
    leftOutFont = *font;
    QGuiApplication::setDesktopSettingsAware(false);
    return TDesktopTheme::LeftOut;
}

void ApplyLeftOutDesktopTheme()
{
    if (leftOutFont.isEmpty())
        return;
    // As Qt's GNOME theme reads GTK's font name: the family, then the size in points after the last space.
    const qsizetype split = leftOutFont.lastIndexOf(u' ');
    const float size = QStringView(leftOutFont).mid(split + 1).toFloat();
    QApplication::setFont(QFont(leftOutFont.left(split), int(size)));
}
