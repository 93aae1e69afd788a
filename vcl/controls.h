// SPDX-License-Identifier: GPL-3.0-or-later
// The part every control shares, whatever Qt widget it is built on: its name, its
// place in its parent, caption, colour and font, its place in the tab order, and
// the entry points through which the layout reader configures it.
#pragma once

#include "classes.h"
#include "graphics.h"
#include "values.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class TForm;
class TPopupMenu;

// Borders of panels (bsNone, bsSingle) and of forms (all four).
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };

class TControl : public TObject {
public:
    explicit TControl(QWidget* self);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    QWidget* Widget() const { return self_; }
    QString Name() const { return self_->objectName(); }
    void SetName(const QString& name) { self_->objectName() == name ? void() : self_->setObjectName(name); }

    // The control's parent in the class library's sense, and its children in creation order.
    TControl* Parent() const { return parent_; }
    void SetParent(TControl* parent);
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The windowed children in tab order.
    const std::vector<TControl*>& TabList() const { return tabList_; }
    TForm* Form() const;
    TControl* FindChildControl(const QString& name) const;

    // Containers put their children in a client widget, shifted by their border.
    virtual bool AcceptsControls() const { return false; }
    virtual QWidget* ClientWidget() { return self_; }
    virtual QPoint ClientOrigin() const { return {}; }
    // Graphic controls (labels, shapes, bevels, images) are drawn on their parent, under its windowed controls.
    virtual bool IsWindowed() const { return true; }

    // Place and size in the parent's client coordinates.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const
    {
        SettleSize();
        return self_->width();
    }
    int Height() const
    {
        SettleSize();
        return self_->height();
    }
    QRect BoundsRect() const { return {left_, top_, Width(), Height()}; }
    virtual void SetBounds(int left, int top, int width, int height);
    // A control that takes its size from its content, and works it out only when it is needed, does
    // so here; called before its size is read and before its window is shown or drawn.
    virtual void SettleSize() const {}

    bool Visible() const { return !self_->isHidden(); }
    void SetVisible(bool visible) { self_->setVisible(visible); }
    bool Enabled() const { return self_->isEnabled(); }
    void SetEnabled(bool enabled) { self_->setEnabled(enabled); }

    // Setting the caption it already has changes nothing.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // Colour of the control's face; with ParentColor it follows the parent's.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);

    const TFont& Font() const;
    void SetFont(const TFont& font);
    void SetFontColor(TColor color);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    // Keyboard interface.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    virtual void SetTabStop(bool tabStop);
    // Visible and enabled up to its form, so it can take the focus.
    bool CanFocus() const;
    bool Focused() const { return self_->hasFocus(); }
    void SetFocus(Qt::FocusReason reason = Qt::OtherFocusReason);
    // A scroll bar keeps the arrow keys; every other control leaves them to the form.
    virtual bool WantsArrowKeys() const { return false; }
    virtual bool IsPushButton() const { return false; }
    // The letter the caption marks with its first "&", in lower case; null when none.
    QChar Accelerator() const;
    // Offered a mnemonic letter in creation order; returns whether it took it.
    virtual bool DialogChar(QChar letter);
    // What a click does (push buttons, radio buttons); nothing for the others.
    virtual void Click() {}

    // The menu that the right button opens over the control; none by default.
    void SetPopupMenu(TPopupMenu* menu);

    // The layout reader's entry points. Each class handles its own names and passes the rest to its base.
    virtual bool SetProperty(const QString& name, const TValue& value);
    virtual bool SetEvent(const QString& name, const THandler& handler);
    // Called once the whole layout has been read, before events are wired.
    virtual void Loaded();
    bool Loading() const { return loading_; }
    void SetLoading(bool loading) { loading_ = loading; }

    // Resolves the control's colours into its widget: system colours as the application palette gives
    // them, its text in a colour that reads as well as the layout meant it to (ReadableTextColor). Called
    // whenever they change, and for every control after the user's colour scheme changed.
    void ApplyColors();

    // The control that a widget belongs to (walking up from child widgets Qt made itself).
    static TControl* FromWidget(QWidget* w);

protected:
    // A caption change the subclass shows (a label's text, a button's text).
    virtual void CaptionChanged() {}
    virtual void BoundsChanged() {}
    // Whether the face colour fills the control's rectangle; where it does not, the parent shows through.
    virtual bool FillsBackground() const { return false; }
    // The colour the control's caption is drawn on; nothing for a control that shows no text.
    virtual std::optional<TColor> TextGround() const { return std::nullopt; }
    // The colour seen behind the control: its own where it fills its rectangle, else its parent's.
    TColor ColorBehind() const;
    void RepositionChildren();

private:
    // ApplyColors, and the same for the children that take their colour or font from this control.
    void colorsChanged();
    void insertTab(TControl* child);
    void removeChild(TControl* child);
    const TControl* parentForColor() const;

    QWidget* self_;
    TControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    std::vector<TControl*> tabList_;
    QString caption_;
    int left_ = 0, top_ = 0;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TFont font_;
    bool parentFont_ = true;
    bool tabStop_ = false;
    bool loading_ = false;
    // A face or colours the layout set while it was read, given once it is loaded.
    bool facePending_ = false;
    bool colorsPending_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    QMetaObject::Connection popupRequest_;
};

// Removes the "&" markers from a caption, keeping "&&" as one "&".
QString StripAccelerators(const QString& caption);
