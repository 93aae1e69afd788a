// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics.h"

#include "contrast.h"
#include "fontsetup.h"
#include "nearestcolor.h"

#include <QApplication>
#include <QHash>
#include <QPainter>

#include <array>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

// Colours take one of two ways from here: a system colour becomes a palette group and role, looked
// up either in the application's palette (ColorToQColor) or in the table of design colours
// (DesignColor), while a fixed colour is split into its channels and comes out the same both ways.
// ReadableTextColor resolves a text and its ground both ways and compares the contrasts to decide
// whether another text colour is needed. Fonts go through a fixed table of faces, which MapFont
// turns into a QFont. The results kept between calls sit in function statics without a lock, so
// the colour functions belong on the GUI thread.
std::optional<TPaletteRef> SystemColorRole(TColor color)
{
    if (!IsSystemColor(color))
        return std::nullopt;
    using P = QPalette;
    // Indexed by the system colour number; the 3-D colours map to the roles Qt's classic style draws with.
    static constexpr std::array<TPaletteRef, 21> roles = {{
        {P::Active, P::Mid},             // clScrollBar
        {P::Active, P::Window},          // clBackground
        {P::Active, P::Highlight},       // clActiveCaption
        {P::Inactive, P::Mid},           // clInactiveCaption
        {P::Active, P::Window},          // clMenu
        {P::Active, P::Base},            // clWindow
        {P::Active, P::Shadow},          // clWindowFrame
        {P::Active, P::WindowText},      // clMenuText
        {P::Active, P::WindowText},      // clWindowText
        {P::Active, P::HighlightedText}, // clCaptionText
        {P::Active, P::Button},          // clActiveBorder
        {P::Inactive, P::Button},        // clInactiveBorder
        {P::Active, P::Mid},             // clAppWorkSpace
        {P::Active, P::Highlight},       // clHighlight
        {P::Active, P::HighlightedText}, // clHighlightText
        {P::Active, P::Button},          // clBtnFace
        {P::Active, P::Dark},            // clBtnShadow
        {P::Disabled, P::Text},          // clGrayText
        {P::Active, P::ButtonText},      // clBtnText
        {P::Inactive, P::Text},          // clInactiveCaptionText
        {P::Active, P::Light},           // clBtnHighlight
    }};
    const int index = SystemColorIndex(color);
    // A system colour numbered 21 or above has no role, and the callers then read its bytes as
    // red, green and blue.
    if (index >= int(roles.size()))
        return std::nullopt;
    return roles[std::size_t(index)];
}

// Fixed colours never touch the palette, so it matters for system colours alone.
QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if (const auto ref = SystemColorRole(color))
        return palette.color(ref->group, ref->role);
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QColor ColorToQColor(TColor color)
{
    // The palette is fetched at each call, so a change of theme shows at the next one without
    // anything to reset.
    return ColorToQColor(color, QApplication::palette());
}

namespace {

// The roles the system colours and the menus' and tooltips' texts are drawn with, and their colours in
// Qt's own light palette, which the layouts' colours were chosen against.
struct DesignRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    // Without alpha: QColor::fromRgb ignores that byte, and DesignPaletteInUse adds it before it
    // compares.
    QRgb rgb;
};
// Every group and role that SystemColorRole can return needs a row here, or DesignColor gives an
// invalid colour for it. A changed row also changes when DesignPaletteInUse holds.
constexpr std::array<DesignRole, 24> designRoles = {{
    {QPalette::Active, QPalette::WindowText, 0x000000},
    {QPalette::Active, QPalette::Button, 0xEFEFEF},
    {QPalette::Active, QPalette::Light, 0xFFFFFF},
    {QPalette::Active, QPalette::Dark, 0x9F9F9F},
    {QPalette::Active, QPalette::Mid, 0xB8B8B8},
    {QPalette::Active, QPalette::Text, 0x000000},
    {QPalette::Active, QPalette::ButtonText, 0x000000},
    {QPalette::Active, QPalette::Base, 0xFFFFFF},
    {QPalette::Active, QPalette::Window, 0xEFEFEF},
    {QPalette::Active, QPalette::Shadow, 0x767676},
    {QPalette::Active, QPalette::Highlight, 0x308CC6},
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},
    {QPalette::Active, QPalette::ToolTipBase, 0xFFFFDC},
    {QPalette::Active, QPalette::ToolTipText, 0x000000},
    {QPalette::Inactive, QPalette::WindowText, 0x000000},
    {QPalette::Inactive, QPalette::Button, 0xEFEFEF},
    {QPalette::Inactive, QPalette::Mid, 0xB8B8B8},
    {QPalette::Inactive, QPalette::Text, 0x000000},
    {QPalette::Inactive, QPalette::ButtonText, 0x000000},
    {QPalette::Inactive, QPalette::Highlight, 0x308CC6},
    {QPalette::Inactive, QPalette::HighlightedText, 0xFFFFFF},
    {QPalette::Inactive, QPalette::ToolTipBase, 0xFFFFDC},
    {QPalette::Inactive, QPalette::ToolTipText, 0x000000},
    {QPalette::Disabled, QPalette::Text, 0xBEBEBE},
}};

// Red goes in the lowest byte, the reverse of QRgb: the highlight 0x308CC6 becomes 0xC68C30. Alpha
// is dropped.
TColor toTColor(const QColor& c)
{
    return TColor(c.red() | c.green() << 8 | c.blue() << 16);
}

// Nearest colours found once: the grounds are the palette's, so there are few of them.
std::optional<TColor> nearestReadable(TColor designText, TColor ground)
{
    // A search that found no colour is kept too, as an empty optional, so it is not run again.
    static std::map<std::pair<TColor, TColor>, std::optional<TColor>> found;
    // The bound is tested before the lookup, so the map holds at most 65 pairs and is then emptied
    // whole. That costs only new searches, as the results depend on nothing but the key.
    if (found.size() > 64)
        found.clear();
    const auto key = std::make_pair(designText, ground);
    if (const auto it = found.find(key); it != found.end())
        return it->second;
    // The search takes a span of conditions; this one lives on the stack and has to last until the
    // call returns.
    const TContrastCondition condition{ground, AANormalTextRatio};
    return found[key] = NearestPassingColor(designText, std::span(&condition, 1));
}

} // namespace

// A plain scan for the first row with both group and role; a pair without a row gives an invalid
// QColor, not black.
QColor DesignColor(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    for (const DesignRole& r : designRoles)
        if (r.group == group && r.role == role)
            return QColor::fromRgb(r.rgb);
    return {};
}

// The counterpart of ColorToQColor for the design palette; the two must treat fixed colours alike,
// or a fixed colour would seem to have changed with the theme.
QColor DesignColor(TColor color)
{
    if (const auto ref = SystemColorRole(color))
        return DesignColor(ref->group, ref->role);
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

bool DesignPaletteInUse()
{
    // Asked for every control: worked out once for each palette the application has.
    static qint64 checked = 0;
    static bool inUse = true;
    const QPalette app = QApplication::palette();
    // The cache key differs once a palette is modified or replaced, so the rows are compared again
    // only then.
    if (app.cacheKey() != checked) {
        checked = app.cacheKey();
        // A single differing row makes the answer false. QColor::rgb() has an opaque alpha byte,
        // so the row's 0x9F9F9F is compared as 0xFF9F9F9F; without the added byte no row would
        // match.
        inUse = std::all_of(designRoles.begin(), designRoles.end(),
                            [&](const DesignRole& r) { return app.color(r.group, r.role).rgb() == (r.rgb | 0xFF000000u); });
    }
    return inUse;
}

std::optional<QColor> ReadableTextColor(QColor text, QColor ground, QColor designText, QColor designGround)
{
    // Nothing has changed from the design, so the contrasts need no working out.
    if (text == designText && ground == designGround)
        return std::nullopt;
    const TColor now = toTColor(text), on = toTColor(ground), designed = toTColor(designText);
    // Two cases are left as they are: a pair already below the ratio in the design, and a pair
    // that still reaches it now. clGrayText on clBtnFace is the first kind: 0xBEBEBE on 0xEFEFEF
    // is only about 1.6:1.
    if (ContrastRatio(designed, toTColor(designGround)) < AANormalTextRatio || ContrastRatio(now, on) >= AANormalTextRatio)
        return std::nullopt;
    // The design colour is tried before any search, and measured on the present ground, not on its
    // own.
    if (ContrastRatio(designed, on) >= AANormalTextRatio)
        return designText;
    // The search starts from the design colour rather than the present one, so the result does not
    // depend on the text colour the theme chose.
    if (const auto nearest = nearestReadable(designed, on))
        return QColor(RedOf(*nearest), GreenOf(*nearest), BlueOf(*nearest));
    // No colour was found that passes, so the text keeps the palette's colour.
    return std::nullopt;
}

std::optional<QColor> ReadableTextColor(TColor text, TColor ground)
{
    // Fixed colours on fixed colours look the same in every palette.
    if ((!IsSystemColor(text) && !IsSystemColor(ground)) || DesignPaletteInUse())
        return std::nullopt;
    // One system colour is enough to get here. With clBlack on clWindow in a dark palette, text
    // and design text are both black, so the design colour fails as well and the nearest passing
    // colour is searched for.
    return ReadableTextColor(ColorToQColor(text), ColorToQColor(ground), DesignColor(text), DesignColor(ground));
}

std::optional<TColor> ColorFromIdent(const QString& ident)
{
    // Built at the first call and matched exactly, case included. The order of rows is free here,
    // unlike in SystemColorRole, where the position is the colour's number.
    static const QHash<QString, TColor> names = {
        {u"clBlack"_s, clBlack},
        {u"clMaroon"_s, clMaroon},
        {u"clGreen"_s, clGreen},
        {u"clOlive"_s, clOlive},
        {u"clNavy"_s, clNavy},
        {u"clPurple"_s, clPurple},
        {u"clTeal"_s, clTeal},
        {u"clGray"_s, clGray},
        {u"clSilver"_s, clSilver},
        {u"clRed"_s, clRed},
        {u"clLime"_s, clLime},
        {u"clYellow"_s, clYellow},
        {u"clBlue"_s, clBlue},
        {u"clFuchsia"_s, clFuchsia},
        {u"clAqua"_s, clAqua},
        {u"clWhite"_s, clWhite},
        {u"clScrollBar"_s, clScrollBar},
        {u"clBackground"_s, clBackground},
        {u"clActiveCaption"_s, clActiveCaption},
        {u"clInactiveCaption"_s, clInactiveCaption},
        {u"clMenu"_s, clMenu},
        {u"clWindow"_s, clWindow},
        {u"clWindowFrame"_s, clWindowFrame},
        {u"clMenuText"_s, clMenuText},
        {u"clWindowText"_s, clWindowText},
        {u"clCaptionText"_s, clCaptionText},
        {u"clActiveBorder"_s, clActiveBorder},
        {u"clInactiveBorder"_s, clInactiveBorder},
        {u"clAppWorkSpace"_s, clAppWorkSpace},
        {u"clHighlight"_s, clHighlight},
        {u"clHighlightText"_s, clHighlightText},
        {u"clBtnFace"_s, clBtnFace},
        {u"clBtnShadow"_s, clBtnShadow},
        {u"clGrayText"_s, clGrayText},
        {u"clBtnText"_s, clBtnText},
        {u"clInactiveCaptionText"_s, clInactiveCaptionText},
        {u"clBtnHighlight"_s, clBtnHighlight},
    };
    const auto it = names.constFind(ident);
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

namespace {

// A face name of the layouts and the outline face that replaces it. "System" was a bitmap face whose
// line is 16 px at a character height of 13; Liberation Sans has that line at 14 px.
struct FaceMapping {
    QString family;
    QFont::StyleHint hint;
    // Factor from character height to pixel size.
    double scale;
};

// The reference points into a static table that is never changed after it is built, so it stays
// valid while the program runs.
const FaceMapping& mappingFor(const QString& name)
{
    static const QHash<QString, FaceMapping> faces = {
        {u"System"_s, {u"Liberation Sans"_s, QFont::SansSerif, 14.0 / 13.0}},
        {u"MS Sans Serif"_s, {u"Liberation Sans"_s, QFont::SansSerif, 1.0}},
        {u"Arial"_s, {u"Liberation Sans"_s, QFont::SansSerif, 1.0}},
        {u"Times New Roman"_s, {u"Liberation Serif"_s, QFont::Serif, 1.0}},
        {u"Courier New"_s, {u"Liberation Mono"_s, QFont::Monospace, 1.0}},
    };
    // Any face not listed, or written in another case, is drawn in the sans serif face at its own
    // height.
    static const FaceMapping fallback{u"Liberation Sans"_s, QFont::SansSerif, 1.0};
    const auto it = faces.constFind(name);
    return it == faces.cend() ? fallback : *it;
}

} // namespace

void InitFontMapping()
{
    SetUpFontConfiguration();
    // Touch the table once so the choice is made at start-up, not at the first control.
    (void)mappingFor(u"System"_s);
}

void DesktopFaceNeeded()
{
    SwitchToSystemFontConfiguration();
}

bool PrepareDesktopFacePart()
{
    return PrepareSystemFontConfigurationPart();
}

// The font's Color is not carried over, as a QFont has none; whoever draws the text has to set it.
QFont MapFont(const TFont& font)
{
    const FaceMapping& face = mappingFor(font.Name);
    QFont f;
    // Pin the family by name: fontconfig would otherwise prefer another metric clone if one is installed.
    f.setFamilies({face.family});
    // The hint counts only where the named family is not installed.
    f.setStyleHint(face.hint, QFont::PreferOutline);
    // The sign of the height is dropped. System at -13 gives 13 * 14 / 13 = 14 px, Arial at -13
    // gives 13 px. A height of 0 becomes 1, since Qt refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(std::abs(font.Height) * face.scale))));
    // Integer advances, as the layouts were measured with; without them the widest lines do not fit.
    f.setHintingPreference(QFont::PreferFullHinting);
    // Each style is its own bit, so a Style of 3 is bold and italic at once.
    f.setBold(font.Style & unsigned(TFontStyle::fsBold));
    f.setItalic(font.Style & unsigned(TFontStyle::fsItalic));
    f.setUnderline(font.Style & unsigned(TFontStyle::fsUnderline));
    f.setStrikeOut(font.Style & unsigned(TFontStyle::fsStrikeOut));
    return f;
}

void DrawOutline(QPainter& painter, const QRect& r, const QColor& color)
{
    const QTransform device = painter.deviceTransform();
    // Filled lines match the pen's pixels only when the painter is moved by whole pixels. Any
    // scaling or rotation, or an offset such as 0.5, goes to drawRect.
    if (device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) || device.dy() != std::round(device.dy())) {
        // This path leaves the painter with a new pen, while the filled lines below do not touch
        // it.
        painter.setPen(color);
        painter.drawRect(r);
        return;
    }
    // The top and bottom lines own the corners and the sides fit between them, so a translucent
    // colour is not laid twice on any pixel. A 10 by 5 rectangle at 0,0 gets rows 0 and 5, each 11
    // wide, and columns 0 and 10 from row 1 to row 4.
    painter.fillRect(QRect(r.left(), r.top(), r.width() + 1, 1), color);
    painter.fillRect(QRect(r.left(), r.top() + r.height(), r.width() + 1, 1), color);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), color);
    painter.fillRect(QRect(r.left() + r.width(), r.top() + 1, 1, r.height() - 1), color);
}
