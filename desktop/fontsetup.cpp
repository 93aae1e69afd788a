// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontsetup.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QtGlobal>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

#ifndef DESKTOP_FACES_DIR
#define DESKTOP_FACES_DIR "/usr/share/fonts/truetype/liberation"
#endif
#ifndef DESKTOP_FONTCONFIG_CACHEDIR
#define DESKTOP_FONTCONFIG_CACHEDIR "/var/cache/fontconfig"
#endif

namespace {

bool systemAsked = false;

bool systemConfigurationWanted()
{
    if (systemAsked)
        return true;
    // A configuration chosen for this process through fontconfig's own variables is kept.
    return qEnvironmentVariableIsSet("FONTCONFIG_FILE") || qEnvironmentVariableIsSet("FONTCONFIG_PATH") ||
           qEnvironmentVariableIsSet("FONTCONFIG_SYSROOT");
}

// The folder, the system's cache of it and the user's, and the rendering the system configuration
// gives every font (antialiased, the default LCD filter for subpixel screens). Full hinting, which
// the layouts' faces ask for through Qt; no subpixel order, so that Qt takes the desktop's as it
// does with the system configuration. No rescans: the faces do not change while the program runs.
QByteArray configurationText()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                             "  <dir>" DESKTOP_FACES_DIR "</dir>\n"
                             "  <cachedir>" DESKTOP_FONTCONFIG_CACHEDIR "</cachedir>\n"
                             "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
                             "  <match target=\"pattern\">\n"
                             "    <edit name=\"antialias\" mode=\"append\"><bool>true</bool></edit>\n"
                             "    <edit name=\"hintstyle\" mode=\"append\"><const>hintfull</const></edit>\n"
                             "    <edit name=\"lcdfilter\" mode=\"append\"><const>lcddefault</const></edit>\n"
                             "  </match>\n"
                             "  <config><rescan><int>0</int></rescan></config>\n"
                             "</fontconfig>\n");
}

bool hasFamily(FcFontSet* fonts, const char* family)
{
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
            if (std::strcmp(reinterpret_cast<const char*>(name), family) == 0)
                return true;
    }
    return false;
}

bool useOwnConfiguration()
{
    if (systemConfigurationWanted() || access(DESKTOP_FACES_DIR, R_OK | X_OK) != 0)
        return false;
    FcConfig* config = FcConfigCreate();
    if (!config)
        return false;
    const QByteArray text = configurationText();
    bool ok =
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.constData()), FcTrue) && FcConfigBuildFonts(config);
    if (ok) {
        FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
        ok = hasFamily(fonts, "Liberation Sans") && hasFamily(fonts, "Liberation Serif");
    }
    // Current from now on, with a reference of its own, which Qt's font database gives back at the end.
    ok = ok && FcConfigSetCurrent(config);
    FcConfigDestroy(config);
    return ok;
}

} // namespace

void UseSystemFontConfiguration(bool use)
{
    systemAsked = use;
}

bool SetUpFontConfiguration()
{
    static const bool own = useOwnConfiguration();
    return own;
}

namespace {

// The switch to the system's configuration, in the parts that PrepareSystemFontConfigurationPart runs one
// at a time; SwitchToSystemFontConfiguration runs what is left of them at once.
enum class SwitchPart { Read, BuildFonts, MakeCurrent, ListFaces, WarmFaces, Done };
SwitchPart nextPart = SwitchPart::Read;
FcConfig* systemRead = nullptr;

void warmFaces()
{
    static const QString sample = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'\"()[]{}#%&*+-/<=>@\\_|~"
                                  u"\u00e0\u00e8\u00e9\u00ec\u00f2\u00f9\u00c8\u2026\u2013\u2014\u00b7"_s;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QList<QFont> faces;
    for (const char* kind : {"QMenu", "QTipLabel"})
        if (const QFont f = QApplication::font(kind); !faces.contains(f))
            faces << f;
    for (const QFont& f : faces) {
        painter.setFont(f);
        painter.drawText(QPointF(0, 0), sample);
    }
}

void runPart()
{
    switch (nextPart) {
    case SwitchPart::Read:
        // The system's configuration, not yet in use; then its fonts from their caches (what
        // FcInitLoadConfigAndFonts does in one go).
        systemRead = FcInitLoadConfig();
        nextPart = systemRead ? SwitchPart::BuildFonts : SwitchPart::Done;
        break;
    case SwitchPart::BuildFonts:
        nextPart = SwitchPart::MakeCurrent;
        if (!FcConfigBuildFonts(systemRead)) {
            FcConfigDestroy(std::exchange(systemRead, nullptr));
            nextPart = SwitchPart::Done;
        }
        break;
    case SwitchPart::MakeCurrent: {
        nextPart = SwitchPart::Done;
        // A face of the program's own list, taken before that list goes.
        QString anyFace;
        if (FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem); fonts && fonts->nfont > 0) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &file) == FcResultMatch)
                anyFace = QString::fromLocal8Bit(reinterpret_cast<const char*>(file));
        }
        const bool current = FcConfigSetCurrent(systemRead);
        FcConfigDestroy(std::exchange(systemRead, nullptr));
        if (!current || anyFace.isEmpty())
            break;
        // Qt reads the list of faces once and keeps what it made of them; a face added and taken away again
        // is its public way to drop both, so that the next face looked up comes from the system's list.
        const int added = QFontDatabase::addApplicationFont(anyFace);
        if (added >= 0)
            QFontDatabase::removeApplicationFont(added);
        nextPart = SwitchPart::ListFaces;
        break;
    }
    case SwitchPart::ListFaces:
        // Qt lists the system's faces at the first look-up after the switch: here, not at the first menu.
        (void)QFontDatabase::families();
        nextPart = SwitchPart::WarmFaces;
        break;
    case SwitchPart::WarmFaces:
        // Only while idle: the faces of menus and tooltips found and their text shaper and common glyphs
        // made, which the first of either would otherwise wait for. Nothing is drawn anywhere.
        warmFaces();
        nextPart = SwitchPart::Done;
        break;
    case SwitchPart::Done: break;
    }
}

bool switchWanted()
{
    return nextPart != SwitchPart::Done && SetUpFontConfiguration();
}

} // namespace

void SwitchToSystemFontConfiguration()
{
    // The faces' warming is for idle time only: what asks for the switch draws in them next.
    while (switchWanted() && nextPart != SwitchPart::WarmFaces)
        runPart();
    if (nextPart == SwitchPart::WarmFaces)
        nextPart = SwitchPart::Done;
}

bool PrepareSystemFontConfigurationPart()
{
    if (!switchWanted())
        return false;
    runPart();
    return nextPart != SwitchPart::Done;
}
