// SPDX-License-Identifier: GPL-3.0-or-later
#include "extctrls.h"

#include "accessiblefactory.h"
#include "picturedata.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// A bevel of the given width along the rectangle's edges: light top and left when raised.
void drawBevel(QPainter& p, QRect& r, TPanelBevel bevel, int width, const QPalette& pal)
{
    // The rectangle comes back untouched, so an absent bevel takes no room; bvSpace goes on and
    // uses up its width in the window colour.
    if (bevel == bvNone)
        return;
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor topLeft = bevel == bvRaised ? light : bevel == bvLowered ? dark : pal.color(QPalette::Window);
    const QColor bottomRight = bevel == bvRaised ? dark : bevel == bvLowered ? light : pal.color(QPalette::Window);
    // Each pass paints a ring one pixel thick and shrinks r, which the caller goes on with: 10 by
    // 10 at width 2 comes back as 6 by 6, starting two pixels in. The size test stops the rings
    // before a small rectangle turns inside out.
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        // Painted after the top and left bands, so the top-right and bottom-left corners take this
        // colour.
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

// A name's position here is cast to TPanelBevel in SetProperty, so the order has to follow that
// enum.
const std::initializer_list<const char*> bevelNames = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};

} // namespace

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this)
{
    setFrameShape(QFrame::NoFrame);
    // Qt fills the face from the palette before paintEvent runs, which itself paints only the
    // border, the bevels and the caption.
    setAutoFillBackground(true);
}

std::optional<TColor> TPanel::TextGround() const
{
    // Most panels show no caption; their children decide their own texts' colours.
    return Caption().isEmpty() ? std::nullopt : std::optional<TColor>(Color());
}

// TextGround switches between nothing and the face colour as the caption becomes empty or not, so
// the colours are resolved again before the repaint.
void TPanel::CaptionChanged()
{
    ApplyColors();
    update();
}

// Only the border shifts the children: with bsSingle a child at 0, 0 lands on pixel 1, 1. Bevels
// and BorderWidth do not count, so a child placed there covers the bevel.
QPoint TPanel::ClientOrigin() const
{
    // The single-line border lies outside the client area, as a window border does.
    return borderStyle_ == bsSingle ? QPoint(1, 1) : QPoint();
}

// Works from the outside in, with r as the space still free. A panel of 100 by 40 with bsSingle,
// both bevels at width 1 and a BorderWidth of 2 goes to 98 by 38, 96 by 36, 92 by 32 and leaves 90
// by 30 for the caption.
void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    const QPalette& pal = palette();
    if (borderStyle_ == bsSingle) {
        // Filled one-pixel bands, not a cosmetic outline: on a scaled screen the border grows with
        // the scale and meets the children, where an outline stays one device pixel thin or falls
        // between pixels.
        const QColor frame = ColorToQColor(clWindowFrame, pal);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), frame);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frame);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), frame);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), frame);
        r.adjust(1, 1, -1, -1);
    }
    drawBevel(p, r, bevelOuter_, bevelWidth_, pal);
    // BorderWidth is the gap between the outer and the inner bevel; with both absent it still
    // keeps the caption away from the edge.
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    drawBevel(p, r, bevelInner_, bevelWidth_, pal);
    if (!Caption().isEmpty()) {
        const Qt::Alignment h = alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
        style()->drawItemText(&p, r, int(h | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic), pal, isEnabled(), Caption(),
                              QPalette::WindowText);
    }
}

// A name handled here falls through to the repaint and returns true; any other goes to TControl,
// whose answer is returned as it is. Widths are clamped, not refused: a BevelWidth of 0 becomes 1,
// a BorderWidth of -3 becomes 0.
bool TPanel::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Caption")
        SetCaption(v.AsString());
    else if (name == u"BevelOuter")
        bevelOuter_ = TPanelBevel(v.AsEnum(bevelNames));
    else if (name == u"BevelInner")
        bevelInner_ = TPanelBevel(v.AsEnum(bevelNames));
    else if (name == u"BevelWidth")
        bevelWidth_ = std::max(1, v.AsInt());
    else if (name == u"BorderWidth")
        borderWidth_ = std::max(0, v.AsInt());
    else if (name == u"BorderStyle") {
        // The two names stand at 0 and 1, the values of bsNone and bsSingle; the other border
        // styles are for forms.
        borderStyle_ = TBorderStyle(v.AsEnum({"bsNone", "bsSingle"}));
        // ClientOrigin depends on the style just set, so children placed earlier have to move by
        // the border's pixel.
        RepositionChildren();
    } else if (name == u"Alignment")
        alignment_ = TAlignment(v.AsEnum({"taLeftJustify", "taRightJustify", "taCenter"}));
    else
        return TControl::SetProperty(name, v);
    update();
    return true;
}

// ---------------------------------------------------------------- TBevel

TBevel::TBevel(QWidget* parent) : QFrame(parent), TControl(this)
{
    setFrameShape(QFrame::NoFrame);
    // A bevel is decoration that may lie across other controls; clicks on it go to whatever is
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    // Every shape is drawn from this pair, so swapping the two colours is all that separates
    // lowered from raised.
    const QColor first = lowered_ ? shadow : highlight;
    const QColor second = lowered_ ? highlight : shadow;
    const QRect r = rect();
    auto hline = [&](int y, const QColor& c) { p.fillRect(QRect(r.left(), y, r.width(), 1), c); };
    auto vline = [&](int x, const QColor& c) { p.fillRect(QRect(x, r.top(), 1, r.height()), c); };
    switch (shape_) {
    // The second colour is painted last and so owns the top-right and bottom-left corners.
    case bsBox:
        hline(r.top(), first);
        vline(r.left(), first);
        hline(r.bottom(), second);
        vline(r.right(), second);
        break;
    // Two outlines set one pixel apart diagonally put a light line beside each dark one, which
    // reads as a groove or a ridge.
    case bsFrame:
        DrawOutline(p, r.adjusted(0, 0, -2, -2), first);
        DrawOutline(p, r.adjusted(1, 1, -1, -1), second);
        break;
    case bsTopLine:
        hline(r.top(), first);
        hline(r.top() + 1, second);
        break;
    // The bottom() of a QRect is its last row inside, so the pair starts one above it: rows 18 and
    // 19 of a bevel 20 high.
    case bsBottomLine:
        hline(r.bottom() - 1, first);
        hline(r.bottom(), second);
        break;
    case bsLeftLine:
        vline(r.left(), first);
        vline(r.left() + 1, second);
        break;
    case bsRightLine:
        vline(r.right() - 1, first);
        vline(r.right(), second);
        break;
    }
}

bool TBevel::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Shape")
        shape_ = Shape(v.AsEnum({"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine"}));
    else if (name == u"Style")
        lowered_ = v.AsEnum({"bsLowered", "bsRaised"}) == 0;
    else
        return TControl::SetProperty(name, v);
    update();
    return true;
}

// ---------------------------------------------------------------- TImage

namespace {

// A picture the layout gives, read as picturedata.h reads it.
QPixmap readPicture(const QByteArray& data)
{
    return QPixmap::fromImage(ReadPictureImage(data));
}

} // namespace

TImage::TImage(QWidget* parent) : QLabel(parent), TControl(this)
{
    // paintEvent draws a denser rendering at 0, 0, so the label has to place the ordinary picture
    // in the same corner, or the image would shift between screens.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    setPixmap(picture_);
    // The size is counted in logical pixels: 200 by 100 pixels at a device pixel ratio of 2 make a
    // control of 100 by 50. While the layout is being read the size is left alone, and Loaded
    // calls this again to apply it.
    if (autoSize_ && !Loading())
        SetBounds(Left(), Top(), picture_.deviceIndependentSize().toSize().width(), picture_.deviceIndependentSize().toSize().height());
}

void TImage::Loaded()
{
    // The base goes first; SetPicture applies the automatic size only if Loading() is false by
    // then.
    TControl::Loaded();
    if (autoSize_)
        SetPicture(picture_);
}

const QPixmap* TImage::renderingFor(qreal dpr)
{
    if (hiDpiName_.isEmpty())
        return nullptr;
    // Filled on first need, in ascending scale, which the search below relies on: a ratio of 1.5
    // finds the 2x rendering, 2.5 the 3x, and 4 falls back to the last. The result points into
    // this vector, so it holds only while the vector is unchanged.
    if (renderings_.empty())
        for (int scale : {2, 3}) {
            QPixmap pm(u":/pictures/%1@%2x.png"_s.arg(hiDpiName_).arg(scale));
            if (!pm.isNull())
                renderings_.emplace_back(scale, pm);
        }
    // The smallest rendering at least as dense as the screen, else the densest there is.
    for (const auto& [scale, pm] : renderings_)
        if (scale >= dpr)
            return &pm;
    return renderings_.empty() ? nullptr : &renderings_.back().second;
}

void TImage::paintEvent(QPaintEvent* e)
{
    const qreal dpr = devicePixelRatioF();
    const QPixmap* sharper = dpr > 1.0 ? renderingFor(dpr) : nullptr;
    if (!sharper) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is the ordinary picture's logical size, whatever the rendering measures: a 64 by
    // 64 rendering of a 32 by 32 picture still covers 32 by 32 logical pixels, only with more
    // detail.
    p.drawPixmap(QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize()), *sharper);
}

bool TImage::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Picture.Data") {
        if (v.kind != TValue::Binary)
            throw EValueError(u"expected binary data, found %1"_s.arg(v.Describe()));
        // Decoded into a local first, so data that cannot be read throws while the picture already
        // shown stays in place.
        const QPixmap pm = readPicture(v.data);
        if (pm.isNull())
            throw EValueError(u"the picture data is not an image this program can read"_s);
        SetPicture(pm);
    } else if (name == u"Picture.HiDpi")
        hiDpiName_ = v.AsString();
    else if (name == u"AutoSize")
        autoSize_ = v.AsBool();
    else if (name == u"Stretch" || name == u"Center" || name == u"Transparent") {
        // Pictures are drawn at the top-left corner in their own size; their own alpha shows the parent.
        if (v.AsBool())
            throw EValueError(u"%1 = True is not supported"_s.arg(name));
    } else
        return TControl::SetProperty(name, v);
    // Stretch, Center and Transparent given as False end here too: accepted, with nothing to
    // store.
    return true;
}

// ---------------------------------------------------------------- TShape

namespace {

// A shape that reacts to presses reads as a button, any other as a picture; either is named by its
// accessible name, or else by the colour it is filled with.
class ShapeAccessible : public QAccessibleWidget {
public:
    explicit ShapeAccessible(TShape* shape) : QAccessibleWidget(shape) {}

    // Asked each time: the interface can be made while the layout is read, before OnMouseDown is wired.
    QAccessible::Role role() const override { return shape()->OnMouseDown ? QAccessible::Button : QAccessible::Graphic; }
    // Resolving through the widget's palette makes a system colour read as it is shown now; pure
    // red gives "#FF0000".
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return ColorToQColor(shape()->BrushColor(), widget()->palette()).name(QColor::HexRgb).toUpper();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return shape()->OnMouseDown ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            shape()->PressForAccessibility();
    }

private:
    // The cast holds because the constructor accepts nothing but a TShape.
    TShape* shape() const { return static_cast<TShape*>(widget()); }
};

} // namespace

TShape::TShape(QWidget* parent) : QWidget(parent), TControl(this)
{
    InstallAccessibleFactory<TShape, ShapeAccessible>();
}

void TShape::PressForAccessibility()
{
    if (!OnMouseDown)
        return;
    // There is no pointer position to report, so the handler gets the middle of the shape, 10, 5
    // for one of 21 by 11, with the left button and an empty shift state.
    const QPoint centre = rect().center();
    CallHandler([&] { OnMouseDown(this, TMouseButton::mbLeft, TShiftState{}, centre.x(), centre.y()); });
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor pen = ColorToQColor(penColor_, palette());
    const QColor brush = ColorToQColor(brushColor_, palette());
    QRect r = rect();
    if (shape_ == stSquare || shape_ == stCircle || shape_ == stRoundSquare) {
        // The equal-sided shapes use the largest centred square: in 60 by 40 the side is 40 and
        // the square starts at x 10, y 0.
        const int side = std::min(r.width(), r.height());
        r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    }
    if (shape_ == stRectangle || shape_ == stSquare) {
        // Outline and fill as whole pixels, so shared edges of neighbours coincide exactly.
        if (penWidth_ > 0)
            p.fillRect(r, pen);
        // The pen has by now covered the whole rectangle, not just its edge. A solid brush paints
        // over the inside; a clear one has the inside put back to the painter's background. With
        // neither pen nor brush nothing is painted.
        if (brushSolid_)
            p.fillRect(r.adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_), brush);
        else if (penWidth_ > 0)
            p.eraseRect(r.adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // Qt draws a pen of width 0 as a thin line, so no outline has to be asked for with NoPen.
    p.setPen(penWidth_ > 0 ? QPen(pen, penWidth_) : QPen(Qt::NoPen));
    p.setBrush(brushSolid_ ? QBrush(brush) : QBrush(Qt::NoBrush));
    // A stroke is centred on its path, so half the pen's width is taken off each side to keep it
    // within the shape: 1.5 for a pen of 3.
    const qreal inset = penWidth_ / 2.0;
    const QRectF f = QRectF(r).adjusted(inset, inset, -inset, -inset);
    if (shape_ == stEllipse || shape_ == stCircle)
        p.drawEllipse(f);
    else
        p.drawRoundedRect(f, r.width() / 4.0, r.height() / 4.0);
}

void TShape::press(QMouseEvent* e, bool doubleClick)
{
    TMouseButton button;
    switch (e->button()) {
    case Qt::LeftButton: button = TMouseButton::mbLeft; break;
    case Qt::RightButton: button = TMouseButton::mbRight; break;
    case Qt::MiddleButton: button = TMouseButton::mbMiddle; break;
    default: e->ignore(); return;
    }
    // Without a handler the press is left unaccepted and Qt offers it to the parent widget.
    if (!OnMouseDown) {
        e->ignore();
        return;
    }
    const Qt::KeyboardModifiers m = e->modifiers();
    const Qt::MouseButtons b = e->buttons();
    // The values are matched by position, so their order has to stay that of TShiftState's
    // members. The buttons held include the one just pressed.
    TShiftState shift{m.testFlag(Qt::ShiftModifier),
                      m.testFlag(Qt::AltModifier),
                      m.testFlag(Qt::ControlModifier),
                      b.testFlag(Qt::LeftButton),
                      b.testFlag(Qt::RightButton),
                      b.testFlag(Qt::MiddleButton),
                      doubleClick};
    const QPoint pos = e->position().toPoint();
    e->accept();
    CallHandler([&] { OnMouseDown(this, button, shift, pos.x(), pos.y()); });
}

void TShape::mousePressEvent(QMouseEvent* e)
{
    press(e, false);
}

// QWidget's own version would forward to mousePressEvent, and the handler would then see the
// second press without its double-click flag.
void TShape::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a press too.
    press(e, true);
}

bool TShape::SetProperty(const QString& name, const TValue& v)
{
    // A name's position becomes the TShapeType value, so the list has to follow that enum's order.
    if (name == u"Shape")
        shape_ = TShapeType(v.AsEnum({"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"}));
    else if (name == u"Pen.Color")
        penColor_ = v.AsColor();
    else if (name == u"Pen.Width")
        penWidth_ = std::max(0, v.AsInt());
    else if (name == u"Brush.Color")
        brushColor_ = v.AsColor();
    else if (name == u"Brush.Style")
        brushSolid_ = v.AsEnum({"bsSolid", "bsClear"}) == 0;
    else
        return TControl::SetProperty(name, v);
    update();
    return true;
}

bool TShape::SetEvent(const QString& name, const THandler& h)
{
    if (name != u"OnMouseDown")
        return TControl::SetEvent(name, h);
    // From here on the shape accepts presses, and ShapeAccessible, which looks at the handler at
    // each request, reports a button with a press action.
    OnMouseDown = HandlerAs<TMouseEvent>(h);
    return true;
}
