#include "graphics.h"

#include "fontsetup.h"

#include <QApplication>
#include <QHash>

#include <array>
#include <cmath>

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
    if (index >= int(roles.size()))
        return std::nullopt;
    return roles[std::size_t(index)];
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if (const auto ref = SystemColorRole(color))
        return palette.color(ref->group, ref->role);
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

QColor ColorToQColor(TColor color)
{
    return ColorToQColor(color, QApplication::palette());
}

std::optional<TColor> ColorFromIdent(const QString& ident)
{
    static const QHash<QString, TColor> names = {
        {u"clBlack"_qs, clBlack},
        {u"clMaroon"_qs, clMaroon},
        {u"clGreen"_qs, clGreen},
        {u"clOlive"_qs, clOlive},
        {u"clNavy"_qs, clNavy},
        {u"clPurple"_qs, clPurple},
        {u"clTeal"_qs, clTeal},
        {u"clGray"_qs, clGray},
        {u"clSilver"_qs, clSilver},
        {u"clRed"_qs, clRed},
        {u"clLime"_qs, clLime},
        {u"clYellow"_qs, clYellow},
        {u"clBlue"_qs, clBlue},
        {u"clFuchsia"_qs, clFuchsia},
        {u"clAqua"_qs, clAqua},
        {u"clWhite"_qs, clWhite},
        {u"clScrollBar"_qs, clScrollBar},
        {u"clBackground"_qs, clBackground},
        {u"clActiveCaption"_qs, clActiveCaption},
        {u"clInactiveCaption"_qs, clInactiveCaption},
        {u"clMenu"_qs, clMenu},
        {u"clWindow"_qs, clWindow},
        {u"clWindowFrame"_qs, clWindowFrame},
        {u"clMenuText"_qs, clMenuText},
        {u"clWindowText"_qs, clWindowText},
        {u"clCaptionText"_qs, clCaptionText},
        {u"clActiveBorder"_qs, clActiveBorder},
        {u"clInactiveBorder"_qs, clInactiveBorder},
        {u"clAppWorkSpace"_qs, clAppWorkSpace},
        {u"clHighlight"_qs, clHighlight},
        {u"clHighlightText"_qs, clHighlightText},
        {u"clBtnFace"_qs, clBtnFace},
        {u"clBtnShadow"_qs, clBtnShadow},
        {u"clGrayText"_qs, clGrayText},
        {u"clBtnText"_qs, clBtnText},
        {u"clInactiveCaptionText"_qs, clInactiveCaptionText},
        {u"clBtnHighlight"_qs, clBtnHighlight},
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
    double scale;
};

const FaceMapping& mappingFor(const QString& name)
{
    static const QHash<QString, FaceMapping> faces = {
        {u"System"_qs, {u"Liberation Sans"_qs, QFont::SansSerif, 14.0 / 13.0}},
        {u"MS Sans Serif"_qs, {u"Liberation Sans"_qs, QFont::SansSerif, 1.0}},
        {u"Arial"_qs, {u"Liberation Sans"_qs, QFont::SansSerif, 1.0}},
        {u"Times New Roman"_qs, {u"Liberation Serif"_qs, QFont::Serif, 1.0}},
        {u"Courier New"_qs, {u"Liberation Mono"_qs, QFont::Monospace, 1.0}},
    };
    static const FaceMapping fallback{u"Liberation Sans"_qs, QFont::SansSerif, 1.0};
    const auto it = faces.constFind(name);
    return it == faces.cend() ? fallback : *it;
}

} // namespace

void InitFontMapping()
{
    SetUpFontConfiguration();
    // Touch the table once so the choice is made at start-up, not at the first control.
    (void)mappingFor(u"System"_qs);
}

QFont MapFont(const TFont& font)
{
    const FaceMapping& face = mappingFor(font.Name);
    QFont f;
    // Pin the family by name: fontconfig would otherwise prefer another metric clone if one is installed.
    f.setFamilies({face.family});
    f.setStyleHint(face.hint, QFont::PreferOutline);
    f.setPixelSize(std::max(1, int(std::lround(std::abs(font.Height) * face.scale))));
    // Integer advances, as the layouts were measured with; without them the widest lines do not fit.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setBold(font.Style & unsigned(TFontStyle::fsBold));
    f.setItalic(font.Style & unsigned(TFontStyle::fsItalic));
    f.setUnderline(font.Style & unsigned(TFontStyle::fsUnderline));
    f.setStrikeOut(font.Style & unsigned(TFontStyle::fsStrikeOut));
    return f;
}
