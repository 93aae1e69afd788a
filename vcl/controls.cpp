// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "forms.h"
#include "menus.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

TControl::TControl(QWidget* self) : self_(self) {}

TControl::~TControl()
{
    // Qt deletes children after this part of the parent is gone; cut the links both ways first.
    for (TControl* child : controls_)
        child->parent_ = nullptr;
    if (parent_)
        parent_->removeChild(this);
}

void TControl::SetParent(TControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->removeChild(this);
    parent_ = parent;
    if (!parent)
        return;
    if (self_->parentWidget() != parent->ClientWidget())
        self_->setParent(parent->ClientWidget());
    parent->controls_.push_back(this);
    if (IsWindowed())
        parent->insertTab(this);
    SetBounds(left_, top_, Width(), Height());
}

void TControl::insertTab(TControl* child)
{
    tabList_.push_back(child);
}

void TControl::removeChild(TControl* child)
{
    std::erase(controls_, child);
    std::erase(tabList_, child);
}

TForm* TControl::Form() const
{
    const TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

TControl* TControl::FindChildControl(const QString& name) const
{
    for (TControl* child : controls_) {
        if (child->Name().compare(name, Qt::CaseInsensitive) == 0)
            return child;
        if (TControl* found = child->FindChildControl(name))
            return found;
    }
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    const QPoint origin = parent_ ? parent_->ClientOrigin() : QPoint();
    const QRect r(origin.x() + left, origin.y() + top, std::max(0, width), std::max(0, height));
    if (self_->geometry() != r)
        self_->setGeometry(r);
    BoundsChanged();
    if (!loading_ && parent_ && parent_ == Form())
        Form()->ControlBoundsChanged();
}

void TControl::RepositionChildren()
{
    for (TControl* child : controls_)
        child->SetBounds(child->left_, child->top_, child->Width(), child->Height());
}

void TControl::SetCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    CaptionChanged();
}

const TControl* TControl::parentForColor() const
{
    return parentColor_ && parent_ ? parent_ : nullptr;
}

TColor TControl::Color() const
{
    const TControl* p = parentForColor();
    return p ? p->Color() : color_;
}

void TControl::SetColor(TColor color)
{
    if (color == color_ && !parentColor_)
        return;
    color_ = color;
    parentColor_ = false;
    colorsChanged();
}

void TControl::SetParentColor(bool parentColor)
{
    if (parentColor == parentColor_)
        return;
    parentColor_ = parentColor;
    colorsChanged();
}

TColor TControl::ColorBehind() const
{
    return FillsBackground() || !parent_ ? Color() : parent_->ColorBehind();
}

const TFont& TControl::Font() const
{
    return parentFont_ && parent_ ? parent_->Font() : font_;
}

void TControl::SetFont(const TFont& font)
{
    if (font == font_ && !parentFont_)
        return;
    const bool faceChanged = parentFont_ || font.Name != font_.Name || font.Height != font_.Height || font.Style != font_.Style;
    font_ = font;
    parentFont_ = false;
    // While the layout is read, the face is given once it is all there (Loaded): a layout sets it a part at a time.
    if (loading_) {
        facePending_ = facePending_ || faceChanged;
        colorsChanged();
        return;
    }
    if (faceChanged)
        self_->setFont(MapFont(font_));
    colorsChanged();
}

void TControl::SetFontColor(TColor color)
{
    TFont f = Font();
    f.Color = color;
    SetFont(f);
}

void TControl::SetParentFont(bool parentFont)
{
    if (parentFont == parentFont_)
        return;
    if (!parentFont) {
        SetFont(Font());
        return;
    }
    parentFont_ = true;
    if (loading_)
        facePending_ = true;
    else
        self_->setFont(QFont());
    colorsChanged();
}

void TControl::ApplyColors()
{
    // Only the roles this control owns are resolved; the rest follow the parent, as Qt propagates them.
    QPalette p;
    if (!parentColor_)
        p.setColor(QPalette::Window, ColorToQColor(color_));
    if (!parentFont_) {
        const QColor fc = ColorToQColor(font_.Color);
        p.setColor(QPalette::WindowText, fc);
        p.setColor(QPalette::ButtonText, fc);
        p.setColor(QPalette::Text, fc);
    }
    // In the palette the layouts were made for, every text is drawn as it says. In another, each control
    // that shows text decides its own colour, so that none takes one decided for its parent's ground; the
    // disabled look stays the palette's. Decided once the layout is read, not at each property it sets.
    if (!loading_ && !DesignPaletteInUse())
        if (const std::optional<TColor> ground = TextGround()) {
            const TColor text = Font().Color;
            const QColor drawn = ReadableTextColor(text, *ground).value_or(ColorToQColor(text));
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
                for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                    p.setColor(g, r, drawn);
        }
    // Qt returns early when the resolved palette is the one the widget has, so an unchanged colour repaints nothing.
    self_->setPalette(p);
    self_->setAutoFillBackground(FillsBackground());
}

void TControl::colorsChanged()
{
    // While the layout is read, the colours are resolved once they are all there (Loaded).
    if (loading_) {
        colorsPending_ = true;
        return;
    }
    ApplyColors();
    // Qt hands the roles on to the children; their own decisions about their texts are theirs to make again.
    if (DesignPaletteInUse())
        return;
    for (TControl* child : controls_)
        if (child->parentColor_ || child->parentFont_)
            child->colorsChanged();
}

int TControl::TabOrder() const
{
    if (!parent_)
        return -1;
    const auto& list = parent_->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TControl::SetTabOrder(int order)
{
    if (!parent_ || !IsWindowed())
        return;
    auto& list = parent_->tabList_;
    std::erase(list, this);
    order = std::clamp(order, 0, int(list.size()));
    list.insert(list.begin() + order, this);
}

void TControl::SetTabStop(bool tabStop)
{
    tabStop_ = tabStop;
}

bool TControl::CanFocus() const
{
    const QWidget* window = self_->window();
    return self_->isVisibleTo(window) && self_->isEnabledTo(window);
}

void TControl::SetFocus(Qt::FocusReason reason)
{
    self_->setFocus(reason);
}

QChar TControl::Accelerator() const
{
    for (qsizetype i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] != u'&')
            continue;
        if (caption_[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption_[i + 1].toLower();
    }
    return {};
}

bool TControl::DialogChar(QChar letter)
{
    for (TControl* child : controls_)
        if (child->DialogChar(letter))
            return true;
    return false;
}

bool TControl::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Left")
        SetBounds(v.AsInt(), top_, Width(), Height());
    else if (name == u"Top")
        SetBounds(left_, v.AsInt(), Width(), Height());
    else if (name == u"Width")
        SetBounds(left_, top_, v.AsInt(), Height());
    else if (name == u"Height")
        SetBounds(left_, top_, Width(), v.AsInt());
    else if (name == u"Visible")
        SetVisible(v.AsBool());
    else if (name == u"Enabled")
        SetEnabled(v.AsBool());
    else if (name == u"Color")
        SetColor(v.AsColor());
    else if (name == u"ParentColor")
        SetParentColor(v.AsBool());
    else if (name == u"ParentFont")
        SetParentFont(v.AsBool());
    else if (name == u"Font.Name") {
        TFont f = Font();
        f.Name = v.AsString();
        SetFont(f);
    } else if (name == u"Font.Height") {
        TFont f = Font();
        f.Height = v.AsInt();
        if (f.Height >= 0)
            throw EValueError(u"font heights are character heights, given as negative pixel counts"_s);
        SetFont(f);
    } else if (name == u"Font.Color")
        SetFontColor(v.AsColor());
    else if (name == u"Font.Style") {
        TFont f = Font();
        f.Style = v.AsSet({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        SetFont(f);
    } else if (name == u"TabOrder" && IsWindowed())
        SetTabOrder(v.AsInt());
    else if (name == u"TabStop" && IsWindowed())
        SetTabStop(v.AsBool());
    else if (name == u"AccessibleName")
        self_->setAccessibleName(v.AsString());
    else if (name == u"AccessibleDescription")
        self_->setAccessibleDescription(v.AsString());
    else if (name == u"Ctl3D" || name == u"ParentCtl3D")
        (void)v.AsBool(); // the three-dimensional look is the only one there is
    else
        return false;
    return true;
}

bool TControl::SetEvent(const QString&, const THandler&)
{
    return false;
}

void TControl::Loaded()
{
    loading_ = false;
    if (std::exchange(facePending_, false))
        self_->setFont(parentFont_ ? QFont() : MapFont(font_));
    // The layout's colours are all there now; in the design palette they are drawn as they were set, and
    // in another each text's colour is decided on the grounds they give.
    if (std::exchange(colorsPending_, false) || !DesignPaletteInUse())
        ApplyColors();
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    if (menu == popupMenu_)
        return;
    popupMenu_ = menu;
    QObject::disconnect(popupRequest_);
    self_->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (menu)
        popupRequest_ = QObject::connect(self_, &QWidget::customContextMenuRequested, self_, [this](QPoint at) {
            if (popupMenu_) {
                popupMenu_->SetPopupComponent(this);
                popupMenu_->Popup(self_->mapToGlobal(at));
            }
        });
}

TControl* TControl::FromWidget(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TControl*>(w))
            return c;
    return nullptr;
}

QString StripAccelerators(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        out += caption[i];
    }
    return out;
}
