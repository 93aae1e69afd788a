// SPDX-License-Identifier: GPL-3.0-or-later
#include "stdctrls.h"

#include "accessiblefactory.h"
#include "forms.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this)
{
    // Captions are shown as they are: "<BODY ...>" would otherwise be taken for markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

void TLabel::SetAlignment(TAlignment a)
{
    alignment_ = a;
    const Qt::Alignment h = a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(h | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    adjustBounds();
}

void TLabel::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    adjustBounds();
}

void TLabel::CaptionChanged()
{
    setText(StripAccelerators(Caption()));
    adjustBounds();
}

void TLabel::Loaded()
{
    TControl::Loaded();
    adjustBounds();
}

void TLabel::adjustBounds()
{
    sizePending_ = autoSize_ && !Loading();
    if (!sizePending_)
        return;
    TForm* form = Form();
    if (form && !window()->isVisible())
        form->SizesPending();
    else
        measure();
}

void TLabel::measure()
{
    sizePending_ = false;
    const QFontMetrics fm(font());
    if (wordWrap_)
        SetBounds(Left(), Top(), width(), fm.boundingRect(QRect(0, 0, width(), 1 << 16), Qt::TextWordWrap, text()).height());
    else
        SetBounds(Left(), Top(), fm.horizontalAdvance(text()), fm.height());
}

void TLabel::SettleSize() const
{
    if (sizePending_)
        const_cast<TLabel*>(this)->measure();
}

bool TLabel::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Caption")
        SetCaption(v.AsString());
    else if (name == u"Alignment")
        SetAlignment(TAlignment(v.AsEnum({"taLeftJustify", "taRightJustify", "taCenter"})));
    else if (name == u"AutoSize")
        SetAutoSize(v.AsBool());
    else if (name == u"WordWrap")
        SetWordWrap(v.AsBool());
    else if (name == u"Transparent" || name == u"ShowAccelChar") {
        // Labels are opaque and mark no letter.
        if (v.AsBool() != (name == u"ShowAccelChar"))
            throw EValueError(u"%1 = %2 is not supported"_s.arg(name, v.Describe()));
    } else
        return TControl::SetProperty(name, v);
    return true;
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), TControl(this)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::CaptionChanged()
{
    setTitle(Caption());
    update();
}

void TGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int lineHeight = fm.height();
    const int top = lineHeight / 2 - 1;
    const QPalette& pal = palette();
    // An etched groove: a light rectangle one pixel down and right, a dark one over it.
    DrawOutline(p, QRect(1, top + 1, width() - 2, height() - top - 2), pal.color(QPalette::Light));
    DrawOutline(p, QRect(0, top, width() - 2, height() - top - 2), pal.color(QPalette::Dark));
    if (Caption().isEmpty())
        return;
    const QString shown = StripAccelerators(Caption());
    const QRect textRect(8, 0, std::min(fm.horizontalAdvance(shown), std::max(0, width() - 8)), lineHeight);
    p.fillRect(textRect, pal.color(QPalette::Window));
    style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, pal, isEnabled(),
                          Caption(), QPalette::WindowText);
}

void TGroupBox::focusInEvent(QFocusEvent* e)
{
    // The arrow keys can move the focus onto a group box; it keeps it instead of passing it on.
    QWidget::focusInEvent(e);
}

bool TGroupBox::DialogChar(QChar letter)
{
    if (!letter.isNull() && Accelerator() == letter && CanFocus()) {
        if (TForm* form = Form())
            if (TControl* first = form->FindNextControl(this, true, true, false))
                first->SetFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TControl::DialogChar(letter);
}

bool TGroupBox::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Caption")
        SetCaption(v.AsString());
    else
        return TControl::SetProperty(name, v);
    return true;
}

bool TRadioGroup::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"ItemIndex") {
        if (v.AsInt() != -1)
            throw EValueError(u"a radio group without items has no item to select"_s);
    } else if (name == u"Columns")
        (void)v.AsInt();
    else
        return TGroupBox::SetProperty(name, v);
    return true;
}

// ---------------------------------------------------------------- TScrollBar

namespace {

// The class library's scroll bars have a square thumb whatever the page size; Qt's thumb is
// proportional to it and would be a sliver for a page of 5 in 256.
class SquareThumbStyle : public QProxyStyle {
public:
    // Over a fresh instance of the application's style, whichever the user chose.
    SquareThumbStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarSliderMin && widget)
            return std::min(widget->width(), widget->height());
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* squareThumbStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new SquareThumbStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent), TControl(this)
{
    setStyle(squareThumbStyle());
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    SetTabStop(true);
    connect(this, &QAbstractSlider::actionTriggered, this, &TScrollBar::onAction);
    connect(this, &QAbstractSlider::sliderReleased, this, &TScrollBar::onSliderReleased);
}

void TScrollBar::SetPosition(int position)
{
    // A position written by the program moves the thumb and notifies no one.
    if (position != value())
        setValue(position);
}

void TScrollBar::SetParams(int position, int min, int max)
{
    if (min != minimum() || max != maximum())
        setRange(min, max);
    SetPosition(position);
}

int TScrollBar::scroll(TScrollCode code, int position)
{
    int pos = std::clamp(position, minimum(), maximum());
    if (OnScroll)
        CallHandler([&] { OnScroll(this, code, pos); });
    return std::clamp(pos, minimum(), maximum());
}

void TScrollBar::onAction(int action)
{
    TScrollCode code;
    switch (action) {
    case SliderSingleStepAdd: code = scLineDown; break;
    case SliderSingleStepSub: code = scLineUp; break;
    case SliderPageStepAdd: code = scPageDown; break;
    case SliderPageStepSub: code = scPageUp; break;
    case SliderToMinimum: code = scTop; break;
    case SliderToMaximum: code = scBottom; break;
    case SliderMove: code = scTrack; break;
    default: return;
    }
    // Qt has already worked out the new position and not yet taken it as the value.
    const int pos = scroll(code, sliderPosition());
    if (pos != sliderPosition())
        setSliderPosition(pos);
}

void TScrollBar::endScroll()
{
    SetPosition(scroll(scEndScroll, value()));
}

void TScrollBar::onSliderReleased()
{
    SetPosition(scroll(scPosition, sliderPosition()));
    endScroll();
}

void TScrollBar::mousePressEvent(QMouseEvent* e)
{
    QScrollBar::mousePressEvent(e);
    pressActive_ = e->isAccepted() && (e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton);
}

void TScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    // A thumb release notifies through sliderReleased; an arrow or trough press ends here.
    const bool thumb = isSliderDown();
    QScrollBar::mouseReleaseEvent(e);
    if (pressActive_ && !thumb && !(e->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
        pressActive_ = false;
        endScroll();
    }
}

void TScrollBar::keyPressEvent(QKeyEvent* e)
{
    // The class library's key map, whatever the orientation: Left and Up go towards Min.
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
    case Qt::Key_Right:
    case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
    case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
    case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
    case Qt::Key_Home: triggerAction(SliderToMinimum); break;
    case Qt::Key_End: triggerAction(SliderToMaximum); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void TScrollBar::keyReleaseEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Auto-repeat sends releases too; only the real one ends the action.
        if (!e->isAutoRepeat())
            endScroll();
        e->accept();
        return;
    default: QWidget::keyReleaseEvent(e);
    }
}

void TScrollBar::wheelEvent(QWheelEvent* e)
{
    // One small step per notch, as the arrows give; towards Min when the wheel turns away from the user.
    const QPoint d = e->angleDelta();
    wheelRemainder_ += std::abs(d.y()) >= std::abs(d.x()) ? d.y() : -d.x();
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    for (int i = 0; i < std::abs(notches); ++i)
        triggerAction(notches > 0 ? SliderSingleStepSub : SliderSingleStepAdd);
    if (notches != 0)
        endScroll();
    e->accept();
}

bool TScrollBar::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Kind")
        setOrientation(v.AsEnum({"sbHorizontal", "sbVertical"}) == 0 ? Qt::Horizontal : Qt::Vertical);
    else if (name == u"Min")
        setMinimum(v.AsInt());
    else if (name == u"Max")
        setMaximum(v.AsInt());
    else if (name == u"Position")
        SetPosition(v.AsInt());
    else if (name == u"SmallChange")
        setSingleStep(v.AsInt());
    else if (name == u"LargeChange")
        setPageStep(v.AsInt());
    else
        return TControl::SetProperty(name, v);
    return true;
}

bool TScrollBar::SetEvent(const QString& name, const THandler& h)
{
    if (name != u"OnScroll")
        return TControl::SetEvent(name, h);
    OnScroll = HandlerAs<TScrollEvent>(h);
    return true;
}

// ---------------------------------------------------------------- TRadioButton

namespace {

// Qt reports a radio button whose exclusivity it does not keep itself as a check box; these are
// radio buttons to a screen reader, checked or not, and a press checks them.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(TRadioButton* b) : QAccessibleWidget(b, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return StripAccelerators(button()->Caption());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    TRadioButton* button() const { return static_cast<TRadioButton*>(widget()); }
};

} // namespace

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent), TControl(this)
{
    InstallAccessibleFactory<TRadioButton, RadioButtonAccessible>();
    // Qt's own exclusivity searches the whole subtree and lets a click uncheck; the layer keeps sets itself.
    setAutoExclusive(false);
    setFocusPolicy(Qt::ClickFocus);
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    setChecked(checked);
    SetTabStop(checked);
    setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    if (!checked)
        return;
    if (TControl* parent = Parent())
        for (TControl* sibling : parent->Controls())
            if (auto* rb = dynamic_cast<TRadioButton*>(sibling); rb && rb != this)
                rb->SetChecked(false);
    if (OnClick && !Loading())
        CallHandler([&] { OnClick(this); });
}

void TRadioButton::nextCheckState()
{
    // A click checks; it never unchecks.
    SetChecked(true);
}

bool TRadioButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void TRadioButton::focusInEvent(QFocusEvent* e)
{
    QRadioButton::focusInEvent(e);
    // A mouse press only focuses; the release over the button checks it. Focus that comes back from a
    // pop-up menu never left as far as the user is concerned.
    if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason && !isChecked())
        SetChecked(true);
}

void TRadioButton::CaptionChanged()
{
    setText(Caption());
    // setText installs an Alt shortcut for the marked letter; the form dispatches mnemonics itself.
    setShortcut(QKeySequence());
}

bool TRadioButton::DialogChar(QChar letter)
{
    if (letter.isNull() || Accelerator() != letter || !CanFocus())
        return false;
    SetFocus(Qt::ShortcutFocusReason);
    return true;
}

bool TRadioButton::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Caption")
        SetCaption(v.AsString());
    else if (name == u"Checked")
        SetChecked(v.AsBool());
    else if (name == u"Alignment")
        setLayoutDirection(v.AsEnum({"taLeftJustify", "taRightJustify"}) == 0 ? Qt::RightToLeft : Qt::LeftToRight);
    else
        return TControl::SetProperty(name, v);
    return true;
}

bool TRadioButton::SetEvent(const QString& name, const THandler& h)
{
    if (name != u"OnClick")
        return TControl::SetEvent(name, h);
    OnClick = HandlerAs<TNotifyEvent>(h);
    return true;
}

// ---------------------------------------------------------------- TButton

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(this)
{
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    SetTabStop(true);
    connect(this, &QAbstractButton::clicked, this, &TButton::onClicked);
}

void TButton::onClicked()
{
    if (modalResult_ != mrNone)
        if (TForm* form = Form())
            form->SetModalResult(modalResult_);
    if (OnClick)
        CallHandler([&] { OnClick(this); });
}

void TButton::CaptionChanged()
{
    setText(Caption());
    // setText installs an Alt shortcut for the marked letter; the form dispatches mnemonics itself.
    setShortcut(QKeySequence());
}

bool TButton::DialogChar(QChar letter)
{
    if (letter.isNull() || Accelerator() != letter || !CanFocus())
        return false;
    Click();
    return true;
}

bool TButton::SetProperty(const QString& name, const TValue& v)
{
    if (name == u"Caption")
        SetCaption(v.AsString());
    else if (name == u"Default")
        SetDefault(v.AsBool());
    else if (name == u"Cancel")
        cancel_ = v.AsBool();
    else if (name == u"ModalResult")
        SetModalResult(TModalResult(v.kind == TValue::Integer ? v.AsInt() : v.AsEnum({"mrNone", "mrOk", "mrCancel"})));
    else
        return TControl::SetProperty(name, v);
    return true;
}

bool TButton::SetEvent(const QString& name, const THandler& h)
{
    if (name != u"OnClick")
        return TControl::SetEvent(name, h);
    OnClick = HandlerAs<TNotifyEvent>(h);
    return true;
}
