// SPDX-License-Identifier: GPL-3.0-or-later
#include "buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int GlyphSize = 18;

QPainterPath checkMark()
{
    // A tick drawn as a filled stroke, in glyph coordinates.
    QPainterPath centre;
    centre.moveTo(3.5, 9.5);
    centre.lineTo(7.0, 13.0);
    centre.lineTo(14.5, 4.5);
    QPainterPathStroker stroker;
    stroker.setWidth(3.2);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(centre).simplified();
}

// Drawn at the screen's pixel density, so the tick stays sharp when the desktop is scaled.
QPixmap drawGlyph(qreal dpr, bool enabled)
{
    QPixmap pm(QSize(GlyphSize, GlyphSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath mark = checkMark();
    if (enabled) {
        p.setPen(QPen(QColor(0, 96, 0), 1.0));
        p.setBrush(QColor(0, 160, 0));
        p.drawPath(mark);
    } else {
        // Embossed: a light copy one pixel down and right under a grey one.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawPath(mark.translated(1, 1));
        p.setBrush(QColor(128, 128, 128));
        p.drawPath(mark);
    }
    return pm;
}

} // namespace

QIcon TBitBtn::StandardGlyph(TBitBtnKind kind)
{
    if (kind != bkOK)
        return {};
    QIcon icon;
    for (qreal dpr : {1.0, 1.5, 2.0, 3.0}) {
        icon.addPixmap(drawGlyph(dpr, true), QIcon::Normal);
        icon.addPixmap(drawGlyph(dpr, false), QIcon::Disabled);
    }
    return icon;
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    // Drawn at the first paint: the button is usually in a window that start-up builds hidden.
    glyph_ = QIcon();
    if (kind == bkOK) {
        // An OK button is the default button, with the OK modal result and caption.
        SetDefault(true);
        setDefault(true);
        SetModalResult(mrOk);
        SetCaption(u"OK"_s);
    }
    update();
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    // The face lies inside the bevel, and inside the default button's extra frame.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this) + (isDefault() ? 1 : 0);
    QRect face = rect().adjusted(frame, frame, -frame, -frame);
    if (isDown())
        face.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));

    const QFontMetrics fm(font());
    const QString shown = StripAccelerators(Caption());
    const int textWidth = fm.horizontalAdvance(shown);
    if (glyph_.isNull() && kind_ != bkCustom)
        glyph_ = StandardGlyph(kind_);
    const bool hasGlyph = !glyph_.isNull();
    const int glyphWidth = hasGlyph ? GlyphSize : 0;
    // Margin -1 centres glyph and caption together; otherwise the glyph stands Margin pixels in.
    const int gap = hasGlyph && !shown.isEmpty() ? std::max(0, spacing_) : 0;
    int glyphLeft = margin_ >= 0 ? face.left() + margin_ : face.left() + (face.width() - glyphWidth - gap - textWidth) / 2;
    QRect textRect;
    if (spacing_ < 0) {
        // Spacing -1: the caption is centred in the room between the glyph and the right edge.
        const int roomLeft = glyphLeft + glyphWidth;
        textRect = QRect(roomLeft, face.top(), face.right() + 1 - roomLeft, face.height());
    } else {
        textRect = QRect(glyphLeft + glyphWidth + gap, face.top(), textWidth, face.height());
    }
    if (hasGlyph) {
        const QRect glyphRect(glyphLeft, face.top() + (face.height() - GlyphSize) / 2, GlyphSize, GlyphSize);
        glyph_.paint(&p, glyphRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    style()->drawItemText(&p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, opt.palette, isEnabled(), Caption(),
                          QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

bool TBitBtn::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Kind")
        SetKind(TBitBtnKind(v.AsEnum({"bkCustom", "bkOK"})));
    else if (name == u"Margin")
        margin_ = v.AsInt();
    else if (name == u"Spacing")
        spacing_ = v.AsInt();
    else if (name == u"NumGlyphs")
        (void)v.AsInt(); // the standard glyphs bring their disabled image with them
    else if (name == u"Layout") {
        if (v.AsEnum({"blGlyphLeft"}) != 0)
            throw EValueError(u"only blGlyphLeft is supported"_s);
    } else
        return TButton::SetProperty(name, v);
    update();
    return true;
}
